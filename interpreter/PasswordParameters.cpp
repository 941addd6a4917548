#include "interpreter/PasswordParameters.h"

#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "interpreter/CommandParams.h"

#include <string_view>

namespace kf {

namespace {

struct TPasswordParameter {
    std::wstring_view Command;
    int Number;
    std::wstring (*Read)(const TScriptRun&, int);  // as the command expands it
};

constexpr TPasswordParameter kPasswordParameters[] = {
    {L"Compress 7Zip Archive", 2, ParamText}, {L"Delete 7Zip Archive", 2, ParamText},
    {L"Extract 7Zip Archive", 4, ParamText},  {L"List 7Zip Archive", 2, ParamText},
    {L"Test 7Zip Archive", 2, ParamText},     {L"Create User", 4, ParamText},
    {L"Install Service", 14, ParamText},      {L"Remote Run Program", 4, ParamPath},
    {L"Run Program As", 6, ParamPath},        {L"Schedule Task", 14, ParamText},
};

}  // namespace

void TakePasswordParameters(const TScriptRun& run) {
    for (const TPasswordParameter& parameter : kPasswordParameters) {
        if (parameter.Command != run.CurrentCommand) continue;
        // A line too short to hold the parameter holds no password: the
        // command reports what is wrong with it as it would without this.
        try {
            SecretValues().AddNamedValue(parameter.Read(run, parameter.Number));
        } catch (const EEngineError&) {
        }
    }
    // A data source's passwords are taken from its attributes as the driver
    // gets them, whichever way their variables and line breaks were written.
    if (run.CurrentCommand == L"Create ODBC DSN")
        SecretValues().AddConnectionPasswords(NewlineTokensToCrlf(ExpandBracketedVariables(Param(run, 4))));
}

}  // namespace kf
