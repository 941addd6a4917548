#include "interpreter/NativeQueuedActions.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/SetupSources.h"
#include "workers/NativeOperations.h"
#include "workers/NativeQueue.h"
#include "workers/NativeSpooler.h"
#include "workers/NativeThread.h"

#include <shlobj.h>

#include <array>
#include <string_view>

namespace kf {

namespace {

constexpr std::array<std::wstring_view, 4> kPayloadCommands = {L"Install Files", L"Install Assembly",
                                                               L"Install Service", L"Install ODBC Driver"};

// An immediate operation that failed without ending the script.
bool operationFailed = false;

bool CarriesPayload(const std::wstring& command) {
    for (auto name : kPayloadCommands)
        if (name == command) return true;
    return false;
}

// Whether an operation of the queue (four entries each, its name first)
// reads the setup's payload.
bool QueueCarriesPayload() {
    const std::vector<std::wstring>& entries = NativeQueue().Entries;
    for (size_t i = 0; i < entries.size(); i += 4)
        if (CarriesPayload(entries[i])) return true;
    return false;
}

// The spooler's result; a failure rolls back when rollback is enabled. The
// shell reads file associations again when the run changed one.
bool RunOrRollBack(std::wstring_view operation, const TScriptRun& run, bool queue, int line) {
    bool result = RunNativeSpooler(operation, *run.Parameters, &run.Lists->ParameterKeys, queue, line);
    if (result && !queue && NativeResult != 1) operationFailed = true;
    if (!result) RunNativeRollback();
    if (FileTypesChanged.exchange(false)) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return result;
}

bool SourcesNotFound() {
    OverrideScriptVariable(L"LASTERROR", MessageText(kMsgOriginalSourcesNotFound), L"Native Engine Source Acquisition");
    return false;
}

// A maintenance run that gave up on its sources changes nothing more: it
// ends as a failed run, which the user, the trace and the exit code show.
[[noreturn]] void GiveUpOnSources(const TScriptRun& run) {
    SourcesNotFound();
    throw EEngineError(MessageText(kMsgOriginalSourcesNotFound) + L"\r\r" + SourcesLookedFor(run));
}

}  // namespace

bool AcquireNativeSource(const TScriptRun& run) {
    if (FileExistsLongPath(Startup().DataDir + run.SetupSourceMarker)) return true;
    if (IsDeferredExtraction()) return RunDeferredExtraction(true, true) || SourcesNotFound();
    if (!IsTrueText(GetScriptVariable(L"MAINTENANCE")) || Engine().Script.BuildMode == kWebBuild) return true;
    if (!LocateSetupSources(run)) GiveUpOnSources(run);
    // The payload files of "Install Files" are read from "DATADIR".
    SetScriptVariable(L"DATADIR", Startup().DataDir, L"Native Engine Source Acquisition");
    return true;
}

bool RunNativeCommand(const TScriptRun& run) {
    if (!IsDelayUntilApplyChanges() && CarriesPayload(run.CurrentCommand) && !AcquireNativeSource(run)) return false;
    return RunOrRollBack(run.CurrentCommand, run, IsDelayUntilApplyChanges(), static_cast<int>(run.ProgramCounter));
}

bool NativeOperationFailed() { return operationFailed; }

void ResetNativeOperationFailed() { operationFailed = false; }

bool RunNativeDelayedInstall(const TScriptRun& run) {
    // The queued payload commands read their files now.
    if (QueueCarriesPayload() && !AcquireNativeSource(run)) return false;
    return RunOrRollBack(L"DELAYEDINSTALL", run, false, 0);
}

}  // namespace kf
