// Processes and registrations that change the system: "Terminate
// Process", "Terminate Program", "Restart Applications" and "Register
// Library". Each acts only on what its line names.
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/Processes.h"
#include "engine/platform/Registration.h"
#include "engine/platform/UserToken.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "workers/RestartThread.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <memory>

namespace kf {

namespace {

// Every process of the executable name except the engine's own; true when
// one of them was ended.
bool EndProcessesNamed(const std::wstring& exeName) {
    bool ended = false;
    for (DWORD id : FindProcessIds(exeName)) {
        if (id == GetCurrentProcessId()) continue;
        TerminateProcessRemote(id, 0);
        // The remote end is only asked for: report what really ended.
        if (HasProcessEnded(id)) ended = true;
    }
    return ended;
}

// Parameter 1: executable file names (setup.exe), one a line. Parameter 2
// receives the names of those that were ended, one a line; empty when none.
void TerminateProcess(TScriptRun& run) {
    TScopedPrivilege debug(SE_DEBUG_NAME);
    std::wstring ended;
    for (const std::wstring& name : ListItems(ParamText(run, 1))) {
        const bool done = EndProcessesNamed(name);
        if (done) ended += (ended.empty() ? L"" : L"\r\n") + name;
        AppendLogLine({L"        Terminate Process ", name, done ? TTextPart(L": ended") : TTextPart(L": not ended")});
    }
    SetCommandResult(run, VariableName(Param(run, 2)), ended);
}

// Parameter 1: a part of the window class name, parameter 2 a part of the
// title; the first top-level window of another program that matches is
// asked to close. The trace says whether one was.
void TerminateProgram(TScriptRun& run) {
    const std::wstring classPart = ParamText(run, 1), titlePart = ParamText(run, 2);
    // The engine's own pages are never the program a script means to end.
    bool closed = FindOrCloseWindow(classPart, titlePart, true, true);
    AppendLogLine({L"        Terminate Program [", classPart, L"] [", titlePart, L"]: ",
                   closed ? TTextPart(L"asked to close") : TTextPart(L"no such window")});
}

// Parameter 1: the files, one a line; parameter 2: shut down (true) or
// restart; parameter 3: force the shutdown; parameter 5: the variable that
// receives the session of a shutdown ("ERROR" when it failed) and that a
// restart reads it from.
void RestartApplications(TScriptRun& run) {
    RestartShutdownMode = ParamFlag(run, 2);
    RestartForce = ParamFlag(run, 3);
    RestartFiles = ListItems(ParamPath(run, 1));
    const std::wstring variable = VariableName(Param(run, 5));
    RestartSessionText = variable;
    WaitForCommandWorker(RestartWorker, WorkerWatchdogs().thrmTimer, std::make_shared<TRestartThread>());
    if (RestartShutdownMode) SetCommandResult(run, variable, RestartSessionText);
    EndCommandWait(run, L"Cancel at Restart Applications Time");
}

// Parameter 1: the file; 2: register (true) or unregister; 3: the result
// variable, "TRUE" or "FALSE".
void RegisterLibrary(TScriptRun& run) {
    TRedirectionOffFrame frame;
    TRegistryViewFrame view;
    bool done = RegisterLibraryFile(ParamNamedPath(run, 1, L"file"), ParamFlag(run, 2));
    SetCommandResult(run, VariableName(Param(run, 3)), done ? L"TRUE" : L"FALSE");
}

constexpr TCommandEntry kSystemProcessCommands[] = {
    {L"Terminate Process", TerminateProcess},
    {L"Terminate Program", TerminateProgram},
    {L"Restart Applications", RestartApplications},
    {L"Register Library", RegisterLibrary},
};

}  // namespace

std::span<const TCommandEntry> SystemProcessCommands() { return kSystemProcessCommands; }

}  // namespace kf
