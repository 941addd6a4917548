#include "interpreter/CommandDispatch.h"

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "interpreter/CommandTable.h"
#include "interpreter/PasswordParameters.h"
#include "interpreter/PluginCommand.h"

#include <unordered_map>
#include <unordered_set>

namespace kf {

namespace {

// The commands dispatched before the End and Else handling; every other
// name passes through it first.
const std::unordered_set<std::wstring_view> kBeforeEndElse = {
    L"Web Media Block", L"Return from Include Script", L"If", L"Else If", L"While", L"Until", L"Wend",
    L"Repeat", L"For Each", L"Next", L"Break", L"Continue", L"Wizard Loop", L"GoTo Label",
};

// Names that no handler table holds: the loop closes blocks with the first
// two, a label is only a place, and the validation stops at the last.
constexpr std::wstring_view kNamesWithoutHandler[] = {L"End", L"Else", L"Label", L"Halt Compilation"};

using HandlerIndex = std::unordered_map<std::wstring_view, CommandHandler>;

// The families whose commands change nothing but variables, pages and the
// files a script names: after them the system's state is as it was.
const std::unordered_set<std::wstring_view>& SystemNeutralCommands() {
    static const std::unordered_set<std::wstring_view> names = [] {
        std::unordered_set<std::wstring_view> built;
        for (auto family : {ControlFlowCommands(), LoopCommands(), VariableCommands(), TextFileCommands(),
                            StringCommands(), FilePropertyCommands(), FileSystemCommands(),
                            DialogCommands(), ProcessCommands(), WebMediaCommands(), ComponentCommands(),
                            ProductStateCommands(), RegistryCommands(), ArchiveCommands(),
                            MessageCommands(), TrayCommands(), PromptCommands(), SystemQueryCommands(), XmlCommands()})
            for (const TCommandEntry& entry : family) built.insert(entry.Name);
        return built;
    }();
    return names;
}

const HandlerIndex& Handlers() {
    static const HandlerIndex index = [] {
        HandlerIndex built;
        for (auto family : {ControlFlowCommands(), LoopCommands(), VariableCommands(), TextFileCommands(),
                            StringCommands(), FilePropertyCommands(), FileSystemCommands(),
                            DialogCommands(), ProcessCommands(), LaunchCommands(), WebMediaCommands(),
                            ComponentCommands(), ProductStateCommands(), RegistryCommands(), InstallCommands(),
                            ApplyChangesCommands(), ArchiveCommands(), SystemProcessCommands(), RestartCommands(),
                            MessageCommands(), TrayCommands(), PromptCommands(), SystemQueryCommands(), XmlCommands(),
                            SystemServiceCommands(), IisCommands(), AccessControlCommands(),
                            AccountCommands(), ScheduledTaskCommands(), DotNetCommands()})
            for (const TCommandEntry& entry : family) built.emplace(entry.Name, entry.Handler);
        return built;
    }();
    return index;
}

// Closes If blocks and Else branches; true when it took the line.
bool HandleEndAndElse(TScriptRun& run) {
    const std::wstring& command = run.CurrentCommand;
    if (command == L"End" && run.EndFromSkip) {
        --run.OpenBranchCount;
        run.EndFromSkip = false;
        return true;
    }
    if (command == L"Else") {
        run.SkipToEnd = true;
        return true;
    }
    if (run.OpenBranchCount > 0 && !run.WizardLeaving) {
        if (command == L"Else If") {
            run.SkipToEnd = true;
            return true;
        }
        if (command == L"End") {
            --run.OpenBranchCount;
            return true;
        }
    }
    run.WizardLeaving = false;
    return false;
}

bool HasNoHandler(std::wstring_view name) {
    for (std::wstring_view known : kNamesWithoutHandler)
        if (known == name) return true;
    return false;
}

// A misspelt name would otherwise do nothing without a word: the trace says
// which line it was.
void TraceUnknownCommand(const TScriptRun& run) {
    std::wstring where = L"line " + IntToText(run.ProgramCounter);
    const TTextList& sources = Engine().Script.SourceRefs;
    if (run.ProgramCounter >= 1 && run.ProgramCounter <= static_cast<long long>(sources.Count())) {
        const std::wstring& source = sources.At(run.ProgramCounter - 1);
        where = GetSourceRefName(source, false) + L" line " + IntToText(GetSourceRefNumber(source) + 1LL);
    }
    AppendLogLine({L"      Unknown command \"", run.CurrentCommand, L"\" (", where, L"): the line does nothing"});
}

}  // namespace

std::vector<std::wstring_view> EngineCommandNames() {
    std::vector<std::wstring_view> names(std::begin(kNamesWithoutHandler), std::end(kNamesWithoutHandler));
    for (const auto& [name, handler] : Handlers()) names.push_back(name);
    return names;
}

void DispatchCommand(TScriptRun& run) {
    if (Engine().Script.PluginCommands.IndexOf(run.CurrentCommand) != TTextList::npos) {
        run.SystemMayHaveChanged = true;
        return RunPluginCommand(run);
    }
    const HandlerIndex& handlers = Handlers();
    auto found = handlers.find(run.CurrentCommand);
    bool early = kBeforeEndElse.contains(run.CurrentCommand);
    if (!early && HandleEndAndElse(run)) return;
    if (found == handlers.end()) {
        if (!HasNoHandler(run.CurrentCommand)) TraceUnknownCommand(run);
        return;
    }
    if (!SystemNeutralCommands().contains(run.CurrentCommand)) run.SystemMayHaveChanged = true;
    TakePasswordParameters(run);
    found->second(run);
}

}  // namespace kf
