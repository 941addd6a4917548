#include "workers/RunAppThread.h"

#include "engine/core/PathText.h"
#include "engine/platform/ShellLaunch.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

namespace kf {

std::wstring RunAppFile;
std::wstring RunAppParameters;
bool RunAppHidden = false;
bool RunAppWait = false;
int32_t RunAppExitCode = -1;

TRunApp::TRunApp()
    : TWorkerThread(RunAppWorker),
      file_(RunAppFile),
      parameters_(RunAppParameters),
      hidden_(RunAppHidden),
      wait_(RunAppWait) {}

void TRunApp::Execute() {
    TForcedWow64Off redirectionOff;
    // A bare file name gives no folder: the program starts in the setup's
    // current folder.
    std::wstring folder = AddTrailingBackslash(ExtractFilePath(file_));
    exitCode_ = ShellExecuteInFolderAndWait(file_, parameters_, folder, !hidden_, wait_);
}

void TRunApp::PublishResults() { RunAppExitCode = exitCode_; }

}  // namespace kf
