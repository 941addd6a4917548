#pragma once
// IIS sites and virtual folders. On IIS 7 and later the work goes through
// two wrapper libraries that the setup carries and writes into its support
// folder (which only the setup's user may write), loaded by their full path
// with the system folder as their only search path; on older IIS through
// the metabase's automation objects. No operation raises except the
// writing of the wrapper libraries; failures are the values stated.
#include <windows.h>

#include <string>

namespace kf {

// The computer whose metabase the older road addresses ("IISHOST").
void SetIisServerName(const std::wstring& name);

// The two wrapper libraries' exports, replaced in tests.
class IIisWrapper {
public:
    virtual ~IIisWrapper() = default;
    // The export of the base or extended library, loaded for one call;
    // null when the library or the export is missing.
    virtual FARPROC Load(bool extended, const char* exportName) = 0;
    // Frees what the last Load loaded.
    virtual void Free() = 0;
};
// Null: the libraries in the support folder.
void SetIisWrapper(IIisWrapper* wrapper);

// IIS 7.0 or later is installed and both libraries are in the support
// folder: they are written there from the setup's resources "DLL" and
// "DLLEX" once per run (EEngineError when that fails) and deleted at the
// process's end. Module holds the resources (null: the setup executable).
// With a test wrapper set the answer is always true.
bool IsIisWrapperReady(HMODULE module = nullptr);
// Where the wrapper library (base or extended) is written and loaded from.
std::wstring IisWrapperLibraryPath(bool extended);
// The same answer without writing anything: whether IIS 7.0 or later is
// installed.
bool IsIis7OrLater();

struct TWebSite {
    std::wstring Name, IndexText, IpAddress, HostHeader, Port, SecurePort;
    int ConnectionTimeout = 0;
    bool AllowKeepAlive = false, EnableLogging = false, EnableAsp = false, AllowExecutables = false,
         UnlimitedConnections = false, ExtraFlag = false;
    int MaxConnections = 0, ServerSize = 0;
};

struct TWebVirtualFolder {
    std::wstring Folder;
    int SiteIndex = 0;
    std::wstring Path;
    bool AccessSource = false, AccessRead = false, AccessWrite = false, DirectoryBrowsing = false, LogVisits = false,
         ContentIndexed = false;
    int Isolation = 0, ExecuteLevel = 0;
    bool EnableDefaultDocument = false;
    std::wstring DefaultDocuments, Footer;
    bool AuthAnonymous = false, AuthNtlm = false, AuthBasic = false;
    std::wstring MimeMaps, AppPool;
    int LibraryValue = 0;
};

// Results: true for success unless stated.
bool CreateWebSite(const TWebSite& site);
// The sites' names joined by "$NEWLINE$"; empty when there are none.
std::wstring ListWebSites();
// The index of the first site named Name; 0 when none.
int FindWebSiteIndex(const std::wstring& name);
bool ReadWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                         std::wstring& value, bool useExtended);
bool WriteWebSiteProperty(int index, bool siteLevel, const std::wstring& folder, const std::wstring& property,
                          const std::wstring& value, bool useExtended);
bool CreateWebVirtualFolder(const TWebVirtualFolder& folder);
bool DeleteWebVirtualFolder(int index, const std::wstring& folder);
// Action 0 start, 1 stop, 2 pause, 3 continue.
bool ControlWebSite(int index, int action);
bool DeleteWebSite(int index);
// The account IIS uses for anonymous access; empty on failure.
std::wstring GetWebAnonymousUser();
// The site's state number; -1 on failure.
int GetWebSiteState(int index);
// The lowest unused site index from 1; -1 on failure.
int FindFreeWebSiteIndex();

}  // namespace kf
