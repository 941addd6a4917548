// The commands whose back-ends this engine does not have yet. A command
// with a result variable reports "ERROR" there and the script goes on, as
// it would after a failed command; one without a result variable (or whose
// result parameter the line leaves empty) ends the run with a runtime
// error, so that no setup reports success for work it did not do.
#include "engine/EngineError.h"
#include "engine/Text.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

#include <algorithm>
#include <array>

namespace kf {

namespace {

struct TUnavailableCommand {
    std::wstring_view Name;
    int ResultParameter;  // 0: none
};

constexpr TUnavailableCommand kUnavailable[] = {
    {L"Generate Native Images", 0}, {L"Run .NET Installer Class", 0},
    {L"Register Assembly", 0},
    {L"Remove Assemblies", 0},
};

std::wstring ResultVariable(const TScriptRun& run, int parameter) {
    if (parameter == 0) return {};
    return Param(run, parameter);
}

void ReportUnavailable(TScriptRun& run) {
    auto same = [&](const TUnavailableCommand& c) { return c.Name == run.CurrentCommand; };
    const TUnavailableCommand* command = std::find_if(std::begin(kUnavailable), std::end(kUnavailable), same);
    std::wstring result = ResultVariable(run, command->ResultParameter);
    if (result.empty())
        throw EEngineError(L"The command \"" + run.CurrentCommand + L"\" is not available in this engine");
    SetCommandResult(run, VariableName(result), L"ERROR");
}

constexpr auto kCommands = [] {
    std::array<TCommandEntry, std::size(kUnavailable)> entries{};
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = {kUnavailable[i].Name, ReportUnavailable};
    return entries;
}();

}  // namespace

std::span<const TCommandEntry> UnavailableCommands() { return kCommands; }

}  // namespace kf
