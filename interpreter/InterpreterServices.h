#pragma once
// What the interpreter calls of the parts built elsewhere or of the host
// process: the dialog page runtime, the bootstrap, plug-in libraries, and the
// calls that would block a test or end the process. The setup executable
// binds the real ones; tests bind fakes (SetInterpreterServices).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

// Page results of a page the script waits for.
enum : int {
    kPageCancel = 2,
    kPageNext = 6,
    kPageBack = 7,
    kPageNamedControl = 12,
};

// The dialog page runtime as far as "Display Dialog", "Hide Dialog", the
// progress of "Set Variable" and the run end need it. Pages are registered
// at start-up under the 0-based index of their "Display Dialog" line.
class IPageRuntime {
public:
    virtual ~IPageRuntime() = default;
    virtual void DetachDialogPage(const std::wstring& pageKey) = 0;
    virtual void PrepareDialogPage(const std::wstring& pageKey) = 0;
    // Modal: waits and returns a page result (ControlName set for
    // kPageNamedControl). Not modal: returns the page's window handle. In a
    // silent run nothing is shown and the result is kPageNext.
    virtual intptr_t ShowDialogPage(const std::wstring& pageKey, std::wstring& controlName, bool modal) = 0;
    virtual void HideDialogPage(const std::wstring& pageName) = 0;
    // The progress of a page shown without waiting, after "Set Variable"
    // changed "PROGRESS" or "PROGRESSTEXT".
    virtual void UpdateDialogProgress(const std::wstring& text, long long position) = 0;
    virtual void FreeDialogRuntime() = 0;
};

// Decides which installed product the run serves (first install,
// maintenance, upgrade) and publishes it in variables.
class IBootStrap {
public:
    virtual ~IBootStrap() = default;
    virtual void RunBootStrap() = 0;
};

// What a plug-in command hands to its library.
struct TPluginCall {
    std::wstring Library;     // full path
    std::wstring Variables;   // all variables as comma text, taken before the run
    std::wstring Parameters;  // parameter 1 of the line, raw
    HWND Window = nullptr;    // the page shown without waiting, if any
    // A library from outside the package: it takes its imports only from
    // the system folder and from CheckedImports, the libraries beside it
    // that were checked with it (each after those it imports).
    bool Confined = false;
    std::vector<std::wstring> CheckedImports;
};

// Loads and runs the libraries of plug-in commands.
class IPluginRunner {
public:
    virtual ~IPluginRunner() = default;
    // True when Library carries a signature Windows trusts, made by Signer.
    virtual bool IsSignedBy(const std::wstring& library, const std::wstring& signer) = 0;
    // Runs the library's execution entry on the plug-in worker and waits for
    // it; a cancel reaches the library through its progress callback. Sets
    // the worker-busy flag (the caller clears it). Result: the variables the
    // plug-in returned as comma text; empty when it failed.
    virtual std::wstring RunPlugin(const TPluginCall& call) = 0;
};

// The host process: message processing, message boxes, ending the process.
class IInterpreterHost {
public:
    virtual ~IInterpreterHost() = default;
    // Processes every pending window message of the main thread.
    virtual void ProcessMessages() = 0;
    // MessageBoxW, argument for argument.
    virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) = 0;
    // The language selection dialog over Names with Selected preselected;
    // false when the user cancelled, else Selected is the choice.
    virtual bool ChooseLanguage(const std::vector<std::wstring>& names, size_t& selected) = 0;
    // Ends the process at once with Code (validation failure, vanished
    // setup medium, a worker given up while it may hold a lock of the
    // process). A test host throws instead.
    [[noreturn]] virtual void EndProcess(unsigned code) = 0;
};

struct TInterpreterServices {
    IPageRuntime* Pages = nullptr;
    IBootStrap* BootStrap = nullptr;
    IPluginRunner* Plugins = nullptr;
    IInterpreterHost* Host = nullptr;
};

// The services in use; each one that is not set is the built-in default.
const TInterpreterServices& InterpreterServices();
// Replaces the services (a null member selects the default); returns the
// previous set.
TInterpreterServices SetInterpreterServices(const TInterpreterServices& services);

}  // namespace kf
