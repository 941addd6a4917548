#include "workers/PluginThread.h"

#include <optional>

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/PluginRunner.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

namespace kf {

std::wstring PluginFile;
std::wstring PluginVariables;
std::wstring PluginParameters;
HWND PluginWindow = nullptr;
bool PluginConfined = false;
std::vector<std::wstring> PluginCheckedImports;
std::wstring PluginResult;

namespace {

unsigned char ReportPluginProgress(int32_t percent, const std::wstring& text) {
    try {
        ReportThreadProgress(text, percent, 100, 1);
        bool cancelled = GlobalVariables().GetItem(L"VRYN_thCancelled") == L"TRUE";
        return !cancelled && !TWorkerThread::CurrentTerminated();
    } catch (...) {
        return 1;  // no error crosses into the plug-in
    }
}

}  // namespace

unsigned char __stdcall PluginProgressWide(int32_t percent, const wchar_t* text) {
    return ReportPluginProgress(percent, text ? text : L"");
}

unsigned char __stdcall PluginProgressAnsi(int32_t percent, const char* text) {
    return ReportPluginProgress(percent, AnsiToWide(text ? text : ""));
}

TScriptThread::TScriptThread()
    : TWorkerThread(ScriptWorker),
      file_(PluginFile),
      variables_(PluginVariables),
      parameters_(PluginParameters),
      window_(PluginWindow),
      confined_(PluginConfined),
      checkedImports_(PluginCheckedImports) {}

void TScriptThread::Execute() {
    std::optional<TForcedWow64Off> redirectionOff;
    if (SameText(ExtractFileName(file_), kMsiExecutionPlugin) && !IsWindows7OrLater()) redirectionOff.emplace();
    std::vector<TLoadedLibrary> confined;
    if (confined_) {
        std::vector<std::wstring> libraries = checkedImports_;
        libraries.push_back(file_);
        confined = LoadConfinedLibraries(libraries);
        if (confined.empty()) return;  // nothing to apply
    }
    std::wstring parameters = SafeCommaText(parameters_);
    int32_t answer = CallPluginWide(window_, file_, variables_, parameters, PluginProgressWide, &userData_, result_);
    if (answer == 0)
        answer = CallPluginAnsi(window_, file_, variables_, parameters, PluginProgressAnsi, &userData_, result_);
    // A failed plug-in applies nothing: the variables stay as its run left
    // them (re-applying the snapshot taken before it would undo the progress
    // and every other change made meanwhile).
    if (answer < 0) result_.clear();
}

void TScriptThread::PublishResults() { PluginResult = result_; }

}  // namespace kf
