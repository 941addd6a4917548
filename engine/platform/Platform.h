#pragma once
// Telling Windows systems apart: the version record and the tests built on
// it (server, Windows 11, the OS level table, the build-number tests), the
// machine's architecture (WOW64, ARM64). The tests that take a record or
// machine facts are the pure forms; the ones without arguments ask the
// running system.
#include <windows.h>

#include <string>

namespace kf {

// The system's version as the OS version record reads it; Valid is false
// when it could not be read.
struct TVersionRecord {
    bool valid = false;
    DWORD platformId = 0;
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    BYTE productType = 0;
    std::wstring servicePackText;
};
TVersionRecord ReadVersionRecord();

// Windows version as the commands report it: Windows 98 Second Edition
// reads minor 11; the service pack is the first of 10..1 found in the text.
struct TWindowsVersion {
    bool isNT = false;
    DWORD major = 0;
    DWORD minor = 0;
    int servicePack = 0;
};
TWindowsVersion WindowsVersionOf(const TVersionRecord& record);
TWindowsVersion GetWindowsVersion();
// Major version greater than Major, or equal with the minor version at least Minor.
inline bool IsVersionAtLeast(const TWindowsVersion& version, DWORD major, DWORD minor) {
    return version.major > major || (version.major == major && version.minor >= minor);
}

bool IsServerOs(const TVersionRecord& record);
bool IsServerOs();
bool IsWindows11(const TVersionRecord& record);
bool IsWindows11();
bool IsPreVistaWindows();
bool IsWindows7OrLater();
bool IsBalloonTipOs();

// The build-number tests of the OS level table.
enum class TOsBuildLevel {
    TenTwo, TenThree, TenFour, TenFive, TenSix, TenSeven, TenEight, TenNine, TenTen,
    TenEleven, TenTwelve, TenThirteen, TenFourteen, ServerThirteen, Eleven, Eleven22,
};
bool IsOsLevel(TOsBuildLevel level, const TVersionRecord& record);
bool IsOsLevel(TOsBuildLevel level);
// "BuildLabEx" whose second dot-separated field is 17031 or more.
bool IsBuildLabR2Update1(std::wstring_view buildLabEx);
bool IsOsLevelR2Update1();
// The OS level word ("SEVEN", "TENSEVEN", "ELEVEN22", ...) or "UNKNOWN".
std::wstring OsLevelOf(const TVersionRecord& record, bool r2Update1);
std::wstring GetOsLevel();

// What the architecture tests read from the system.
struct TMachineFacts {
    bool is64BitProcess = false;
    bool isWow64 = false;             // IsWow64Process of the current process
    bool hasWow64Process2 = false;    // and then its native machine:
    USHORT nativeMachine = 0;
    bool hasNativeSystemInfo = false; // and then its processor architecture:
    WORD processorArchitecture = 0;
    DWORD build = 0;
};
TMachineFacts ReadMachineFacts();
// The facts of the running machine, read once.
const TMachineFacts& RunningMachine();
bool IsArm64Host(const TMachineFacts& facts, bool requireWindows11);
bool IsArm64Host(bool requireWindows11);
// A 64-bit process, or WOW64; unless WowOnly, an ARM64 host counts too.
bool Is64BitWindows(const TMachineFacts& facts, bool wowOnly);
bool Is64BitWindows(bool wowOnly);
// "X86", "IA64", "AMD64", "ARM64" or "UNKNOWN".
std::wstring NativeArchitectureOf(const TMachineFacts& facts);
std::wstring GetNativeArchitecture();

// The program runs under Wine (whose ntdll exports wine_get_version): for
// the few places that make up for what Wine does differently.
bool RunningUnderWine();

}  // namespace kf
