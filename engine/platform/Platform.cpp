#include "engine/platform/Platform.h"

#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/OsVersion.h"
#include "engine/platform/RegistryAccess.h"

#include <array>

namespace kf {

namespace {

constexpr DWORD kWindows11Build = 22000;

// The first build of each level, in the order of TOsBuildLevel.
constexpr std::array<DWORD, 16> kLevelBuilds = {10586, 14393, 15063, 16299, 17134, 17763, 18362, 18363,
                                                19041, 19042, 19043, 19044, 19045, 20348, 22000, 22621};

struct TLevelWord {
    TOsBuildLevel level;
    const wchar_t* word;
};
// Searched from top to bottom; the first test that holds names the level.
constexpr TLevelWord kServerTenLevels[] = {
    {TOsBuildLevel::ServerThirteen, L"SERVERTHIRTEEN"},
    {TOsBuildLevel::TenSeven, L"SERVERELEVEN"},
};
constexpr TLevelWord kClientTenLevels[] = {
    {TOsBuildLevel::Eleven22, L"ELEVEN22"},       {TOsBuildLevel::Eleven, L"ELEVEN"},
    {TOsBuildLevel::TenFourteen, L"TENFOURTEEN"}, {TOsBuildLevel::TenThirteen, L"TENTHIRTEEN"},
    {TOsBuildLevel::TenTwelve, L"TENTWELVE"},     {TOsBuildLevel::TenEleven, L"TENELEVEN"},
    {TOsBuildLevel::TenTen, L"TENTEN"},           {TOsBuildLevel::TenNine, L"TENNINE"},
    {TOsBuildLevel::TenEight, L"TENEIGHT"},       {TOsBuildLevel::TenSeven, L"TENSEVEN"},
    {TOsBuildLevel::TenSix, L"TENSIX"},           {TOsBuildLevel::TenFive, L"TENFIVE"},
    {TOsBuildLevel::TenFour, L"TENFOUR"},         {TOsBuildLevel::TenThree, L"TENTHREE"},
    {TOsBuildLevel::TenTwo, L"TENTWO"},
};

template <size_t N>
std::wstring FirstLevelWord(const TLevelWord (&table)[N], const TVersionRecord& record, const wchar_t* fallback) {
    for (const TLevelWord& row : table)
        if (IsOsLevel(row.level, record)) return row.word;
    return fallback;
}

std::wstring Windows9xLevel(const TWindowsVersion& version) {
    if (version.major != 4) return L"UNKNOWN";
    switch (version.minor) {
        case 0: return L"95";
        case 10: return L"98";
        case 11: return L"98SE";
        case 90: return L"ME";
        default: return L"UNKNOWN";
    }
}

std::wstring NtLevelBeforeTen(const TWindowsVersion& version, bool server, bool r2Update1) {
    switch (version.major * 100 + version.minor) {
        case 400: return L"NT4";
        case 500: return L"2000";
        case 501: return L"XP";
        case 502: return server ? L"2003" : L"XP";
        case 600: return server && version.servicePack >= 1 ? L"2008" : L"VISTA";
        case 601: return server ? L"2008R2" : L"SEVEN";
        case 602: return server ? L"SERVER8" : L"METRO";
        case 603:
            if (server) return r2Update1 ? L"SERVER8R2U1" : L"SERVER8R2";
            return r2Update1 ? L"METROR2U1" : L"METROR2";
        default: return L"UNKNOWN";
    }
}

}  // namespace

TVersionRecord ReadVersionRecord() {
    TSystemVersion system = ReadSystemVersion();
    TVersionRecord record;
    record.valid = system.Valid;
    record.platformId = system.PlatformId;
    record.major = system.Major;
    record.minor = system.Minor;
    record.build = system.Build;
    record.productType = system.ProductType;
    record.servicePackText = system.ServicePackText;
    return record;
}

TWindowsVersion WindowsVersionOf(const TVersionRecord& record) {
    TWindowsVersion version{record.platformId == VER_PLATFORM_WIN32_NT, record.major, record.minor, 0};
    // The Windows 9x family keeps its version in the high half of the build word.
    if (!version.isNT && record.major == 4 && record.minor == 10 && record.build >= 0x040A08AEu) version.minor = 11;
    // Counting down makes "10" win over "1".
    for (int n = 10; n >= 1 && version.servicePack == 0; --n)
        if (record.servicePackText.find(std::to_wstring(n)) != std::wstring::npos) version.servicePack = n;
    return version;
}

TWindowsVersion GetWindowsVersion() { return WindowsVersionOf(ReadVersionRecord()); }

bool IsServerOs(const TVersionRecord& record) { return record.valid && record.productType != VER_NT_WORKSTATION; }
bool IsServerOs() { return IsServerOs(ReadVersionRecord()); }
bool IsWindows11(const TVersionRecord& record) { return record.valid && record.build >= kWindows11Build; }
bool IsWindows11() { return IsWindows11(ReadVersionRecord()); }
bool IsPreVistaWindows() { return ReadVersionRecord().major < 6; }

bool IsWindows7OrLater() {
    TVersionRecord record = ReadVersionRecord();
    return record.major > 6 || (record.major == 6 && record.minor >= 1);
}

bool IsBalloonTipOs() {
    TVersionRecord record = ReadVersionRecord();
    return record.major >= 5 || (record.major == 4 && record.minor >= 90);
}

bool IsOsLevel(TOsBuildLevel level, const TVersionRecord& record) {
    if (!record.valid) return false;
    // The Windows 11 builds before 22H2 are not counted as Windows 10 22H2.
    if (level == TOsBuildLevel::TenFourteen && record.build >= kWindows11Build && record.build < 22621) return false;
    return record.build >= kLevelBuilds[static_cast<size_t>(level)];
}

bool IsOsLevel(TOsBuildLevel level) { return IsOsLevel(level, ReadVersionRecord()); }

bool IsBuildLabR2Update1(std::wstring_view buildLabEx) {
    size_t first = buildLabEx.find(L'.');
    if (first == std::wstring_view::npos) return false;
    std::wstring_view rest = buildLabEx.substr(first + 1);
    long long revision = 0;
    return TryTextToInt(rest.substr(0, rest.find(L'.')), revision) && revision >= 17031;
}

bool IsOsLevelR2Update1() {
    auto buildLab =
        ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"BuildLabEx");
    return buildLab && IsBuildLabR2Update1(*buildLab);
}

