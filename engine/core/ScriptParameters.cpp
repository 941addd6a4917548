#include "engine/core/ScriptParameters.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"

#include <climits>

namespace kf {

std::wstring LookupScriptParameter(const ListSet& lists, std::wstring_view key, int offset) {
    for (const TTextList* list : lists) {
        ptrdiff_t at = list->IndexOf(key);
        if (at != TTextList::npos) return list->At(at + offset);
    }
    return {};
}

std::wstring GetCommandHeader(const TTextList& commands, long long line) {
    if (IsNativeEngine() && !commands.At(line).starts_with(L"Install ")) return {};
    const EngineValues& engine = Engine();
    const TTextList& headers = engine.Script.CommandHeaders;
    ptrdiff_t at = headers.IndexOf(IntToText(line));
    std::wstring header = at > 0 ? headers.At(at - 1) : std::wstring();
    if (header.empty() && !engine.HeaderLookupTolerant) throw EEngineError(std::wstring(kMissingCommandHeaders));
    return header;
}

std::wstring GetSourceRefName(std::wstring_view ref, bool full) noexcept {
    try {
        size_t star = ref.find(L'*');
        if (star == std::wstring_view::npos) return {};
        std::wstring_view name = ref.substr(0, star);
        return full ? std::wstring(name) : ExtractFileBaseName(name);
    } catch (...) {
        return {};
    }
}

int GetSourceRefNumber(std::wstring_view ref) noexcept {
    size_t star = ref.find(L'*');
    long long number = 0;
    if (star == std::wstring_view::npos || !TryTextToInt(ref.substr(star + 1), number)) return 0;
    return number < INT_MIN || number > INT_MAX ? 0 : static_cast<int>(number);
}

namespace {

std::wstring LocalizationMode() {
    std::wstring mode = ExpandBuildConstants(L"#LOCMODE#");
    return mode == L"#LOCMODE#" ? L"NEWONLY" : mode;
}

bool HasVariableMarkers(std::wstring_view key) {
    return key.find(L"HALDRIXE$") != std::wstring_view::npos && key.find(L"$HALDRIXE") != std::wstring_view::npos;
}

ptrdiff_t FindTranslationKey(const TTextList& keys, std::wstring_view key) {
    for (size_t i = 0; i < keys.Count(); ++i)
        if (SameTextAscii(keys.At(i), key)) return static_cast<ptrdiff_t>(i);
    return TTextList::npos;
}

}  // namespace

std::wstring LocalizeParameter(std::wstring_view value, std::wstring_view key, int n) {
    const std::wstring mode = LocalizationMode();
    if (SameText(mode, L"VARSONLY") && !HasVariableMarkers(key)) return std::wstring(value);
    const TranslationLists& lists = Engine().Translations;
    ptrdiff_t match = FindTranslationKey(lists.Keys, key);
    if (match == TTextList::npos) return std::wstring(value);
    const long long entry = match + n - 1;
    if (SameText(mode, L"NEWONLY") && value != lists.Originals.At(entry)) return std::wstring(value);
    return ExpandBuildConstants(lists.Texts.At(entry));
}

std::wstring GetDialogFormPath(std::wstring_view name) {
    return Engine().SupportDir + std::wstring(name) + L".dfm";
}

}  // namespace kf
