#include "tests/dialogs/driver/PackageDrive.h"

#include "tests/engine/PackageRun.h"

namespace kf::test {

DWORD Drive(PROCESS_INFORMATION process, const std::function<void(const TWizardDriver&)>& steps) {
    try {
        steps(TWizardDriver(process.dwProcessId));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "; the setup shows:" << WideToUtf8(TPackageRun::ShownWindows(process.dwProcessId));
        TerminateProcess(process.hProcess, 0xDEAD);
    }
    return TPackageRun::Finish(process);
}

}  // namespace kf::test
