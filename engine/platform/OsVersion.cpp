#include "engine/platform/OsVersion.h"

#include "engine/core/WinHandle.h"

#include <iterator>

namespace kf {

namespace {

constexpr const wchar_t* kVersionNames[] = {
    L"None",          L"Windows 95",    L"Windows 95 OSR-2", L"Windows 98",      L"Windows 98 SE",
    L"Windows ME",    L"Windows 9x New", L"Windows NT 3",     L"Windows NT 4",    L"Windows 2000",
    L"Windows XP",    L"Windows 2003",  L"Windows Vista",    L"Windows 2008",    L"Windows 7",
    L"Windows 2008 R2", L"Windows 8",   L"Windows 2012",     L"Windows 8.1",     L"Windows 2012 R2",
    L"Windows 10",    L"Windows 2016",  L"Windows 2019",     L"Windows NT New",
};

BYTE Windows9xVersion(DWORD major, DWORD minor, DWORD build) {
    if (major < 4) return 0;
    if (major > 4 || minor > 90) return 6;
    if (minor < 10) return build > 1000 ? 2 : 1;
    if (minor == 10) return build > 2700 ? 5 : build > 2000 ? 4 : 3;
    return 5;
}

BYTE WindowsNtVersion(DWORD major, DWORD minor, DWORD build, bool workstation) {
    if (major <= 3) return 7;
    if (major == 4) return 8;
    if (major == 5) return minor == 0 ? 9 : minor == 1 || workstation ? 10 : 11;
    if (major == 6) {
        if (minor > 3) return 23;
        return static_cast<BYTE>(12 + 2 * minor + (workstation ? 0 : 1));
    }
    if (major == 10) return workstation ? 20 : build >= 17763 ? 22 : 21;
    return 23;
}

// The decimal number at the start of Text; 0 without one.
DWORD LeadingNumber(std::wstring_view text) {
    DWORD number = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        number = number * 10 + static_cast<DWORD>(c - L'0');
    }
    return number;
}

TOsMetrics ReadMetrics() {
    TOsMetrics metrics;
    metrics.ServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    metrics.Starter = GetSystemMetrics(SM_STARTER) != 0;
    metrics.MediaCenter = GetSystemMetrics(SM_MEDIACENTER) != 0;
    using TGetNativeSystemInfo = void(WINAPI*)(SYSTEM_INFO*);
    if (auto nativeInfo = LookupProc<TGetNativeSystemInfo>(L"kernel32.dll", "GetNativeSystemInfo")) {
        SYSTEM_INFO info{};
        nativeInfo(&info);
        metrics.X64 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    }
    return metrics;
}

const TOS* overriddenRecord = nullptr;

}  // namespace

TSystemVersion ReadSystemVersion() {
    TSystemVersion version;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    auto rtlGetVersion = LookupProc<TRtlGetVersion>(L"ntdll.dll", "RtlGetVersion");
    bool read = rtlGetVersion && rtlGetVersion(&info) == 0;
    if (!read) read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    version.Extended = read;
    if (!read) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    }
    if (!read) return version;
    version.Valid = true;
    version.PlatformId = info.dwPlatformId;
    version.Major = info.dwMajorVersion;
    version.Minor = info.dwMinorVersion;
    version.Build = info.dwBuildNumber;
    version.ServicePackText = info.szCSDVersion;
    if (version.Extended) {
        version.ProductType = info.wProductType;
        version.ServicePackMajor = info.wServicePackMajor;
    }
    return version;
}

const wchar_t* OsVersionName(int version) {
    return version >= 0 && version < static_cast<int>(std::size(kVersionNames)) ? kVersionNames[version]
                                                                                 : kVersionNames[0];
}

TOS OsRecordOf(const TSystemVersion& version, const TOsMetrics& metrics) {
    TOS os;
    os.MajorVersion = version.Major;
    os.MinorVersion = version.Minor;
    os.ServicePackText = version.ServicePackText;
    os.Win9x = version.PlatformId == VER_PLATFORM_WIN32_WINDOWS;
    os.WinNt = version.PlatformId == VER_PLATFORM_WIN32_NT;
    os.BuildNumber = os.Win9x ? (version.Build & 0xFFFF) : version.Build;
    if (os.Win9x) {
        os.Version = os.Win9xVersion = Windows9xVersion(os.MajorVersion, os.MinorVersion, os.BuildNumber);
    } else if (os.WinNt) {
        bool workstation = version.Extended && version.ProductType == VER_NT_WORKSTATION;
        os.Version = os.WinNtVersion = WindowsNtVersion(os.MajorVersion, os.MinorVersion, os.BuildNumber, workstation);
        if (version.Extended) os.ServicePack = version.ServicePackMajor;
        else if (os.ServicePackText.size() >= 14) os.ServicePack = LeadingNumber(std::wstring_view(os.ServicePackText).substr(13));
        os.X64 = metrics.X64;
    }
    os.Description = OsVersionName(os.Version);
    if (os.WinNt) {
        if (metrics.ServerR2) os.Description += L" R2";
        if (metrics.Starter) os.Description += L" Starter";
        if (os.Version < 12 && metrics.MediaCenter) os.Description += L" Media Center";
        if (os.X64) os.Description += L" x64";
        if (!os.ServicePackText.empty()) os.Description += L" " + os.ServicePackText;
    }
    return os;
}

void GetOsVersionRecord(TOS& record) {
    if (overriddenRecord) {
        record = *overriddenRecord;
        return;
    }
    // The system does not change while the process runs.
    static const TOS running = OsRecordOf(ReadSystemVersion(), ReadMetrics());
    record = running;
}

bool RunningWinNt() {
    TOS os;
    GetOsVersionRecord(os);
    return os.WinNt;
}

void OverrideOsVersionRecord(const TOS* record) { overriddenRecord = record; }

}  // namespace kf
