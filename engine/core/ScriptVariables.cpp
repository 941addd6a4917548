#include "engine/core/ScriptVariables.h"

#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"

#include <algorithm>
#include <atomic>

namespace kf {

std::vector<std::wstring> CommandLineOverrides;
std::vector<std::wstring> CommandLineOverridesEx;

namespace {

std::atomic<bool> silentFlag{false};

constexpr std::wstring_view kAbsentForDialog = L"$VRYNNX$";
constexpr std::wstring_view kSpaceSafeToken = L"$SPACE_SAFE$";

// A value that merely names its own variable ("$NAME$") means empty.
std::wstring OwnReferenceMeansEmpty(std::wstring_view name, std::wstring_view value) {
    return SameText(value, L"$" + std::wstring(name) + L"$") ? std::wstring() : std::wstring(value);
}

// Names sit at the even positions; an equal value at an odd one does not count.
bool IsListedName(const std::vector<std::wstring>& pairs, std::wstring_view name) {
    for (size_t i = 0; i < pairs.size(); i += 2)
        if (SameText(pairs[i], name)) return true;
    return false;
}

bool IsProtected(std::wstring_view upperName, std::wstring_view context) {
    if (IsSilent() && IsListedName(CommandLineOverrides, upperName) && context != kInjectOverrideContext)
        return true;
    return IsListedName(CommandLineOverridesEx, upperName) && context != kInjectOverrideExContext;
}

void InjectPairs(const std::vector<std::wstring>& pairs, std::wstring_view context) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        std::wstring name = UpperCase(pairs[i]);
        if (ScriptVariableExists(name))
            OverrideScriptVariable(name, pairs[i + 1], context);
        else
            SetScriptVariable(name, pairs[i + 1], context);
    }
}

bool NeedsQuotes(std::wstring_view item, wchar_t delimiter) {
    for (wchar_t c : item)
        if (c == delimiter || c == L'"' || c == L' ' || c <= 31) return true;
    return false;
}

std::wstring Quoted(std::wstring_view item) { return L'"' + ReplaceAll(item, L"\"", L"\"\"") + L'"'; }

bool IsBlank(wchar_t c) { return c >= 1 && c <= 32; }

// Reads one item of delimited text from pos on: a quoted item up to its
// closing quote (doubled quotes standing for one; an unclosed one takes the
// rest), else up to the next delimiter, space, control character or the end.
std::wstring ReadDelimitedItem(std::wstring_view text, size_t& pos, wchar_t delimiter) {
    std::wstring item;
    if (text[pos] != L'"') {
        size_t start = pos;
        while (pos < text.size() && text[pos] > L' ' && text[pos] != delimiter) ++pos;
        return std::wstring(text.substr(start, pos - start));
    }
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != L'"') {
            item += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == L'"') {
            item += L'"';
            ++pos;
        } else {
            ++pos;
            break;
        }
    }
    return item;
}

void SkipBlanks(std::wstring_view text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

}  // namespace

TVariableManager& GlobalVariables() {
    static TVariableManager store(false, true);
    return store;
}

bool IsSilent() { return silentFlag.load(); }
void SetSilent(bool silent) { silentFlag.store(silent); }

// One lookup: the store answers an absent name with the empty text.
std::wstring GetScriptVariable(std::wstring_view name) { return GlobalVariables().GetItem(name); }

void SetScriptVariable(std::wstring_view name, std::wstring_view value, std::wstring_view context) {
    if (name.empty()) return;
    std::wstring written = OwnReferenceMeansEmpty(name, value);
    if (ScriptVariableExists(name))
        OverrideScriptVariable(name, written, context);
    else
        GlobalVariables().Add(name, written);
}

void OverrideScriptVariable(std::wstring_view name, std::wstring_view value, std::wstring_view context) {
    std::wstring upperName = UpperCase(name);
    if (upperName.empty() || IsProtected(upperName, context)) return;
    // An existing variable keeps the spelling of its first write; a new one
    // is created under the upper-cased name.
    GlobalVariables().SetItem(upperName, OwnReferenceMeansEmpty(upperName, value));
}

void DeleteScriptVariable(std::wstring_view name) {
    if (!name.empty() && ScriptVariableExists(name)) GlobalVariables().Delete(name);
}

bool ScriptVariableExists(std::wstring_view name) { return GlobalVariables().Exists(name); }

void InjectCommandLineOverrides() {
    InjectPairs(CommandLineOverrides, kInjectOverrideContext);
    InjectPairs(CommandLineOverridesEx, kInjectOverrideExContext);
}

std::wstring StripVariableMarks(std::wstring_view text) {
    if (text.empty() || text[0] != L'$') return {};
    std::wstring_view rest = text.substr(1);
    size_t mark = rest.find(L'$');
    if (mark == std::wstring_view::npos || mark + 1 != rest.size()) return {};
    return std::wstring(rest.substr(0, mark));
}

namespace {

std::wstring NameOf(std::wstring_view nameOrReference) {
    std::wstring name = StripVariableMarks(nameOrReference);
    return name.empty() ? std::wstring(nameOrReference) : name;
}

}  // namespace

std::wstring GetExpandedVariable(std::wstring_view nameOrReference) {
    std::wstring name = NameOf(nameOrReference);
    return ScriptVariableExists(name) ? ExpandScriptVariables(GetScriptVariable(name)) : std::wstring();
}

