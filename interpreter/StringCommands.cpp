// Text queries into variables: "Get Environment", "Get String Length",
// "Get String Position", "Match Regular Expression", "Format String",
// "Generate GUID", "Localization Variable".
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/SystemInfo.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/FormatString.h"
#include "services/RegularExpression.h"

namespace kf {

namespace {

void GetEnvironment(TScriptRun& run) {
    SetCommandResult(run, VariableName(Param(run, 2)), GetEnvironmentValue(ParamText(run, 1)));
}

void GetStringLength(TScriptRun& run) {
    SetCommandResult(run, VariableName(Param(run, 2)), IntToText(static_cast<long long>(ParamText(run, 1).size())));
}

// Parameter 5 is the 1-based position the search starts at; empty, a
// forward search starts at the first character and a backward one at the
// last.
void GetStringPosition(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    const bool forward = !ParamFlag(run, 6);
    long long offset = forward ? 1 : 0;
    const std::wstring start = ParamText(run, 5);
    if (!start.empty() && !TryTextToInt(start, offset))
        return ReportCommandFailure(run, result, {L"'", start, L"' is not a valid position"});
    size_t at = FindTextPosition(ParamText(run, 3), ParamText(run, 2), ParamFlag(run, 4), offset, forward);
    SetCommandResult(run, result, IntToText(static_cast<long long>(at)));
}

// The pattern is taken as written: "$" is an anchor in it, not a variable.
void MatchRegularExpressionCommand(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    TRegexMatch match = MatchRegularExpression(ParamText(run, 2), Param(run, 3), ParamFlag(run, 4));
    if (!match.Error.empty()) return ReportCommandFailure(run, result, match.Error);
    SetCommandResult(run, result, match.Matched ? L"TRUE" : L"FALSE");
}

void FormatString(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    try {
        SetCommandResult(run, result, FormatScriptValue(ParamText(run, 2), ParamText(run, 3)));
    } catch (const EConvertError& error) {
        ReportCommandFailure(run, result, error.Message());
    }
}

void GenerateGuid(TScriptRun& run) {
    const std::wstring result = VariableName(Param(run, 1));
    try {
        SetCommandResult(run, result, NewUpperGuid());
    } catch (const EEngineError& error) {
        ReportCommandFailure(run, result, error.Message());
    }
}

void LocalizationVariable(TScriptRun& run) {
    SetCommandResult(run, VariableName(Param(run, 1)), ParamLocalized(run, 2, 1));
}

constexpr TCommandEntry kStringCommands[] = {
    {L"Get Environment", GetEnvironment},
    {L"Get String Length", GetStringLength},
    {L"Get String Position", GetStringPosition},
    {L"Match Regular Expression", MatchRegularExpressionCommand},
    {L"Format String", FormatString},
    {L"Generate GUID", GenerateGuid},
    {L"Localization Variable", LocalizationVariable},
};

}  // namespace

std::span<const TCommandEntry> StringCommands() { return kStringCommands; }

}  // namespace kf
