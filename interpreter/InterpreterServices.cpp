#include "interpreter/InterpreterServices.h"

#include "dialogs/LanguageDialog.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageProgress.h"
#include "dialogs/PageRegistry.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/MessagePump.h"
#include "interpreter/BootStrap.h"
#include "interpreter/CommandWait.h"
#include "workers/PluginThread.h"
#include "workers/SignatureCheck.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <memory>


namespace kf {

namespace {

// The dialog page runtime of the engine.
class TDialogPageRuntime : public IPageRuntime {
public:
    void DetachDialogPage(const std::wstring& key) override { kf::DetachDialogPage(key); }
    void PrepareDialogPage(const std::wstring& key) override { kf::PrepareDialogPage(key); }
    intptr_t ShowDialogPage(const std::wstring& key, std::wstring& controlName, bool modal) override {
        return kf::ShowDialogPage(key, controlName, modal);
    }
    void HideDialogPage(const std::wstring& name) override { kf::HideDialogPage(name); }
    void UpdateDialogProgress(const std::wstring& text, long long position) override {
        kf::UpdateDialogProgress(text, false, position, 100, 0);
    }
    void FreeDialogRuntime() override { kf::FreeDialogRuntime(); }
};

// Plug-in libraries run on the plug-in worker; the signature check is the
// system's.
class TPluginThreadRunner : public IPluginRunner {
public:
    bool IsSignedBy(const std::wstring& library, const std::wstring& signer) override {
        return IsFileSignedBy(library, signer);
    }
    std::wstring RunPlugin(const TPluginCall& call) override {
        PluginFile = call.Library;
        PluginVariables = call.Variables;
        PluginParameters = call.Parameters;
        PluginWindow = call.Window;
        PluginConfined = call.Confined;
        PluginCheckedImports = call.CheckedImports;
        // A worker that ends without publishing leaves nothing to apply.
        PluginResult.clear();
        WaitForCommandWorker(ScriptWorker, WorkerWatchdogs().plugTimer, std::make_shared<TScriptThread>());
        return PluginResult;
    }
};

class TProcessHost : public IInterpreterHost {
public:
    void ProcessMessages() override {
        ProcessPendingMessages();
    }
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        return kf::ShowMessageBox(owner, text, caption, style);
    }
    bool ChooseLanguage(const std::vector<std::wstring>& names, size_t& selected) override {
        return ShowLanguageDialog(names, selected);
    }
    // Not ExitProcess: it takes the loader's lock and runs the libraries'
    // detach code, which a thread left inside a lock would hang for good.
    [[noreturn]] void EndProcess(unsigned code) override {
        TerminateProcess(GetCurrentProcess(), code);
        ExitProcess(code);  // not reached
    }
};

TInterpreterServices WithDefaults(const TInterpreterServices& services) {
    static TDialogPageRuntime pages;
    static TEngineBootStrap bootStrap;
    static TPluginThreadRunner plugins;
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