std::wstring GetVariableForDialog(std::wstring_view nameOrReference) {
    std::wstring name = NameOf(nameOrReference);
    return ScriptVariableExists(name) ? ExpandScriptVariables(GetScriptVariable(name)) : std::wstring(kAbsentForDialog);
}

std::wstring ExpandScriptVariables(std::wstring_view text) { return GlobalVariables().Expand(text); }
std::wstring ExpandVariablesQuoted(std::wstring_view text) { return GlobalVariables().ExpandQuoted(text); }

// Doubled backslashes (typically a folder value ending in one, joined to
// "\file") collapse to one; a network path keeps its leading pair.
std::wstring ExpandScriptPath(std::wstring_view text) {
    std::wstring path = ExpandScriptVariables(text);
    bool network = path.starts_with(L"\\\\");
    path = ReplaceAll(path, L"\\\\", L"\\");
    return network ? L'\\' + path : path;
}

namespace {

// "$NAME$" once or more, and nothing else.
bool IsReferencesOnly(std::wstring_view part) {
    while (!part.empty()) {
        const size_t close = part.find(L'$', 1);
        if (part[0] != L'$' || close == std::wstring_view::npos || close == 1) return false;
        part.remove_prefix(close + 1);
    }
    return true;
}

bool AddsNoName(std::wstring_view text) {
    return ExpandScriptVariables(text).find_first_not_of(L" .\\/") == std::wstring::npos;
}

// "$DIR$$SUB$" with DIR holding "C:\Data\" and SUB empty names C:\Data as
// surely as "C:\Data\$SUB$" does: the last reference adds nothing after a
// separator the ones before it ended with.
bool NamesNothingBelow(std::wstring_view part) {
    if (AddsNoName(part)) return true;
    const size_t last = part.rfind(L'$', part.size() - 2);
    if (last == 0) return false;
    const std::wstring before = ExpandScriptVariables(part.substr(0, last));
    return !before.empty() && (before.back() == L'\\' || before.back() == L'/') && AddsNoName(part.substr(last));
}

}  // namespace

std::wstring EmptiedVariablePart(std::wstring_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(L"\\/", start), text.size());
        const std::wstring_view part = text.substr(start, end - start);
        if (!part.empty() && IsReferencesOnly(part) && NamesNothingBelow(part)) return std::wstring(part);
        start = end + 1;
    }
    return {};
}

std::wstring ExpandBracketedVariables(std::wstring_view text) {
    return ExpandScriptVariables(ReplaceAll(ReplaceAll(text, L"[", L"$"), L"]", L"$"));
}

std::wstring ExportVariablesCommaText() {
    std::vector<std::wstring> pairs;
    GlobalVariables().ListPairs(pairs);
    return ToCommaText(pairs);
}

// Plug-in results go straight to the store: no context, no protection.
void ImportVariablesCommaText(std::wstring_view text) {
    std::vector<std::wstring> items = FromCommaText(text);
    for (size_t i = 0; i + 1 < items.size(); i += 2) GlobalVariables().Add(items[i], items[i + 1]);
}

void ClearAllVariables() {
    std::vector<std::wstring> names;
    GlobalVariables().ListNames(names);
    for (const std::wstring& name : names) GlobalVariables().Delete(name);
}

std::wstring ToDelimitedText(const std::vector<std::wstring>& items, wchar_t delimiter) {
    if (items.size() == 1 && items[0].empty()) return L"\"\"";
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += delimiter;
        text += NeedsQuotes(items[i], delimiter) ? Quoted(items[i]) : items[i];
    }
    return text;
}

std::vector<std::wstring> FromDelimitedText(std::wstring_view text, wchar_t delimiter) {
    // A NUL outside quotes ends the text, as it ends the C strings plug-ins
    // hand over; inside quotes it is the item's, as the writer quotes it.
    const auto endsAt = [&](size_t at) { return at == text.size() || text[at] == L'\0'; };
    std::vector<std::wstring> items;
    size_t pos = 0;
    SkipBlanks(text, pos);
    while (!endsAt(pos)) {
        items.push_back(ReadDelimitedItem(text, pos, delimiter));
        SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == delimiter) {
            if (endsAt(pos + 1)) items.emplace_back();
            ++pos;
            SkipBlanks(text, pos);
        }
    }
    return items;
}

std::wstring ToCommaText(const std::vector<std::wstring>& items) { return ToDelimitedText(items, L','); }
std::vector<std::wstring> FromCommaText(std::wstring_view text) { return FromDelimitedText(text, L','); }

std::wstring SafeCommaText(std::wstring_view text) {
    std::vector<std::wstring> items = FromCommaText(ReplaceAll(text, L" ", kSpaceSafeToken));
    for (std::wstring& item : items) item = ReplaceAll(item, kSpaceSafeToken, L" ", true);
    return ToCommaText(items);
}

bool IsTrueText(std::wstring_view text) { return UpperCase(text) == L"TRUE" || text == L"-1"; }
std::wstring BoolToText(bool flag) { return flag ? L"TRUE" : L"FALSE"; }

std::wstring NewlineTokensToCrlf(std::wstring_view text) { return ReplaceAll(text, kNewlineToken, L"\r\n", true); }
std::wstring CrlfToNewlineTokens(std::wstring_view text) { return ReplaceAll(text, L"\r\n", kNewlineToken); }

}  // namespace kf
