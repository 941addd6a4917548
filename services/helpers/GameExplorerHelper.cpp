// The Game Explorer helper that the setup carries (resource "GAMEUX") and
// writes into its support folder: it registers a game from its game
// definition file and removes it again through the Game Explorer's own COM
// interface. The setup's scope 2 means every user, 3 the current user.
// Each export answers the interface's HRESULT.
#include <windows.h>

#include <objbase.h>

#include <cstdint>
#include <string>

// The Game Explorer's declarations, which the compiler's headers lack. They
// stay outside the anonymous namespace: a class there that nothing in this
// file implements lets the compiler take its calls for unreachable.
enum TGameInstallScope { gisNotInstalled = 1, gisCurrentUser = 2, gisAllUsers = 3 };

const CLSID kClsidGameExplorer = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
const IID kIidGameExplorer2 = {0x86874AA7, 0xA1ED, 0x450D, {0xA7, 0xEB, 0xB8, 0x9E, 0x20, 0xB2, 0xFF, 0xF3}};

struct IGameExplorer2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE InstallGame(LPCWSTR binaryGdfPath, LPCWSTR installFolder,
                                                  TGameInstallScope scope) = 0;
    virtual HRESULT STDMETHODCALLTYPE UninstallGame(LPCWSTR binaryGdfPath) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckAccess(LPCWSTR binaryGdfPath, BOOL* hasAccess) = 0;
};

namespace {

// COM on the calling thread for one call, and the Game Explorer object.
class TGameExplorer {
public:
    TGameExplorer() : com_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {
        if (SUCCEEDED(com_) || com_ == RPC_E_CHANGED_MODE)
            created_ = CoCreateInstance(kClsidGameExplorer, nullptr, CLSCTX_INPROC_SERVER, kIidGameExplorer2,
                                        reinterpret_cast<void**>(&explorer_));
        else
            created_ = com_;
    }
    ~TGameExplorer() {
        if (explorer_) explorer_->Release();
        if (SUCCEEDED(com_)) CoUninitialize();
    }
    TGameExplorer(const TGameExplorer&) = delete;
    TGameExplorer& operator=(const TGameExplorer&) = delete;

    // The object, or null with Created() its error.
    IGameExplorer2* Get() const { return explorer_; }
    HRESULT Created() const { return created_; }

private:
    HRESULT com_;
    HRESULT created_;
    IGameExplorer2* explorer_ = nullptr;
};

bool Given(const wchar_t* text) { return text && *text; }

// The folder given, else the one of the definition file.
std::wstring InstallFolder(const wchar_t* gdfPath, const wchar_t* folder) {
    if (Given(folder)) return folder;
    std::wstring path = gdfPath;
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

extern "C" __declspec(dllexport) int32_t WINAPI GameExplorerInstallA(const wchar_t* gdfPath,
                                                                     const wchar_t* installFolder, int32_t scope) {
    if (!Given(gdfPath) || (scope != 2 && scope != 3)) return E_INVALIDARG;
    TGameExplorer explorer;
    if (!explorer.Get()) return explorer.Created();
    return explorer.Get()->InstallGame(gdfPath, InstallFolder(gdfPath, installFolder).c_str(),
                                       scope == 2 ? gisAllUsers : gisCurrentUser);
}

extern "C" __declspec(dllexport) int32_t WINAPI GameExplorerUninstallA(const wchar_t* gdfPath) {
    if (!Given(gdfPath)) return E_INVALIDARG;
    TGameExplorer explorer;
    if (!explorer.Get()) return explorer.Created();
    return explorer.Get()->UninstallGame(gdfPath);
}
