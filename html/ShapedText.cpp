#include "html/ShapedText.h"

#include <usp10.h>

#include <algorithm>
#include <vector>

#include "engine/platform/SystemLibrary.h"
#include "html/VisualOrder.h"

namespace kf {

namespace {

struct TScriptStrings {
    decltype(&ScriptStringAnalyse) Analyse =
        SystemFunction<decltype(&ScriptStringAnalyse)>(L"usp10.dll", "ScriptStringAnalyse");
    decltype(&ScriptStringGetLogicalWidths) LogicalWidths =
        SystemFunction<decltype(&ScriptStringGetLogicalWidths)>(L"usp10.dll", "ScriptStringGetLogicalWidths");
    decltype(&ScriptStringFree) Free = SystemFunction<decltype(&ScriptStringFree)>(L"usp10.dll", "ScriptStringFree");

    bool Present() const { return Analyse && LogicalWidths && Free; }
};

const TScriptStrings& ScriptStrings() {
    static const TScriptStrings functions;
    return functions;
}

}  // namespace

bool ShapedExtents(HDC dc, std::wstring_view text, int* extents) {
    const TScriptStrings& script = ScriptStrings();
    const int n = static_cast<int>(text.size());
    if (n == 0 || !script.Present() || std::none_of(text.begin(), text.end(), IsRightToLeft)) return false;
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    // Room for the glyphs as the script services advise: one and a half per
    // character and some.
    if (script.Analyse(dc, text.data(), n, n * 3 / 2 + 16, -1, SSA_GLYPHS, 0, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &analysis) != S_OK)
        return false;
    const bool measured = script.LogicalWidths(analysis, extents) == S_OK;
    script.Free(&analysis);
    if (!measured) return false;
    // GDI adds the context's character spacing after every character it draws.
    const int extra = GetTextCharacterExtra(dc);
    int sum = 0;
    for (int i = 0; i < n; ++i) extents[i] = sum += extents[i] + extra;
    return true;
}

int DrawnWidth(HDC dc, std::wstring_view text) {
    if (text.empty()) return 0;
    std::vector<int> extents(text.size());
    if (ShapedExtents(dc, text, extents.data())) return extents.back();
    SIZE size{};
    return GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

}  // namespace kf
