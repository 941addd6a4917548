// The base IIS wrapper library that the setup carries (resource "DLL") and
// writes into its support folder: sites and virtual folders of IIS 7 and
// later through the server's administration manager. Each export answers
// 1 for success and 0 for failure unless its comment says otherwise; out
// values and texts hold their failure value when it fails. Texts go into
// the caller's buffer of Capacity characters.
#include "services/helpers/AppHost.h"

#include "engine/core/Text.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kf;
using namespace kf::apphost;

namespace {

constexpr wchar_t kNewLine[] = L"$NEWLINE$";
// The metabase's site states, as the setup's scripts compare them.
constexpr int kStarting = 1, kStarted = 2, kStopping = 3, kStopped = 4;

std::wstring TextOf(const wchar_t* text) { return text ? text : L""; }

// The trimmed, non-empty items of a comma-separated list.
std::vector<std::wstring> Items(std::wstring list) {
    std::vector<std::wstring> items;
    while (!list.empty()) {
        auto [item, rest] = SplitAtSeparator(list, L",");
        if (std::wstring trimmed = Trim(item); !trimmed.empty()) items.push_back(trimmed);
        list = rest;
    }
    return items;
}

int FreeSiteIndex(const TAdminManager& admin) {
    int id = 1;
    while (!admin.SiteById(id).Empty()) ++id;
    return id;
}

TDispatch SiteOrRaise(const TAdminManager& admin, int id) {
    TDispatch site = admin.SiteById(id);
    if (site.Empty()) throw EEngineError(L"There is no site " + IntToText(id) + L".");
    return site;
}

// The site (Folder empty) or its virtual folder; empty when there is none.
TDispatch PropertyTarget(const TAdminManager& admin, int32_t siteId, const std::wstring& folder) {
    TDispatch site = SiteOrRaise(admin, siteId);
    if (folder.empty()) return site;
    std::wstring relative;
    TDispatch application = HoldingApplication(site, folder, relative);
    return application.Empty() ? TDispatch() : Find(CollectionOf(application), L"path", relative);
}

// Replaces the site's bindings of Protocol by one of Address:Port:Host.
void Bind(const TDispatch& site, const wchar_t* protocol, const std::wstring& address, const std::wstring& port,
          const std::wstring& host) {
    TDispatch bindings = CollectionOf(Child(site, L"bindings"));
    for (int i = Count(bindings) - 1; i >= 0; --i)
        if (SameText(Text(Item(bindings, i), L"protocol"), protocol)) DeleteElement(bindings, i);
    TDispatch binding = NewElement(bindings, L"binding");
    Set(binding, L"protocol", std::wstring(protocol));
    Set(binding, L"bindingInformation", (address.empty() ? L"*" : address) + L":" + port + L":" + host);
    AddElement(bindings, binding);
}

std::wstring TimeSpan(int seconds) {
    wchar_t text[32];
    swprintf(text, 32, L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// ASP as a listed extension, and unlisted CGI programs (the older road's
// "*.exe" extension), allowed for the whole server.
void AllowExtensions(const TAdminManager& admin, bool asp, bool executables) {
    TDispatch restrictions = admin.Section(L"system.webServer/security/isapiCgiRestriction");
    if (executables) Set(restrictions, L"notListedCgisAllowed", true);
    if (!asp) return;
    TDispatch list = CollectionOf(restrictions);
    for (int i = 0, count = Count(list); i < count; ++i) {
        TDispatch entry = Item(list, i);
        if (Text(entry, L"path").find(L"asp.dll") != std::wstring::npos) Set(entry, L"allowed", true);
    }
}

struct TSiteRequest {
    std::wstring Name, IndexText, Address, Host, Port, SecurePort;
    int ConnectionTimeout;
    bool KeepAlive, Logging, Asp, Executables, Unlimited, AutoStart;
    int MaxConnections;
};

int32_t CreateSite(const TSiteRequest& r) {
    TAdminManager admin;
    long long number = 0;
    int id = TryTextToInt(r.IndexText, number) && number > 0 ? static_cast<int>(number) : FreeSiteIndex(admin);
    TDispatch sites = admin.Sites(), site = admin.SiteById(id);
    bool created = site.Empty();
    if (created) {
        site = NewElement(sites, L"site");
        SetNumber(site, L"id", id);
    }
    Set(site, L"name", r.Name);
    if (!r.Port.empty()) Bind(site, L"http", r.Address, r.Port, r.Host);
    if (!r.SecurePort.empty()) Bind(site, L"https", r.Address, r.SecurePort, r.Host);
    TDispatch limits = Child(site, L"limits");
    Set(limits, L"connectionTimeout", TimeSpan(r.ConnectionTimeout));
    SetNumber(limits, L"maxConnections", r.Unlimited ? 4294967295LL : r.MaxConnections);
    Set(Child(site, L"logFile"), L"enabled", r.Logging);
    Set(site, L"serverAutoStart", r.AutoStart);
    if (created) AddElement(sites, site);
    Set(admin.Section(L"system.webServer/httpProtocol", admin.LocationPath(id, L"")), L"allowKeepAlive", r.KeepAlive);
    AllowExtensions(admin, r.Asp, r.Executables);
    admin.Commit();
    return 1;
}

struct TFolderRequest {
    std::wstring Folder;
    int SiteId;
    std::wstring Path;
    bool Source, Read, Write, Browsing, LogVisits;
    int Isolation, ExecuteLevel;
    bool DefaultDocument;
    std::wstring Documents;
    bool Anonymous, Ntlm, Basic;
    std::wstring MimeMaps, Pool;
};

// The application of Path in Site, made when there is none.
TDispatch Application(const TDispatch& site, const std::wstring& path) {
    TDispatch applications = CollectionOf(site), application = Find(applications, L"path", path);
    if (!application.Empty()) return application;
    application = NewElement(applications, L"application");
    Set(application, L"path", path);
    AddElement(applications, application);
    return application;
}

void SetVirtualFolder(const TDispatch& application, const std::wstring& path, const std::wstring& physicalPath) {
    TDispatch folders = CollectionOf(application), folder = Find(folders, L"path", path);
    bool created = folder.Empty();
    if (created) {
        folder = NewElement(folders, L"virtualDirectory");
        Set(folder, L"path", path);
    }
    Set(folder, L"physicalPath", physicalPath);
    if (created) AddElement(folders, folder);
}

void EnsurePool(const TAdminManager& admin, const std::wstring& name) {
    TDispatch pools = CollectionOf(admin.Section(L"system.applicationHost/applicationPools"));
    if (!Find(pools, L"name", name).Empty()) return;
    TDispatch pool = NewElement(pools, L"add");
    Set(pool, L"name", name);
    AddElement(pools, pool);
}

// The handlers' access policy flags.
int AccessPolicy(const TFolderRequest& r) {
    constexpr int kRead = 1, kWrite = 2, kExecute = 4, kSource = 16, kScript = 512;
    return (r.Read ? kRead : 0) | (r.Write ? kWrite : 0) | (r.Source ? kSource : 0) |
           (r.ExecuteLevel > 0 ? kScript : 0) | (r.ExecuteLevel > 1 ? kExecute : 0);
}

void SetDocuments(const TDispatch& section, const std::wstring& documents) {
    TDispatch files = CollectionOf(Child(section, L"files"));
    for (const std::wstring& document : Items(documents)) {
        if (!Find(files, L"value", document).Empty()) continue;
        TDispatch file = NewElement(files, L"add");
        Set(file, L"value", document);
        AddElement(files, file);
    }
}

// Entries "extension=type"; an extension alone is served as plain bytes.
void SetMimeMaps(const TDispatch& section, const std::wstring& maps) {
    TDispatch types = CollectionOf(section);
    for (const std::wstring& entry : Items(maps)) {
        auto [extension, type] = SplitAtSeparator(entry, L"=");
        extension = Trim(extension);
        type = Trim(type);
        if (extension.empty()) continue;
        TDispatch map = Find(types, L"fileExtension", extension);
        bool created = map.Empty();
        if (created) {
            map = NewElement(types, L"mimeMap");
            Set(map, L"fileExtension", extension);
        }
        Set(map, L"mimeType", type.empty() ? std::wstring(L"application/octet-stream") : type);
        if (created) AddElement(types, map);
    }
}

void SetFolderSections(const TAdminManager& admin, const TFolderRequest& r) {
    std::wstring at = admin.LocationPath(r.SiteId, r.Folder);
    SetNumber(admin.Section(L"system.webServer/handlers", at), L"accessPolicy", AccessPolicy(r));
    Set(admin.Section(L"system.webServer/directoryBrowse", at), L"enabled", r.Browsing);
    Set(admin.Section(L"system.webServer/httpLogging", at), L"dontLog", !r.LogVisits);
    TDispatch documents = admin.Section(L"system.webServer/defaultDocument", at);
    Set(documents, L"enabled", r.DefaultDocument);
    SetDocuments(documents, r.Documents);
    const std::pair<const wchar_t*, bool> kAuthentication[] = {
        {L"anonymousAuthentication", r.Anonymous},
        {L"windowsAuthentication", r.Ntlm},
        {L"basicAuthentication", r.Basic},
    };
    for (auto [name, enabled] : kAuthentication)
        Set(admin.Section(std::wstring(L"system.webServer/security/authentication/") + name, at), L"enabled", enabled);
    if (!r.MimeMaps.empty()) SetMimeMaps(admin.Section(L"system.webServer/staticContent", at), r.MimeMaps);
}

// The root folder and an isolated folder are applications of their own,
// another folder a virtual folder of the application that holds it.
int32_t CreateFolder(const TFolderRequest& r) {
    TAdminManager admin;
    TDispatch site = SiteOrRaise(admin, r.SiteId);
    std::wstring path = UrlPath(r.Folder), relative;
    bool ownApplication = path == L"/" || r.Isolation != 0;
    TDispatch application = ownApplication ? Application(site, path) : HoldingApplication(site, path, relative);
    if (application.Empty()) application = Application(site, L"/"), relative = path;
    SetVirtualFolder(application, ownApplication ? L"/" : relative, r.Path);
    if (!r.Pool.empty()) {
        EnsurePool(admin, r.Pool);
        Set(application, L"applicationPool", r.Pool);
    }
    SetFolderSections(admin, r);
    admin.Commit();
    return 1;
}

int32_t DeleteFolder(int32_t siteId, const std::wstring& folder) {
    TAdminManager admin;
    TDispatch site = SiteOrRaise(admin, siteId);
    std::wstring path = UrlPath(folder), relative;
    TDispatch applications = CollectionOf(site);
    if (int index = IndexOf(applications, L"path", path); index >= 0 && path != L"/") {
        DeleteElement(applications, index);
    } else {
        TDispatch application = HoldingApplication(site, path, relative);
        if (application.Empty() || relative == L"/") return 0;
        TDispatch folders = CollectionOf(application);
        int at = IndexOf(folders, L"path", relative);
        if (at < 0) return 0;
        DeleteElement(folders, at);
    }
    admin.Commit();
    return 1;
}

void RunMethod(const TDispatch& site, const wchar_t* name) {
    TArg method{std::wstring(name)};
    site.Object(L"Methods").Object(L"Item", {&method}).Object(L"CreateInstance").Call(L"Execute", {});
}

// IIS 7 sites have no pause: pausing fails, continuing starts.
int32_t Control(int32_t siteId, int32_t action) {
    TAdminManager admin;
    TDispatch site = SiteOrRaise(admin, siteId);
    switch (action) {
        case 0:
        case 3: RunMethod(site, L"Start"); return 1;
        case 1: RunMethod(site, L"Stop"); return 1;
        default: return 0;
    }
}

// The server's states (0 starting .. 3 stopped) as the metabase's numbers.
int SiteState(int32_t siteId) {
    TAdminManager admin;
    const int kStates[] = {kStarting, kStarted, kStopping, kStopped};
    int state = Number(SiteOrRaise(admin, siteId), L"state");
    return state >= 0 && state < 4 ? kStates[state] : -1;
}

}  // namespace

extern "C" __declspec(dllexport) int32_t WINAPI GetIISSiteListW(wchar_t* buffer, int32_t capacity) {
    CopyOut(L"", buffer, capacity);
    return Guarded(0, [&] {
        TAdminManager admin;
        TDispatch sites = admin.Sites();
        std::wstring names;
        for (int i = 0, count = Count(sites); i < count; ++i)
            names += (i ? kNewLine : L"") + Text(Item(sites, i), L"name");
        CopyOut(names, buffer, capacity);
        return 1;
    });
}

// Index: the site's id, 0 when no site has the name.
extern "C" __declspec(dllexport) int32_t WINAPI GetIISSiteIndexW(const wchar_t* name, int32_t* index) {
    *index = 0;
    return Guarded(0, [&] {
        TAdminManager admin;
        TDispatch site = Find(admin.Sites(), L"name", TextOf(name));
        if (site.Empty()) return 0;
        *index = Number(site, L"id");
        return 1;
    });
}

// An attribute of the site (Folder empty) or of one of its virtual
// folders; "!ERROR!" when it cannot be read.
extern "C" __declspec(dllexport) BYTE WINAPI GetIISPropertyW(int32_t siteId, const wchar_t* folder,
                                                               const wchar_t* name, wchar_t* buffer,
                                                               int32_t capacity) {
    CopyOut(L"!ERROR!", buffer, capacity);
    return Guarded<BYTE>(0, [&]() -> BYTE {
        TAdminManager admin;
        TDispatch target = PropertyTarget(admin, siteId, TextOf(folder));
        if (target.Empty()) return 0;
        CopyOut(Text(target, TextOf(name).c_str()), buffer, capacity);
        return 1;
    });
}

extern "C" __declspec(dllexport) int32_t WINAPI SetIISPropertyW(int32_t siteId, const wchar_t* folder,
                                                                  const wchar_t* name, const wchar_t* value) {
    return Guarded(0, [&] {
        TAdminManager admin;
        TDispatch target = PropertyTarget(admin, siteId, TextOf(folder));
        if (target.Empty()) return 0;
        Set(target, TextOf(name).c_str(), TextOf(value));
        admin.Commit();
        return 1;
    });
}

// ExtraFlag starts the site with the server. The server size has no
// counterpart in IIS 7 and is not used.
extern "C" __declspec(dllexport) int32_t WINAPI CreateIISSiteW(
    const wchar_t* name, const wchar_t* indexText, const wchar_t* address, const wchar_t* host, const wchar_t* port,
    const wchar_t* securePort, int32_t connectionTimeout, BYTE keepAlive, BYTE logging, BYTE asp, BYTE executables,
    BYTE unlimited, BYTE extraFlag, int32_t maxConnections, int32_t /*serverSize*/) {
    TSiteRequest request{TextOf(name), TextOf(indexText), TextOf(address), TextOf(host), TextOf(port),
                         TextOf(securePort), connectionTimeout, keepAlive != 0, logging != 0, asp != 0,
                         executables != 0, unlimited != 0, extraFlag != 0, maxConnections};
    return Guarded(0, [&] { return CreateSite(request); });
}

// Content indexing and document footers have no counterpart in IIS 7; they
// and LibraryValue are not used.
extern "C" __declspec(dllexport) int32_t WINAPI CreateIISSiteFolderW(
    const wchar_t* folder, int32_t siteId, const wchar_t* path, BYTE source, BYTE read, BYTE write, BYTE browsing,
    BYTE logVisits, BYTE /*indexed*/, int32_t isolation, int32_t executeLevel, BYTE defaultDocument,
    const wchar_t* documents, const wchar_t* /*footer*/, BYTE anonymous, BYTE ntlm, BYTE basic,
    const wchar_t* mimeMaps, const wchar_t* pool, int32_t /*libraryValue*/) {
    TFolderRequest request{TextOf(folder), siteId,        TextOf(path),         source != 0,    read != 0,
                           write != 0,     browsing != 0, logVisits != 0,       isolation,      executeLevel,
                           defaultDocument != 0,          TextOf(documents),    anonymous != 0, ntlm != 0,
                           basic != 0,     TextOf(mimeMaps), TextOf(pool)};
    return Guarded(0, [&] { return CreateFolder(request); });
}

extern "C" __declspec(dllexport) int32_t WINAPI DeleteIISSiteFolderW(int32_t siteId, const wchar_t* folder) {
    return Guarded(0, [&] { return DeleteFolder(siteId, TextOf(folder)); });
}

// Action 0 start, 1 stop, 2 pause, 3 continue.
extern "C" __declspec(dllexport) int32_t WINAPI ControlIISSite(int32_t siteId, int32_t action) {
    return Guarded(0, [&] { return Control(siteId, action); });
}

extern "C" __declspec(dllexport) int32_t WINAPI DeleteIISSite(int32_t siteId) {
    return Guarded(0, [&] {
        TAdminManager admin;
        TDispatch sites = admin.Sites();
        int index = IndexOf(sites, L"id", IntToText(siteId));
        if (index < 0) return 0;
        DeleteElement(sites, index);
        admin.Commit();
        return 1;
    });
}

// The server-wide anonymous account; empty when it cannot be read.
extern "C" __declspec(dllexport) int32_t WINAPI GetIISAnonUserW(wchar_t* buffer, int32_t capacity) {
    CopyOut(L"", buffer, capacity);
    return Guarded(0, [&] {
        TAdminManager admin;
        CopyOut(Text(admin.Section(L"system.webServer/security/authentication/anonymousAuthentication"),
                     L"userName"),
                buffer, capacity);
        return 1;
    });
}

// State: the metabase's state number, -1 when it cannot be read.
extern "C" __declspec(dllexport) int32_t WINAPI GetIISSiteState(int32_t siteId, int32_t* state) {
    *state = Guarded(-1, [&] { return SiteState(siteId); });
    return *state != -1;
}

// Index: the lowest site id from 1 that is free, -1 on failure.
extern "C" __declspec(dllexport) int32_t WINAPI GetIISUniqueAccountID(int32_t* index) {
    *index = Guarded(-1, [] {
        TAdminManager admin;
        return FreeSiteIndex(admin);
    });
    return *index != -1;
}
