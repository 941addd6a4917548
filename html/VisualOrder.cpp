#include "html/VisualOrder.h"

#include <usp10.h>

#include <algorithm>

#include "engine/platform/SystemLibrary.h"

namespace kf {

bool IsRightToLeft(wchar_t ch) {
    return (ch >= 0x0590 && ch <= 0x08FF) || (ch >= 0xFB1D && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF) ||
           ch == 0x200F || ch == 0x202B || ch == 0x202E;
}

namespace {

std::vector<TVisualRun> InLogicalOrder(const std::vector<TFallbackRun>& runs) {
    std::vector<TVisualRun> result;
    for (const TFallbackRun& run : runs) result.push_back({run.Start, run.Length, run.Font, false});
    return result;
}

}  // namespace

std::vector<SCRIPT_ITEM> ScriptItems(std::wstring_view text) {
    static const auto itemize = SystemFunction<decltype(&ScriptItemize)>(L"usp10.dll", "ScriptItemize");
    if (!itemize || text.empty()) return {};
    const int n = static_cast<int>(text.size());
    // An item a character at most, and the end's after them: the services
    // refuse to fill fewer than two, and a letter alone asked for one.
    std::vector<SCRIPT_ITEM> items(text.size() + 2);
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    int count = 0;
    if (itemize(text.data(), n, n + 1, &control, &state, items.data(), &count) != S_OK || count < 1 || count > n)
        return {};
    items.resize(static_cast<size_t>(count) + 1);
    return items;
}

std::vector<BYTE> BidiLevels(std::wstring_view text) {
    const std::vector<SCRIPT_ITEM> items = ScriptItems(text);
    if (items.empty()) return {};
    std::vector<BYTE> levels(text.size());
    for (size_t i = 0; i + 1 < items.size(); ++i)
        std::fill(levels.begin() + items[i].iCharPos, levels.begin() + items[i + 1].iCharPos,
                  static_cast<BYTE>(items[i].a.s.uBidiLevel));
    return levels;
}

std::vector<TVisualRun> VisualRuns(std::wstring_view text, const std::vector<TFallbackRun>& runs) {
    static const auto layout = SystemFunction<decltype(&ScriptLayout)>(L"usp10.dll", "ScriptLayout");
    if (!layout || std::none_of(text.begin(), text.end(), IsRightToLeft)) return InLogicalOrder(runs);
    const std::vector<BYTE> levels = BidiLevels(text);
    if (levels.empty()) return InLogicalOrder(runs);
    // Pieces of one face and one level, in logical order.
    std::vector<TVisualRun> pieces;
    std::vector<BYTE> pieceLevels;
    for (const TFallbackRun& run : runs)
        for (size_t i = run.Start; i < run.Start + run.Length; ++i) {
            if (i == run.Start || levels[i] != levels[i - 1]) {
                pieces.push_back({i, 0, run.Font, (levels[i] & 1) != 0});
                pieceLevels.push_back(levels[i]);
            }
            ++pieces.back().Length;
        }
    std::vector<int> visualToLogical(pieces.size());
    if (layout(static_cast<int>(pieces.size()), pieceLevels.data(), visualToLogical.data(), nullptr) != S_OK)
        return InLogicalOrder(runs);
    std::vector<TVisualRun> visual;
    for (int logical : visualToLogical) visual.push_back(pieces[logical]);
    return visual;
}

}  // namespace kf
