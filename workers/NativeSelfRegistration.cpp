// Self-registration of an installed file: a library through regsvr32, a
// program with "/regserver"; at the next logon when the file waits for a
// restart to replace the one in use.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/Registration.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/RestartFiles.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"

#include <exception>

namespace kf {

namespace {

bool IsProgram(const std::wstring& file) { return SameText(ExtractFileExtNoDot(file), L"EXE"); }

// A system error code for the policy's message: regsvr32's exit codes say
// only that loading or registering the library failed.
DWORD RegisterNow(const std::wstring& file) {
    if (IsProgram(file)) {
        try {
            return RunServerRegistration(file, true) ? 0 : DWORD(ERROR_FUNCTION_FAILED);
        } catch (const std::exception&) {
            return ERROR_FILE_NOT_FOUND;
        }
    }
    // Redirection is on while regsvr32 is chosen and runs, then off again.
    RevertWow64Redirection(true);
    const long exitCode = RunRegsvr32(file, L"/s");
    DisableWow64Redirection(true);
    return exitCode == 0 ? 0 : DWORD(ERROR_FUNCTION_FAILED);
}

// A registration that cannot be scheduled is an error of the operation:
// the file would stay unregistered after the restart.
DWORD RegisterAtNextLogon(const std::wstring& file) {
    return ScheduleRunOnceRegistration(IsProgram(file) ? L"" : Regsvr32Path(), file);
}

}  // namespace

bool SelfRegisterFile(TNativeThread& thread, const std::wstring& target, bool staged, bool record) {
    const std::wstring details = L"regsvr32 " + target;
    if (!thread.AddNativeProgress(details, 0)) return false;
    bool abort = false;
    // The undo entry comes first: a run given up while the file registers
    // itself still unregisters it.
    if (record) WriteNativeLogEntry(L"Register File", target);
    // A file outside the product's folder is never loaded: the setup may run elevated.
    const bool done = thread.RetryLoop(details, [&] {
        if (!IsInsideProductFolder(target)) return DWORD(ERROR_ACCESS_DENIED);
        return staged ? RegisterAtNextLogon(target) : RegisterNow(target);
    }, abort);
    if (!done) {
        if (record) RemoveLastNativeLogEntry();
        return !abort;
    }
    AppendLogLine({L"          < regsvr32 ", target, L" >"});
    return true;
}

}  // namespace kf
