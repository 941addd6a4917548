#pragma once
// Worker threads of the script engine. So far: the plug-in thread, which
// runs a plug-in library's execution entry for a plug-in command.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workers/WorkerThread.h"

namespace kf {

// Inputs of the plug-in thread, set by the plug-in command before it starts.
extern std::wstring PluginFile;       // full path of the library
extern std::wstring PluginVariables;  // all variables as comma text, taken before the run
extern std::wstring PluginParameters;  // the command's raw parameter text
extern HWND PluginWindow;              // handed to the plug-in
// A library from outside the package takes its imports only from the
// system folder and from the libraries checked with it, loaded first (each
// after those it imports).
extern bool PluginConfined;
extern std::vector<std::wstring> PluginCheckedImports;
// Result: the variables to set as comma text of names and values; empty
// when the plug-in failed or has no entry, so that nothing is applied.
extern std::wstring PluginResult;

// The engine's own Windows Installer execution plug-in, for which the
// redirection rules differ.
inline constexpr std::wstring_view kMsiExecutionPlugin = L"kfmsiexec.dll";

// The progress callbacks handed to plug-ins: report the percentage and the
// text, and answer false ("stop") once the user cancelled or the worker was
// asked to terminate.
unsigned char __stdcall PluginProgressWide(int32_t percent, const wchar_t* text);
unsigned char __stdcall PluginProgressAnsi(int32_t percent, const char* text);

class TScriptThread : public TWorkerThread {
public:
    TScriptThread();

protected:
    void Execute() override;
    void PublishResults() override;

private:
    std::wstring file_, variables_, parameters_, result_;
    HWND window_;
    bool confined_;
    std::vector<std::wstring> checkedImports_;
    int32_t userData_ = 0;
};

}  // namespace kf
