// Entry of the setup executable: binds the main block to the parts that
// serve it and runs it.
#include "dialogs/PageRuntime.h"
#include "engine/core/CommandLine.h"
#include "engine/core/StartSettings.h"
#include "engine/platform/SafeDLLPath.h"
#include "engine/platform/StackOverflowExit.h"
#include "engine/startup/StubImage.h"
#include "engine/startup/zovstub.h"
#include "interpreter/ScriptRunStep.h"
#include "startwindow/StartupWindows.h"
#include "workers/ArchiveRequests.h"
#include "workers/ExtractionMode.h"
#include "workers/WorkerThread.h"

#include <windows.h>

namespace {

// The library search is hardened before any other start step of the
// process runs, and from then on a stack overflow ends the setup with its
// exception code, never with 0.
struct TStartHardening {
    TStartHardening() {
        kf::HardenDllSearchPath();
        kf::EndProcessOnStackOverflow();
    }
};
TStartHardening startHardening __attribute__((init_priority(101)));

// Arguments 1 to n, without the program name.
std::vector<std::wstring> ProcessArguments() {
    std::vector<std::wstring> arguments = kf::SplitCommandLine(GetCommandLineW());
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

// The payload: every member, overwriting what is there.
bool ExtractPayload(const std::wstring& archive, const std::wstring& targetFolder, std::wstring& errorText) {
    return kf::ExtractArchiveFiles(archive, L"", targetFolder, true, true, errorText);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kf::ApplyProcessStartSettings();
    kf::TMainBlockInput input;
    input.ExePath = kf::CommandLineParam(0);
    input.StubSize = kf::GetStubSize(GetModuleHandleW(nullptr));
    input.RawCommandLine = GetCommandLineW();
    input.Arguments = ProcessArguments();
    kf::TStartupServices services;
    services.ExtractPayload = ExtractPayload;
    services.RunExtractionMode = kf::RunExtractionMode;
    kf::TStartupWindows startupWindows;
    services.Windows = &startupWindows;
    kf::TDialogPreloader preloader;
    services.Preloader = &preloader;
    kf::TScriptRunStep scriptRun;
    services.Runner = &scriptRun;
    const int exitCode = kf::RunMainBlock(input, services);
    kf::WaitForEndingWorkers();
    return exitCode;
}
