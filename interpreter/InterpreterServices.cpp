#include "interpreter/InterpreterServices.h"

#include "engine/EngineError.h"
#include "engine/MessagePump.h"
#include "engine/ScriptVariables.h"


namespace kf {

namespace {

// Until the dialog page runtime is part of the engine: a silent run needs
// no page (the runtime answers "next" there too); showing one fails.
class TNoPageRuntime : public IPageRuntime {
public:
    void DetachDialogPage(const std::wstring&) override {}
    void PrepareDialogPage(const std::wstring&) override {}
    intptr_t ShowDialogPage(const std::wstring&, std::wstring&, bool) override {
        if (IsSilent()) return kPageNext;
        throw EEngineError(L"Dialog pages cannot be shown: this engine has no dialog page runtime");
    }
    void HideDialogPage(const std::wstring&) override {}
    void UpdateDialogProgress(const std::wstring&, long long) override {}
    void FreeDialogRuntime() override {}
};

// Until the maintenance detection is part of the engine every run is a
// first install with the compiled script's identity.
class TFirstInstallBootStrap : public IBootStrap {
public:
    void RunBootStrap() override {}
};

// Until plug-ins can be loaded every plug-in command fails.
class TNoPluginRunner : public IPluginRunner {
public:
    std::wstring RunPluginCommand() override { return {}; }
};

class TProcessHost : public IInterpreterHost {
public:
    void ProcessMessages() override {
        ProcessPendingMessages();
    }
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    }
    // The language dialog is not part of this engine yet: the preselected
    // language (the user's, else the script's default) is taken.
    bool ChooseLanguage(const std::vector<std::wstring>&, size_t&) override { return true; }
    [[noreturn]] void EndProcess(unsigned code) override {
        TerminateProcess(GetCurrentProcess(), code);
        ExitProcess(code);  // not reached
    }
};

TInterpreterServices WithDefaults(const TInterpreterServices& services) {
    static TNoPageRuntime pages;
    static TFirstInstallBootStrap bootStrap;
    static TNoPluginRunner plugins;
    static TProcessHost host;
    return {services.Pages ? services.Pages : &pages, services.BootStrap ? services.BootStrap : &bootStrap,
            services.Plugins ? services.Plugins : &plugins, services.Host ? services.Host : &host};
}

TInterpreterServices& Current() {
    static TInterpreterServices services = WithDefaults({});
    return services;
}

}  // namespace

const TInterpreterServices& InterpreterServices() { return Current(); }

TInterpreterServices SetInterpreterServices(const TInterpreterServices& services) {
    TInterpreterServices previous = Current();
    Current() = WithDefaults(services);
    return previous;
}

}  // namespace kf
