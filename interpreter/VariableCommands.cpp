// Variables and text: "Set Variable", "Parse String", "Mathematics",
// "Evaluate Expression", and the in-place conversions "Convert Case",
// "Replace String", "Extract Path".
#include "engine/core/PathText.h"

#include <algorithm>
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/records/NativeLog.h"
#include "engine/records/StateFile.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/Expressions.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/ScriptMathematics.h"
#include "workers/UrlMoniker.h"

namespace kf {

namespace {

// Parameter 1 is the name, optionally followed by the keep marker and
// "TRUE" when the state file is to carry the variable.
void SetVariable(TScriptRun& run) {
    std::wstring name = Param(run, 1);
    size_t marker = name.find(kKeepMarker);
    bool keep = marker != std::wstring::npos && name.substr(marker + kKeepMarker.size()) == L"TRUE";
    if (marker != std::wstring::npos) name.resize(marker);
    std::wstring value = ParamText(run, 2);
    if (SameText(name, L"NATIVE_LOGGING") && value != GetScriptVariable(L"NATIVE_LOGGING"))
        value = ChangeNativeLogging(value);
    SetScriptVariable(UpperCase(name), value, ActionContext(run));
    if (keep) AddPersistentVariable(name);
    if (SameText(name, L"VRYN_TIMEOUT")) {
        long long seconds = 10;
        if (!TryTextToInt(value, seconds) || seconds < INT32_MIN || seconds > INT32_MAX) seconds = 10;
        MonikerReceiveTimeout = static_cast<int32_t>(seconds);
    }
    if (SameText(name, L"PROGRESS") || SameText(name, L"PROGRESSTEXT")) {
        long long position = 0;
        TryTextToInt(GetScriptVariable(L"PROGRESS"), position);
        InterpreterServices().Pages->UpdateDialogProgress(GetScriptVariable(L"PROGRESSTEXT"), position);
    }
}

// Where Parse String splits: the 1-based position P, the delimiter length
// D and the characters K left out before it.
struct TSplit {
    long long P = 0, D = 1, K = 1;
};

long long LastPosition(const std::wstring& text, const std::wstring& delimiter) {
    for (size_t start = text.size(); start-- > 0;)
        if (text.compare(start, delimiter.size(), delimiter) == 0) return static_cast<long long>(start) + 1;
    return 0;
}

TSplit SplitPosition(std::wstring text, std::wstring delimiter, long long mode, bool ignoreCase) {
    if (ignoreCase) {
        text = LowerCase(text);
        delimiter = LowerCase(delimiter);
    }
    const long long length = static_cast<long long>(text.size());
    TSplit split;
    long long count = 0;
    bool isCount = TryTextToInt(delimiter, count);
    switch (mode) {
    case 0: {
        size_t at = text.find(delimiter);
        split.P = at == std::wstring::npos ? length + 1 : static_cast<long long>(at) + 1;
        split.D = static_cast<long long>(delimiter.size());
        break;
    }
    case 1:
        split.D = static_cast<long long>(delimiter.size());
        split.P = LastPosition(text, delimiter);
        if (split.P == 0) split = {1, 0, 1};
        break;
    case 2:
        split = !isCount ? TSplit{0, 1, 0} : count == 0 ? TSplit{1, -1, 1} : TSplit{count, 1, 0};
        break;
    case 3:
        split = isCount ? TSplit{length - count, 1, 0} : TSplit{0, 1, 0};
        break;
    default:
        split.P = 0;
    }
    return split;
}

// Characters From..To (1-based, inclusive) of Text, clipped to it.
std::wstring Characters(const std::wstring& text, long long from, long long to) {
    from = std::max(from, 1LL);
    to = std::min(to, static_cast<long long>(text.size()));
    return from > to ? std::wstring() : text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

void ParseString(TScriptRun& run) {
    const std::wstring text = ParamPath(run, 1);
    const std::wstring delimiter = ParamPath(run, 2);
    const long long mode = ParamNumber(run, 5);
    TSplit split = SplitPosition(text, delimiter, mode, ParamFlag(run, 7));
    std::wstring left, right;
    if (split.P != 0) {
        left = Characters(text, 1, split.P - split.K);
        right = Characters(text, split.P + split.D, static_cast<long long>(text.size()));
    }
    if (ParamFlag(run, 6)) {
        left = Trim(left);
        right = Trim(right);
    }
    SecretValues().AddPiecesOf(text, left);
    SecretValues().AddPiecesOf(text, right);
    for (auto [n, part] : {std::pair<int, const std::wstring*>{3, &left}, {4, &right}}) {
        std::wstring name = Param(run, n);
        if (!name.empty()) SetScriptVariable(UpperCase(name), *part, ActionContext(run));
    }
}

void Mathematics(TScriptRun& run) {
    std::wstring name = Param(run, 4);
    CreateResultVariable(run, name);
    std::wstring result = Calculate(run, ParamText(run, 1), ParamText(run, 2), Param(run, 3));
    SetCommandResult(run, name, result);
}

void EvaluateExpressionCommand(TScriptRun& run) {
    SetCommandResult(run, Param(run, 2), EvaluateExpression(Param(run, 1)));
}

void ConvertCase(TScriptRun& run) {
    std::wstring name = Param(run, 1);
    std::wstring value = ExpandScriptPath(GetScriptVariable(name));
    OverrideScriptVariable(name, ParamFlag(run, 2) ? UpperCase(value) : LowerCase(value), ActionContext(run));
}

// Line breaks are compared and stored as "$NEWLINE$" tokens.
void ReplaceString(TScriptRun& run) {
    std::wstring name = VariableName(Param(run, 1));
    std::wstring source = CrlfToNewlineTokens(GetScriptVariable(name));
    std::wstring find = CrlfToNewlineTokens(ParamText(run, 2));
    std::wstring replacement = CrlfToNewlineTokens(ParamText(run, 3));
    bool ignoreCase = ParamFlag(run, 4);
    std::wstring result = source;
    if (!find.empty()) {
        if (ParamFlag(run, 5)) {
            result = ReplaceAll(source, find, replacement, ignoreCase);
        } else {
            size_t at = ignoreCase ? FindText(source, find) : source.find(find);
            if (at != std::wstring::npos) result.replace(at, find.size(), replacement);
        }
    }
    SecretValues().AddPiecesOf(source, result);
    SetScriptVariable(UpperCase(name), result, ActionContext(run));
}

std::wstring PathPart(const std::wstring& path, long long part) {
    switch (part) {
    case 0: return ExtractFileName(path);
    case 1: return ExtractFileNameNoExt(path);
    case 2: return ExtractFileExtNoDot(path);
    case 3: return AddTrailingBackslash(ExtractFilePath(path));
    case 4: return AddTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(path))));
    case 5: return AddTrailingBackslash(ExtractFileDrive(path));
    case 6: return ReplaceAll(path, L"\\\\", L"\\");
    default: return path;
    }
}

void ExtractPath(TScriptRun& run) {
    std::wstring name = Param(run, 1);
    long long part = ParamNumber(run, 2);
    const std::wstring path = ExpandScriptPath(GetScriptVariable(name));
    const std::wstring extracted = PathPart(path, part);
    SecretValues().AddPiecesOf(path, extracted);
    OverrideScriptVariable(name, extracted, ActionContext(run));
}

constexpr TCommandEntry kVariableCommands[] = {
    {L"Set Variable", SetVariable},
    {L"Convert Case", ConvertCase},
    {L"Replace String", ReplaceString},
    {L"Extract Path", ExtractPath},
    {L"Parse String", ParseString},
    {L"Mathematics", Mathematics},
    {L"Evaluate Expression", EvaluateExpressionCommand},
};

}  // namespace

std::span<const TCommandEntry> VariableCommands() { return kVariableCommands; }

}  // namespace kf
