#include "engine/platform/Registration.h"

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/ExecutableImage.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/OleError.h"
#include "engine/platform/ShellLaunch.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Wow64.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <string>

namespace kf {

namespace {

// The type library's attributes, released with the library's own call.
class TLibAttributes {
public:
    explicit TLibAttributes(ITypeLib* library) : library_(library) { OleCheck(library->GetLibAttr(&attributes_)); }
    TLibAttributes(const TLibAttributes&) = delete;
    TLibAttributes& operator=(const TLibAttributes&) = delete;
    ~TLibAttributes() { library_->ReleaseTLibAttr(attributes_); }
    const TLIBATTR& Get() const { return *attributes_; }

private:
    ITypeLib* library_;
    TLIBATTR* attributes_ = nullptr;
};

std::wstring HelpFolderOf(ITypeLib* library) {
    BSTR helpFile = nullptr;
    library->GetDocumentation(-1, nullptr, nullptr, nullptr, &helpFile);
    std::wstring folder = helpFile ? ExtractFilePath(helpFile) : std::wstring();
    SysFreeString(helpFile);
    return folder;
}

class TOleInit {
public:
    TOleInit() : result_(OleInitialize(nullptr)) {}
    TOleInit(const TOleInit&) = delete;
    TOleInit& operator=(const TOleInit&) = delete;
    ~TOleInit() {
        if (SUCCEEDED(result_)) OleUninitialize();
    }

private:
    HRESULT result_;
};

}  // namespace

bool RegisterLibraryFile(std::wstring_view path, bool doRegister) {
    TOleInit ole;
    TCurrentFolderFrame folder(ExtractFilePath(path));
    try {
        std::wstring extension = UpperCase(ExtractFileExtNoDot(path));
        if (extension == L"TLB") return RegisterTypeLibraryFile(path, doRegister);
        if (extension == L"EXE") return RunServerRegistration(path, doRegister);
        return CallDllRegistration(path, doRegister);
    } catch (const std::exception&) {
        return false;
    }
}

bool RegisterTypeLibraryFile(std::wstring_view path, bool doRegister) {
    std::wstring file(path);
    if (!IsExistingFile(file)) return false;
    ITypeLib* raw = nullptr;
    OleCheck(LoadTypeLib(file.c_str(), &raw));
    Microsoft::WRL::ComPtr<ITypeLib> library;
    library.Attach(raw);
    TLibAttributes attributes(library.Get());
    if (doRegister) {
        std::wstring helpFolder = HelpFolderOf(library.Get());
        OleCheck(RegisterTypeLib(library.Get(), file.data(), helpFolder.empty() ? nullptr : helpFolder.data()));
    } else {
        const TLIBATTR& a = attributes.Get();
        OleCheck(UnRegisterTypeLib(a.guid, a.wMajorVerNum, a.wMinorVerNum, a.lcid, a.syskind));
    }
    return true;
}

bool RunServerRegistration(std::wstring_view exePath, bool doRegister) {
    std::wstring application(exePath);
    // Quoted, so that the server finds its own name whole in a path with spaces.
    std::wstring commandLine = L"\"" + application + L"\"" + (doRegister ? L" /regserver" : L" /unregserver");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The server gets none of the engine's handles (trace file, pipes, an
    // elevated setup's keys): it is the installed product's code.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        RaiseLastOSError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool CallDllRegistration(std::wstring_view path, bool doRegister) {
    // An installed library's own dependencies lie beside it; the search path
    // is hardened to the system folder, so name its folder for this load.
    TModule library(LoadLibraryExW(std::wstring(path).c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    if (!library) return false;
    using TEntry = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<TEntry>(
        GetProcAddress(library.Get(), doRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!entry) return false;
    return entry() == S_OK;
}

std::wstring Regsvr32Path() { return SystemFolder() + L"regsvr32.exe"; }

long RunRegsvr32(std::wstring_view library, std::wstring_view parameters) {
    const std::wstring file(library), saved = GetSetupPlatform();
    SetSetupPlatform(IsExecutable64Bit(file) ? L"x64" : L"Win32");
    DisableWow64Redirection(true);
    const long exitCode = ShellExecuteInFolderAndWait(Regsvr32Path(), L"\"" + file + L"\" " + std::wstring(parameters),
                                                      ExtractFilePath(file), false, true);
    RevertWow64Redirection(true);
    SetSetupPlatform(saved);
    return exitCode;
}

bool IsInsideProductFolder(std::wstring_view path) {
    const std::wstring folder = ExpandScriptPath(GetScriptVariable(L"TARGETDIR"));
    if (folder.empty()) return false;
    const std::wstring root = IncludeTrailingBackslash(ExpandFileName(folder));
    const std::wstring full = ExpandFileName(path);
    return root.size() > 3 && full.size() > root.size() && StartsWithText(full, root);
}

}  // namespace kf