std::wstring OsLevelOf(const TVersionRecord& record, bool r2Update1) {
    TWindowsVersion version = WindowsVersionOf(record);
    if (!version.isNT) return Windows9xLevel(version);
    bool ten = (version.major == 6 && version.minor == 4) || (version.major == 10 && version.minor == 0);
    if (!ten) return NtLevelBeforeTen(version, IsServerOs(record), r2Update1);
    if (IsServerOs(record)) return FirstLevelWord(kServerTenLevels, record, L"SERVERTEN");
    return FirstLevelWord(kClientTenLevels, record, L"TEN");
}

std::wstring GetOsLevel() {
    TVersionRecord record = ReadVersionRecord();
    bool r2Update1 = record.major == 6 && record.minor == 3 && IsOsLevelR2Update1();
    return OsLevelOf(record, r2Update1);
}

TMachineFacts ReadMachineFacts() {
    TMachineFacts facts;
    facts.is64BitProcess = sizeof(void*) == 8;
    using TIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
    using TIsWow64Process2 = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    using TGetNativeSystemInfo = void(WINAPI*)(SYSTEM_INFO*);
    BOOL wow64 = FALSE;
    if (auto isWow64 = LookupProc<TIsWow64Process>(L"kernel32.dll", "IsWow64Process"))
        facts.isWow64 = isWow64(GetCurrentProcess(), &wow64) && wow64;
    USHORT processMachine = 0;
    if (auto isWow64Two = LookupProc<TIsWow64Process2>(L"kernel32.dll", "IsWow64Process2"))
        facts.hasWow64Process2 = isWow64Two(GetCurrentProcess(), &processMachine, &facts.nativeMachine) != FALSE;
    if (auto nativeInfo = LookupProc<TGetNativeSystemInfo>(L"kernel32.dll", "GetNativeSystemInfo")) {
        SYSTEM_INFO info{};
        nativeInfo(&info);
        facts.hasNativeSystemInfo = true;
        facts.processorArchitecture = info.wProcessorArchitecture;
    }
    facts.build = ReadVersionRecord().build;
    return facts;
}

const TMachineFacts& RunningMachine() {
    // The machine does not change while the process runs; the redirection
    // switch asks on every call.
    static const TMachineFacts facts = ReadMachineFacts();
    return facts;
}

bool IsArm64Host(const TMachineFacts& facts, bool requireWindows11) {
    bool arm64 = facts.hasWow64Process2 && facts.nativeMachine == IMAGE_FILE_MACHINE_ARM64;
    return arm64 && (!requireWindows11 || facts.build >= kWindows11Build);
}

bool IsArm64Host(bool requireWindows11) { return IsArm64Host(RunningMachine(), requireWindows11); }

bool Is64BitWindows(const TMachineFacts& facts, bool wowOnly) {
    if (facts.isWow64) return true;
    if (wowOnly) return false;
    // A 64-bit process runs only on a 64-bit system.
    return facts.is64BitProcess || IsArm64Host(facts, false);
}

bool Is64BitWindows(bool wowOnly) { return Is64BitWindows(RunningMachine(), wowOnly); }

std::wstring NativeArchitectureOf(const TMachineFacts& facts) {
    std::wstring name = L"X86";
    if (facts.hasNativeSystemInfo) {
        switch (facts.processorArchitecture) {
            case PROCESSOR_ARCHITECTURE_INTEL: name = L"X86"; break;
            case PROCESSOR_ARCHITECTURE_IA64: name = L"IA64"; break;
            case PROCESSOR_ARCHITECTURE_AMD64: name = L"AMD64"; break;
            case PROCESSOR_ARCHITECTURE_ARM64: name = L"ARM64"; break;
            default: name = L"UNKNOWN";
        }
    }
    // An ARM64 host reports x86 to 32-bit processes, and x64 to emulated ones from Windows 11 on.
    if (name == L"X86" && IsArm64Host(facts, false)) return L"ARM64";
    if (name == L"AMD64" && IsArm64Host(facts, true)) return L"ARM64";
    return name;
}

std::wstring GetNativeArchitecture() { return NativeArchitectureOf(RunningMachine()); }

bool RunningUnderWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace kf
