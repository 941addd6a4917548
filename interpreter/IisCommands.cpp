// The IIS commands: sites, virtual folders, their properties and the
// anonymous account, on the host that "IISHOST" names. The five commands
// that change sites write no result: whatever fails, and a parameter that
// is no number, is dropped, and the script goes on.
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ShellLaunch.h"
#include "engine/platform/Wow64.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "services/IisAdmin.h"

namespace kf {

namespace {

void PointAtIisHost() { SetIisServerName(GetScriptVariable(L"IISHOST")); }

long long NumberOnce(const TScriptRun& run, int n) { return TextToNumber(ParamPathOnce(run, n)); }
int IntOnce(const TScriptRun& run, int n) { return static_cast<int>(NumberOnce(run, n)); }
bool FlagOnce(const TScriptRun& run, int n) { return IsTrueText(ParamPathOnce(run, n)); }

// Runs Work and drops what it raises.
template <typename Work>
void Dropping(const TScriptRun& run, Work work) {
    try {
        PointAtIisHost();
        work();
    } catch (const EEngineError& failure) {
        TraceCommandNote(run, failure.Message());
    }
}

void CreateIisSite(TScriptRun& run) {
    Dropping(run, [&] {
        TWebSite site;
        site.Name = ExpandScriptPath(ParamLocalized(run, 1, 1));
        site.IndexText = ParamPathOnce(run, 2);
        site.IpAddress = ParamPathOnce(run, 3);
        site.HostHeader = ParamPathOnce(run, 4);
        site.Port = ParamPathOnce(run, 5);
        site.SecurePort = ParamPathOnce(run, 6);
        site.ConnectionTimeout = IntOnce(run, 7);
        site.AllowKeepAlive = FlagOnce(run, 8);
        site.EnableLogging = FlagOnce(run, 9);
        site.EnableAsp = FlagOnce(run, 10);
        site.AllowExecutables = FlagOnce(run, 11);
        site.UnlimitedConnections = FlagOnce(run, 12);
        site.ExtraFlag = FlagOnce(run, 13);
        site.MaxConnections = IntOnce(run, 14);
        site.ServerSize = IntOnce(run, 15);
        CreateWebSite(site);
    });
}

// The ASP.NET version code of parameter 10's right part.
int AspNetVersionCode(const std::wstring& selector) {
    if (selector == L"1") return 1;
    if (selector == L"2") return 2;
    if (selector == L"3") return 4;
    return 0;
}

// Registers ASP.NET for a new folder of an IIS older than 7.
void RegisterAspNet(const TScriptRun& run, int versionCode) {
    const wchar_t* version = versionCode == 1 ? L"v1.1.4322" : versionCode == 2 ? L"v2.0.50727" : L"v4.0.30319";
    std::wstring folder = ParamPathOnce(run, 1);
    std::wstring path = L"w3svc/" + ParamPathOnce(run, 18) + L"/" + (folder.empty() ? L"Root" : L"Root/" + folder);
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    bool use64 = Is64BitWindows(false) && GetSetupPlatform() != L"Win32";
    std::wstring toolFolder = IncludeTrailingBackslash(windows) + L"Microsoft.NET\\" +
                              (use64 ? L"Framework64\\" : L"Framework\\") + version + L"\\";
    ShellExecuteInFolderAndWait(toolFolder + L"aspnet_regiis.exe", L"-s \"" + path + L"\"", toolFolder, false, true);
}

void CreateVirtualFolder(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    const std::wstring name = ParamNamedLocalizedPath(run, 1, 1, L"name");
    Dropping(run, [&] {
        auto [isolation, pool] = SplitAtSeparator(ParamPathOnce(run, 9), L"|");
        auto [execute, selector] = SplitAtSeparator(ParamPathOnce(run, 10), L"|");
        TWebVirtualFolder f;
        f.Folder = name;
        f.SiteIndex = IntOnce(run, 18);
        f.Path = ParamPathOnce(run, 2);
        bool* flags[] = {&f.AccessSource, &f.AccessRead, &f.AccessWrite, &f.DirectoryBrowsing, &f.LogVisits,
                         &f.ContentIndexed};
        for (int i = 0; i < 6; ++i) *flags[i] = FlagOnce(run, 3 + i);
        f.Isolation = static_cast<int>(TextToNumber(isolation));
        f.ExecuteLevel = static_cast<int>(TextToNumber(execute));
        f.EnableDefaultDocument = FlagOnce(run, 11);
        f.DefaultDocuments = ExpandScriptPath(ParamLocalized(run, 12, 2));
        f.Footer = ExpandScriptPath(ParamLocalized(run, 13, 3));
        f.AuthAnonymous = FlagOnce(run, 14);
        f.AuthNtlm = FlagOnce(run, 15);
        f.AuthBasic = FlagOnce(run, 16);
        f.MimeMaps = ParamPathOnce(run, 17);
        f.AppPool = pool;
        f.LibraryValue = AspNetVersionCode(selector);
        if (CreateWebVirtualFolder(f) && f.LibraryValue != 0 && !IsIisWrapperReady())
            RegisterAspNet(run, f.LibraryValue);
    });
}

void DeleteIisSite(TScriptRun& run) {
    Dropping(run, [&] { DeleteWebSite(IntOnce(run, 1)); });
}

void DeleteVirtualFolder(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    const std::wstring folder = ParamNamedPathOnce(run, 2, L"folder");
    Dropping(run, [&] { DeleteWebVirtualFolder(IntOnce(run, 1), folder); });
}

// The action is read as written: a variable reference is no number.
void ControlIisSite(TScriptRun& run) {
    Dropping(run, [&] { ControlWebSite(IntOnce(run, 1), static_cast<int>(ParamNumber(run, 2))); });
}

// A site index with an optional "|" and a flag choosing the extended library.
std::pair<int, bool> SiteAndLibrary(const TScriptRun& run, int n) {
    auto [index, extended] = SplitAtSeparator(ParamText(run, n), L"|");
    return {static_cast<int>(TextToNumber(index)), IsTrueText(extended)};
}

// The Get commands write "ERROR" when the operation could not run.
template <typename Work>
void Answering(TScriptRun& run, int resultParameter, Work work) {
    std::wstring result = VariableName(Param(run, resultParameter));
    try {
        PointAtIisHost();
        SetCommandResult(run, result, work());
    } catch (const EEngineError& failure) {
        ReportCommandFailure(run, result, failure.Message());
    }
}

void GetIisSiteList(TScriptRun& run) {
    Answering(run, 1, [] { return ListWebSites(); });
}

void GetIisSiteIndex(TScriptRun& run) {
    Answering(run, 2, [&] { return IntToText(FindWebSiteIndex(ParamText(run, 1))); });
}

void GetIisProperty(TScriptRun& run) {
    Answering(run, 1, [&] {
        auto [index, extended] = SiteAndLibrary(run, 2);
        std::wstring folder = ParamPathOnce(run, 3), value;
        bool read = ReadWebSiteProperty(index, folder.empty(), folder, ParamText(run, 4), value, extended);
        return read ? value : std::wstring(L"ERROR");
    });
}

void SetIisProperty(TScriptRun& run) {
    const std::wstring folder = ParamNamedPathOnce(run, 2, L"folder");
    Dropping(run, [&] {
        auto [index, extended] = SiteAndLibrary(run, 1);
        WriteWebSiteProperty(index, folder.empty(), folder, ParamText(run, 3), ParamText(run, 4), extended);
    });
}

// An empty result parameter does nothing at all.
void IisAnonymousUser(TScriptRun& run) {
    if (Param(run, 1).empty()) return;
    Answering(run, 1, [] { return GetWebAnonymousUser(); });
}

constexpr TCommandEntry kIisCommands[] = {
    {L"Get IIS Site List", GetIisSiteList},
    {L"Get IIS Site Index", GetIisSiteIndex},
    {L"Get IIS Property", GetIisProperty},
    {L"Set IIS Property", SetIisProperty},
    {L"Create IIS Site", CreateIisSite},
    {L"Create Virtual Folder", CreateVirtualFolder},
    {L"Delete IIS Site", DeleteIisSite},
    {L"Delete Virtual Folder", DeleteVirtualFolder},
    {L"Control IIS Site", ControlIisSite},
    {L"IIS Anonymous User", IisAnonymousUser},
};

}  // namespace

std::span<const TCommandEntry> IisCommands() { return kIisCommands; }

}  // namespace kf
