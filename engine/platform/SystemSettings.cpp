#include "engine/platform/SystemSettings.h"

#include "engine/core/LanguageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VersionText.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SolidStateDrive.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/UserToken.h"
#include "engine/platform/VirtualMachine.h"
#include "engine/platform/WmiQuery.h"
#include "engine/platform/Wow64.h"

#include <array>
#include <map>
#include <vector>

namespace kf {

namespace {

std::wstring Answer(bool flag) { return BoolToText(flag); }

struct TVersion {
    TWindowsVersion Version;
    bool Server;
    bool AtLeast(DWORD major, DWORD minor) const { return IsVersionAtLeast(Version, major, minor); }
};

// The settings that ask for a build level of Windows 10 or 11.
const std::map<int, TOsBuildLevel>& BuildLevelSettings() {
    static const std::map<int, TOsBuildLevel> levels = {
        {100, TOsBuildLevel::TenTwo},      {101, TOsBuildLevel::TenThree},    {102, TOsBuildLevel::TenFour},
        {103, TOsBuildLevel::TenFive},     {110, TOsBuildLevel::TenSix},      {112, TOsBuildLevel::TenSeven},
        {113, TOsBuildLevel::TenEight},    {115, TOsBuildLevel::TenNine},     {116, TOsBuildLevel::TenTen},
        {119, TOsBuildLevel::TenEleven},   {120, TOsBuildLevel::TenTwelve},   {122, TOsBuildLevel::Eleven},
        {124, TOsBuildLevel::TenThirteen}, {125, TOsBuildLevel::TenFourteen}, {126, TOsBuildLevel::Eleven22},
    };
    return levels;
}

// The minimum versions of settings 19 to 26 and 69 to 99 that need no more
// than a version and, for some, a server.
struct TVersionMinimum {
    int Number;
    DWORD Major, Minor;
    bool ServerOnly;
};
constexpr TVersionMinimum kVersionMinimums[] = {
    {19, 4, 0, false}, {20, 4, 10, false}, {21, 4, 11, false}, {22, 4, 90, false}, {23, 4, 0, false},
    {24, 5, 0, false}, {25, 5, 1, false},  {26, 5, 2, true},   {69, 6, 0, false},  {79, 6, 1, false},
    {81, 6, 1, true},  {87, 6, 2, false},  {88, 6, 2, true},   {92, 6, 3, false},  {93, 6, 3, true},
    {98, 6, 4, false}, {99, 6, 4, true},
};

std::optional<std::wstring> LevelAnswer(int number, const TVersion& v, const TVersionRecord& record, bool r2Update1) {
    auto tenLevel = [&](TOsBuildLevel level) { return v.AtLeast(6, 4) && (IsOsLevel(level, record) || v.AtLeast(10, 1)); };
    auto level = BuildLevelSettings().find(number);
    if (level != BuildLevelSettings().end()) return Answer(tenLevel(level->second));
    const bool update1 = v.AtLeast(6, 3) && (r2Update1 || v.AtLeast(6, 4));
    switch (number) {
    case 95: return Answer(update1);
    case 97: return Answer(update1 && v.Server);
    case 114: return Answer(v.Server && v.AtLeast(6, 4) && IsOsLevel(TOsBuildLevel::TenSeven, record));
    case 121: return Answer(v.Server && v.AtLeast(6, 4) && IsOsLevel(TOsBuildLevel::ServerThirteen, record));
    default: return std::nullopt;
    }
}

// What GetFileVersionInfo finds for a name without a folder, as a dotted text.
std::wstring LibraryVersion(const wchar_t* name) {
    TFileVersion version;
    if (!ReadFileVersion(name, version)) return L"0.0.0.0";
    return IntToText(version.major) + L"." + IntToText(version.minor) + L"." + IntToText(version.release) + L"." +
           IntToText(version.build);
}

bool VersionAtLeast(const std::wstring& version, const std::wstring& minimum) {
    return !IsVersionGreater(minimum, version);
}

constexpr std::array<const wchar_t*, 16> kShellViewVersions = {
    L"6.0.2800.1106", L"6.0.2600.0",    L"5.5.4807.2300", L"5.5.4522.1800", L"5.5.4134.100",  L"5.0.3502.5400",
    L"5.0.3314.2100", L"5.0.2919.6307", L"5.0.2014.213",  L"4.72.3612.1707", L"4.72.3110.3",  L"4.72.2106.7",
    L"4.71.1712.5",   L"4.70.1300.0",   L"4.70.1215.0",   L"4.70.1155.0"};

const std::map<int, const wchar_t*> kIeVersions = {
    {72, L"7.0.5730.11"}, {78, L"8.0.6001.18702"}, {85, L"9.0.8112.16421"}, {86, L"9.10.8102.0"}, {94, L"9.11.9431.0"}};

const std::map<int, DWORD> kIisVersions = {{53, 60}, {54, 51}, {55, 50}, {56, 40}, {57, 30},
                                           {58, 20}, {73, 70}, {80, 75}, {89, 80}};

// MajorVersion x 10 + MinorVersion of the installed IIS; none without it.
std::optional<DWORD> IisVersion() {
    DWORD major = 0, minor = 0, error = 0;
    constexpr std::wstring_view key = L"SOFTWARE\\Microsoft\\INetStp";
    if (!RegistryReadDWord(HKEY_LOCAL_MACHINE, key, L"MajorVersion", major, error) ||
        !RegistryReadDWord(HKEY_LOCAL_MACHINE, key, L"MinorVersion", minor, error))
        return std::nullopt;
    return major * 10 + minor;
}

std::optional<std::wstring> SoftwareAnswer(int number) {
    if (number >= 37 && number <= 52)
        return Answer(VersionAtLeast(LibraryVersion(L"shdocvw.dll"), kShellViewVersions[number - 37]));
    if (auto ie = kIeVersions.find(number); ie != kIeVersions.end())
        return Answer(VersionAtLeast(GetIeVersion(), ie->second));
    if (auto iis = kIisVersions.find(number); iis != kIisVersions.end()) {
        std::optional<DWORD> version = IisVersion();
        return Answer(version && *version >= iis->second);
    }
    return std::nullopt;
}

// Values under HKLM read with the 64-bit view on 64-bit Windows; empty when
// absent or unreadable.
std::wstring MachineValue(std::wstring_view key, std::wstring_view name) {
    return ReadRegistryText(HKEY_LOCAL_MACHINE, key, name, Is64BitWindows(false) ? KEY_WOW64_64KEY : 0)
        .value_or(L"");
}

std::wstring GroupWord() {
    static constexpr std::pair<DWORD, const wchar_t*> kGroups[] = {{DOMAIN_ALIAS_RID_ADMINS, L"ADMIN"},
                                                                   {DOMAIN_ALIAS_RID_POWER_USERS, L"POWER"},
                                                                   {DOMAIN_ALIAS_RID_USERS, L"USER"},
                                                                   {DOMAIN_ALIAS_RID_GUESTS, L"GUEST"}};
    for (auto [rid, word] : kGroups)
        if (IsBuiltinGroupMember(rid)) return word;
    return L"ERROR";
}

// The first of the system's preferred UI languages; the system default
// when the list cannot be had.
LANGID PreferredUiLanguage() {
    ULONG count = 0, size = 0;
    if (!IsPreVistaWindows() && GetSystemPreferredUILanguages(MUI_LANGUAGE_ID, &count, nullptr, &size) && size) {
        std::vector<wchar_t> list(size);
        if (GetSystemPreferredUILanguages(MUI_LANGUAGE_ID, &count, list.data(), &size) && list[0])
            return static_cast<LANGID>(wcstoul(list.data(), nullptr, 16));
    }
    return GetSystemDefaultUILanguage();
}

std::optional<std::wstring> LanguageAnswer(int number) {
    switch (number) {
    case 33: return IntToText(GetSystemLanguage().langId);
    case 34: return GetSystemLanguage().name;
    case 104: return IntToText(GetSystemDefaultUILanguage());
    case 105: return LcidToLanguageName(GetSystemDefaultUILanguage());
    case 106: return IntToText(PreferredUiLanguage());
    case 107: return LcidToLanguageName(PreferredUiLanguage());
    case 108: return IntToText(GetUserDefaultUILanguage());
    case 109: return LcidToLanguageName(GetUserDefaultUILanguage());
    default: return std::nullopt;
    }
}

std::optional<std::wstring> UserAnswer(int number) {
    switch (number) {
    case 0: return Answer(IsAdministratorsMember());
    case 35: return GetRegisteredOwner().owner;
    case 36: return GetRegisteredOwner().organization;
    case 60: return GetUserOrDomainName(true);
    case 61: return GetLocalComputerName();
    case 62: return GetUserOrDomainName(false);
    case 63: return GroupWord();
    case 77: return Answer(IsProcessElevated());
    default: return std::nullopt;
    }
}

bool InVirtualMachine() { return IsRunningInVMware() != 0 || IsRunningInVirtualPC(); }

std::optional<std::wstring> MachineAnswer(int number, const std::wstring& targetDir) {
    SIZE screen = GetScreenSize();
    switch (number) {
    case 64: return IntToText(GetScreenDpi());
    case 65: return Answer(RunningMachine().isWow64 && !IsArm64Host(true));
    case 66: return Answer(GetSystemMetrics(SM_TABLETPC) != 0);
    case 67: return Answer(GetSystemMetrics(SM_MEDIACENTER) != 0);
    case 70: return Answer(IsRunningInVMware() != 0);
    case 71: return Answer(IsRunningInVirtualPC());
    case 74: return Answer(!InVirtualMachine() && LowerCase(GetBaseBoardName()).find(L"microsoft") == std::wstring::npos);
    case 75: return GetNativeArchitecture();
    case 82: return IntToText(screen.cx);
    case 83: return IntToText(screen.cy);
    case 84: return IntToText(GetMemoryStatusValue(1));
    case 90: {
        std::wstring board = LowerCase(GetBaseBoardName());
        return Answer(board.find(L"microsoft") != std::wstring::npos && board.find(L"surface") == std::wstring::npos &&
                      !IsRunningInVirtualPC());
    }
    case 91: {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return IntToText(info.dwNumberOfProcessors);
    }
    // The target folder's own volume: one mounted in a folder is not its drive's.
    case 96: return Answer(IsPathOnSolidStateDrive(IncludeTrailingBackslash(targetDir)));
    case 111: return Answer(IsArm64Host(false));
    case 117: return MachineValue(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"EditionID");
    case 118: return MachineValue(L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid");
    case 123: return Answer(IsArm64Host(true));
    default: return std::nullopt;
    }
}

std::optional<std::wstring> DisplayAnswer(int number) {
    if (number >= 1 && number <= 7) return MemorySettingAnswer(number, GetMemoryStatusValue(1));
    SIZE screen = GetScreenSize();
    if (number >= 8 && number <= 12) return ScreenSettingAnswer(number, screen.cx, screen.cy);
    if (number >= 13 && number <= 16) return Answer(GetDisplayBitsPerPixel() >= 8 * (number - 12));
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> VersionSettingAnswer(int number, const TVersionRecord& record, bool r2Update1) {
    const TVersion v{WindowsVersionOf(record), IsServerOs(record)};
    if (number == 17) return Answer(!v.Version.isNT);
    if (number == 18) return Answer(v.Version.isNT);
    if (number >= 27 && number <= 32) return Answer(v.Version.servicePack >= number - 26);
    if (number == 68) return Answer(v.Server);
    if (number == 76)
        return Answer(v.Server && (v.AtLeast(6, 1) || (v.Version.major == 6 && v.Version.servicePack >= 1)));
    for (const TVersionMinimum& m : kVersionMinimums)
        if (m.Number == number) return Answer(v.AtLeast(m.Major, m.Minor) && (!m.ServerOnly || v.Server));
    return LevelAnswer(number, v, record, r2Update1);
}

std::optional<std::wstring> MemorySettingAnswer(int number, long long totalMebibytes) {
    if (number < 1 || number > 7) return std::nullopt;
    return Answer(totalMebibytes >= (32LL << (number - 1)) - 2);
}

std::optional<std::wstring> ScreenSettingAnswer(int number, long long width, long long height) {
    static constexpr std::array<std::pair<long long, long long>, 5> kScreens = {
        {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}}};
    if (number < 8 || number > 12) return std::nullopt;
    auto [w, h] = kScreens[static_cast<size_t>(number - 8)];
    return Answer((width >= w && height >= h) || (width >= h && height >= w));
}

std::wstring SystemSettingAnswer(int number, const std::wstring& targetDir) {
    if (number < 0 || number >= kSystemSettingCount) return L"ERROR";
    // The IIS anonymous account is the IIS administration's answer, which the
    // command asks itself.
    if (number == 59) return {};
    if (auto answer = VersionSettingAnswer(number, ReadVersionRecord(), IsOsLevelR2Update1())) return *answer;
    for (auto ask : {&DisplayAnswer, &SoftwareAnswer, &LanguageAnswer, &UserAnswer})
        if (auto answer = ask(number)) return *answer;
    return MachineAnswer(number, targetDir).value_or(L"ERROR");
}

}  // namespace kf
