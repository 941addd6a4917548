// The IIS 7 road: the wrapper libraries, written from the setup's resources
// and called one export at a time.
#include "services/IisRoads.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/RawResource.h"
#include "engine/platform/SystemLibrary.h"

#include <optional>
#include <vector>

namespace kf {

namespace {

constexpr wchar_t kBaseLibrary[] = L"ahadmin_wrapper.dll";
constexpr wchar_t kExtendedLibrary[] = L"ahadmin_wrapper_ex.dll";
// The text buffer's capacity as the libraries are told it; the buffer
// itself is larger, so a library that writes up to the capacity in bytes
// or in characters stays inside it.
constexpr int kTextCapacity = 102400;
constexpr size_t kTextBufferChars = 819200 / sizeof(wchar_t);

}  // namespace

// The engine's own support folder, not the script variable that names it:
// a command line may point "SUPPORTDIR" anywhere.
std::wstring IisWrapperLibraryPath(bool extended) {
    return Engine().SupportDir + (extended ? kExtendedLibrary : kBaseLibrary);
}

namespace {

// The libraries written in this run, deleted again when the process ends.
struct TWrittenLibraries {
    bool Written = false;
    std::wstring Paths[2];
    ~TWrittenLibraries() {
        if (!Written) return;
        for (const std::wstring& path : Paths) DeleteFileW(path.c_str());
    }
};
TWrittenLibraries writtenLibraries;

class TSupportFolderWrapper : public IIisWrapper {
public:
    FARPROC Load(bool extended, const char* exportName) override {
        library_.Reset(LoadLibraryAtPath(IisWrapperLibraryPath(extended)));
        FARPROC proc = library_ ? GetProcAddress(library_.Get(), exportName) : nullptr;
        if (!proc) library_.Reset();
        return proc;
    }
    void Free() override { library_.Reset(); }

private:
    TModule library_;
};

IIisWrapper* testWrapper = nullptr;

IIisWrapper& Wrapper() {
    static TSupportFolderWrapper libraries;
    return testWrapper ? *testWrapper : libraries;
}

// One export called with Args; none when the library or the export is missing.
template <typename R, typename... A>
std::optional<R> CallWrapper(bool extended, const char* name, A... args) {
    IIisWrapper& wrapper = Wrapper();
    FARPROC proc = wrapper.Load(extended, name);
    if (!proc) return std::nullopt;
    using TExport = R(WINAPI*)(A...);
    R result = reinterpret_cast<TExport>(reinterpret_cast<void*>(proc))(args...);
    wrapper.Free();
    return result;
}

BYTE Flag(bool value) { return value ? 1 : 0; }

class TTextBuffer {
public:
    wchar_t* Data() { return buffer_.data(); }
    std::wstring Text() {
        buffer_.back() = L'\0';
        return buffer_.data();
    }

private:
    std::vector<wchar_t> buffer_ = std::vector<wchar_t>(kTextBufferChars, L'\0');
};

}  // namespace

void SetIisWrapper(IIisWrapper* wrapper) { testWrapper = wrapper; }

bool IsIisWrapperReady(HMODULE module) {
    if (testWrapper) return true;
    if (!IsIis7OrLater()) return false;
    if (writtenLibraries.Written) return true;
    std::wstring base = IisWrapperLibraryPath(false), extended = IisWrapperLibraryPath(true);
    SaveRawDataResource(module, L"DLL", base);
    SaveRawDataResource(module, L"DLLEX", extended);
    // Set in place: a temporary record would delete the files as it goes.
    writtenLibraries.Paths[0] = base;
    writtenLibraries.Paths[1] = extended;
    writtenLibraries.Written = true;
    return true;
}

bool IsIis7OrLater() {
    TRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\INetStp", 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    DWORD version[2] = {};
    const wchar_t* names[2] = {L"MajorVersion", L"MinorVersion"};
    for (int i = 0; i < 2; ++i) {
        DWORD size = sizeof(DWORD), type = 0;
        if (RegQueryValueExW(key.Get(), names[i], nullptr, &type, reinterpret_cast<BYTE*>(&version[i]), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return false;
    }
    return version[0] * 10 + version[1] > 69;
}

namespace iislib {

std::wstring ListWebSites() {
    TTextBuffer buffer;
    if (!CallWrapper<int>(false, "GetIISSiteListW", buffer.Data(), kTextCapacity)) return {};
    return buffer.Text();
}

int FindWebSiteIndex(const std::wstring& name) {
    int index = 0;
    if (!CallWrapper<int>(false, "GetIISSiteIndexW", name.c_str(), &index)) return 0;
    return index;
}

bool ReadWebSiteProperty(int index, const std::wstring& folder, const std::wstring& property, std::wstring& value,
                         bool useExtended) {
    TTextBuffer buffer;
    std::optional<BYTE> read = CallWrapper<BYTE>(useExtended, useExtended ? "GetIISPropertyExW" : "GetIISPropertyW",
                                                 index, folder.c_str(), property.c_str(), buffer.Data(), kTextCapacity);
    if (!read) return false;
    value = buffer.Text();
    return *read != 0;
}

bool WriteWebSiteProperty(int index, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value, bool useExtended) {
    return CallWrapper<int>(useExtended, useExtended ? "SetIISPropertyExW" : "SetIISPropertyW", index,
                            folder.c_str(), property.c_str(), value.c_str())
        .value_or(0);
}

bool CreateWebSite(const TWebSite& s) {
    return CallWrapper<int>(false, "CreateIISSiteW", s.Name.c_str(), s.IndexText.c_str(), s.IpAddress.c_str(),
                            s.HostHeader.c_str(), s.Port.c_str(), s.SecurePort.c_str(), s.ConnectionTimeout,
                            Flag(s.AllowKeepAlive), Flag(s.EnableLogging), Flag(s.EnableAsp),
                            Flag(s.AllowExecutables), Flag(s.UnlimitedConnections), Flag(s.ExtraFlag),
                            s.MaxConnections, s.ServerSize)
        .value_or(0);
}

bool CreateWebVirtualFolder(const TWebVirtualFolder& f) {
    return CallWrapper<int>(false, "CreateIISSiteFolderW", f.Folder.c_str(), f.SiteIndex, f.Path.c_str(),
                            Flag(f.AccessSource), Flag(f.AccessRead), Flag(f.AccessWrite),
                            Flag(f.DirectoryBrowsing), Flag(f.LogVisits), Flag(f.ContentIndexed), f.Isolation,
                            f.ExecuteLevel, Flag(f.EnableDefaultDocument), f.DefaultDocuments.c_str(),
                            f.Footer.c_str(), Flag(f.AuthAnonymous), Flag(f.AuthNtlm), Flag(f.AuthBasic),
                            f.MimeMaps.c_str(), f.AppPool.c_str(), f.LibraryValue)
        .value_or(0);
}

bool DeleteWebVirtualFolder(int index, const std::wstring& folder) {
    return CallWrapper<int>(false, "DeleteIISSiteFolderW", index, folder.c_str()).value_or(0);
}

bool ControlWebSite(int index, int action) {
    return CallWrapper<int>(false, "ControlIISSite", index, action).value_or(0);
}

bool DeleteWebSite(int index) { return CallWrapper<int>(false, "DeleteIISSite", index).value_or(0); }

std::wstring GetWebAnonymousUser() {
    TTextBuffer buffer;
    if (!CallWrapper<int>(false, "GetIISAnonUserW", buffer.Data(), kTextCapacity)) return {};
    return buffer.Text();
}

int GetWebSiteState(int index) {
    int state = -1;
    if (!CallWrapper<int>(false, "GetIISSiteState", index, &state)) return -1;
    return state;
}

int FindFreeWebSiteIndex() {
    int index = -1;
    if (!CallWrapper<int>(false, "GetIISUniqueAccountID", &index)) return -1;
    return index;
}

}  // namespace iislib

}  // namespace kf
