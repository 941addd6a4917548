#include "workers/MsiInstaller.h"

#include "workers/MsiExternalUi.h"
#include "workers/MsiHandle.h"

#include <msi.h>
#include <msiquery.h>

namespace kf {

namespace {

constexpr DWORD kLogAppendFlushEachLine = INSTALLLOGATTRIBUTES_APPEND | INSTALLLOGATTRIBUTES_FLUSHEACHLINE;

class TSystemInstaller : public IMsiInstaller {
public:
    int QueryProductState(const std::wstring& productCode) override { return MsiQueryProductStateW(productCode.c_str()); }
    void EnableLog(DWORD mode, const std::wstring& file) override {
        MsiEnableLogW(mode, file.empty() ? nullptr : file.c_str(), kLogAppendFlushEachLine);
    }
    void UseExternalUi(DWORD filter) override {
        MsiSetInternalUI(static_cast<INSTALLUILEVEL>(INSTALLUILEVEL_NONE | INSTALLUILEVEL_SOURCERESONLY), nullptr);
        MsiSetExternalUIRecord(MsiUIRecordHandler, filter, nullptr, nullptr);
        MsiSetExternalUIW(MsiUIHandler, filter, reinterpret_cast<void*>(&MsiProgressCallback));
    }
    UINT InstallProduct(const std::wstring& package, const std::wstring& commandLine) override {
        return MsiInstallProductW(package.c_str(), commandLine.c_str());
    }
    UINT ApplyPatch(const std::wstring& patch, const std::wstring& commandLine) override {
        return MsiApplyPatchW(patch.c_str(), nullptr, INSTALLTYPE_DEFAULT, commandLine.c_str());
    }
    void AddPatchSource(const std::wstring& productCode, const std::wstring& user,
                        const std::wstring& folder) override {
        MsiSourceListAddSourceW(productCode.c_str(), user.empty() ? nullptr : user.c_str(), 0, folder.c_str());
    }
    UINT RemoveInSession(const std::wstring& package, const std::vector<TMsiSessionProperty>& properties,
                         const std::function<bool(UINT result)>& again, bool& rebootNeeded) override {
        TMsiHandle session;
        UINT result = MsiOpenPackageW(package.c_str(), session.Receive());
        if (result != ERROR_SUCCESS) return result;
        for (const TMsiSessionProperty& p : properties) MsiSetPropertyW(session.Get(), p.Name.c_str(), p.Value.c_str());
        do {
            result = MsiDoActionW(session.Get(), L"INSTALL");
        } while (again(result));
        rebootNeeded = result == ERROR_SUCCESS && (MsiGetMode(session.Get(), MSIRUNMODE_REBOOTATEND) ||
                                                   MsiGetMode(session.Get(), MSIRUNMODE_REBOOTNOW));
        return result;
    }
};

TSystemInstaller systemInstaller;
IMsiInstaller* current = &systemInstaller;

}  // namespace

IMsiInstaller& MsiInstaller() { return *current; }

IMsiInstaller* SetMsiInstaller(IMsiInstaller* installer) {
    IMsiInstaller* previous = current;
    current = installer ? installer : &systemInstaller;
    return previous;
}

}  // namespace kf
