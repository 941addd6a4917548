#include "engine/core/BuildConstants.h"

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

// A constant defined as x#A# in terms of itself would grow for ever: the
// expansion stops after this many passes, or earlier once the text has
// grown this long, and returns the text reached. Real nesting is a few
// levels deep and real texts are short.
constexpr int kMaxPasses = 32;
constexpr size_t kMaxExpandedLength = 1 << 20;

std::wstring ExpandOnce(std::wstring_view text) {
    const TTextList& pairs = Engine().Script.BuildConstants;
    std::wstring result(text);
    for (size_t i = 0; i + 1 < pairs.Count(); i += 2)
        result = ReplaceAll(result, L"#" + pairs.At(i) + L"#", pairs.At(i + 1), true);
    return result;
}

}  // namespace

std::wstring ExpandBuildConstants(std::wstring_view text) {
    std::wstring current(text);
    for (int pass = 0; pass < kMaxPasses && current.size() <= kMaxExpandedLength; ++pass) {
        if (current.find(L'#') == std::wstring::npos) break;
        std::wstring next = ExpandOnce(current);
        if (next == current) break;
        current = std::move(next);
    }
    return current;
}

std::wstring GetBuildConstant(std::wstring_view name) { return PairValue(Engine().Script.BuildConstants, name); }

bool IsBuildConstantTrue(std::wstring_view name) noexcept {
    try {
        return IsTrueText(GetBuildConstant(name));
    } catch (...) {
        return false;
    }
}

}  // namespace kf
