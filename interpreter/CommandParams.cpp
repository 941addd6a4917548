#include "interpreter/CommandParams.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextLines.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/Wow64.h"

namespace kf {

std::wstring Param(const TScriptRun& run, int n) {
    return LookupScriptParameter(*run.Parameters, run.Lists->ParameterKeys.At(run.ProgramCounter - 1), n);
}

std::wstring ParamText(const TScriptRun& run, int n) { return ExpandScriptVariables(Param(run, n)); }

std::wstring ParamPath(const TScriptRun& run, int n) { return ExpandScriptPath(ParamText(run, n)); }

std::wstring ParamPathOnce(const TScriptRun& run, int n) { return ExpandScriptPath(Param(run, n)); }

std::wstring Secret(std::wstring value) {
    SecretValues().AddNamedValue(value);
    return value;
}

void RequireFullPath(const TScriptRun& run, const std::wstring& path, std::wstring_view what) {
    if (!IsFullPath(path))
        throw EEngineError(L"\"" + run.CurrentCommand + L"\": the " + std::wstring(what) + L" \"" + path +
                           L"\" is not a full path (a misspelt or unset variable?)");
}

void RequireNamedParts(const TScriptRun& run, std::wstring_view text, std::wstring_view what) {
    const std::wstring part = EmptiedVariablePart(text);
    if (!part.empty())
        throw EEngineError(L"\"" + run.CurrentCommand + L"\": the " + std::wstring(what) + L" \"" + std::wstring(text) +
                           L"\" has a part \"" + part +
                           L"\" that comes out empty (an unset variable?): it would name what stands above it");
}

namespace {

// Path, expanded from Text, once it names what the script wrote there.
std::wstring Named(const TScriptRun& run, std::wstring_view text, std::wstring_view what, std::wstring path,
                   bool full) {
    if (full) RequireFullPath(run, path, what);
    RequireNamedParts(run, text, what);
    return path;
}

}  // namespace

std::wstring ParamNamedPath(const TScriptRun& run, int n, std::wstring_view what) {
    return Named(run, Param(run, n), what, ParamPath(run, n), false);
}

std::wstring ParamNamedPathOnce(const TScriptRun& run, int n, std::wstring_view what) {
    return Named(run, Param(run, n), what, ParamPathOnce(run, n), false);
}

std::wstring ParamFullPath(const TScriptRun& run, int n, std::wstring_view what) {
    return Named(run, Param(run, n), what, ParamPath(run, n), true);
}

std::wstring ParamFullPathOnce(const TScriptRun& run, int n, std::wstring_view what) {
    return Named(run, Param(run, n), what, ParamPathOnce(run, n), true);
}

bool ParamFlag(const TScriptRun& run, int n) { return IsTrueText(Param(run, n)); }

long long ParamNumber(const TScriptRun& run, int n) { return TextToNumber(Param(run, n)); }

namespace {

std::wstring Translated(const TScriptRun& run, int n, int offset) {
    std::wstring text = Param(run, n);
    return run.CurrentLanguage.empty() ? text : LocalizeParameter(text, Param(run, 0), offset);
}

}  // namespace

std::wstring ParamLocalized(const TScriptRun& run, int n, int offset) {
    return ExpandScriptVariables(Translated(run, n, offset));
}

std::wstring ParamNamedLocalizedPath(const TScriptRun& run, int n, int offset, std::wstring_view what, bool full) {
    const std::wstring text = Translated(run, n, offset);
    return Named(run, text, what, ExpandScriptPath(ExpandScriptVariables(text)), full);
}

std::vector<std::wstring> ListItems(const std::wstring& text) {
    std::vector<std::wstring> items = SplitLines(NewlineTokensToCrlf(text));
    std::erase(items, std::wstring());
    return items;
}

long long TextToNumber(std::wstring_view text) {
    long long value = 0;
    if (!TryTextToInt(text, value)) throw EConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
    return value;
}

std::wstring VariableName(std::wstring_view parameter) {
    std::wstring name = StripVariableMarks(parameter);
    return name.empty() ? std::wstring(parameter) : name;
}

std::wstring ActionContext(const TScriptRun& run) { return run.CurrentCommand + L" Action"; }

void CreateResultVariable(const TScriptRun& run, std::wstring_view name) {
    if (!name.empty() && !ScriptVariableExists(name)) SetScriptVariable(UpperCase(name), L"", ActionContext(run));
}

void SetCommandResult(const TScriptRun& run, std::wstring_view name, std::wstring_view value) {
    if (name.empty()) return;
    CreateResultVariable(run, name);
    OverrideScriptVariable(name, value, ActionContext(run));
}

namespace {

void TraceNote(const TScriptRun& run, std::span<const TTextPart> note) {
    std::vector<TTextPart> line{L"      ", run.CurrentCommand, L": "};
    line.insert(line.end(), note.begin(), note.end());
    Trace().AppendParts(line);
}

}  // namespace

void TraceCommandNote(const TScriptRun& run, TTextPart note) { TraceNote(run, {&note, 1}); }

void TraceCommandNote(const TScriptRun& run, std::initializer_list<TTextPart> note) { TraceNote(run, PartsOf(note)); }

void ReportCommandFailure(const TScriptRun& run, std::wstring_view name, TTextPart why) {
    ReportCommandFailure(run, name, {why});
}

void ReportCommandFailure(const TScriptRun& run, std::wstring_view name, std::initializer_list<TTextPart> why) {
    TraceNote(run, PartsOf(why));
    SetCommandResult(run, name, L"ERROR");
}

void ReportCommandError(const TScriptRun& run, TTextPart why) { ReportCommandError(run, {why}); }

void ReportCommandError(const TScriptRun& run, std::initializer_list<TTextPart> why) {
    TraceNote(run, PartsOf(why));
    const TJoinedText text = JoinedText(why);
    SetScriptVariable(L"LASTERROR", SecretValues().Masked(text.Text, text.Own), ActionContext(run));
}

void SetLastErrorText(const TScriptRun& run, std::wstring_view text) {
    SetScriptVariable(L"LASTERROR", SecretValues().Masked(text), ActionContext(run));
}

TRedirectionOffFrame::TRedirectionOffFrame() { DisableWow64Redirection(false); }

TRedirectionOffFrame::~TRedirectionOffFrame() { RevertWow64Redirection(false); }

TRegistryViewFrame::TRegistryViewFrame() { ApplyRegistryView(); }

TRegistryViewFrame::~TRegistryViewFrame() { UseRegistryView32(); }

}  // namespace kf
