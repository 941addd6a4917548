// The IIS operations' calls of the wrapper libraries against a recording
// wrapper, and the older road's failures where no IIS is installed.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "services/IisAdmin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kf {
namespace {

std::vector<std::wstring> calls;  // "library export: arguments"
std::wstring loaded;              // the library and export of the last load

std::wstring Text(const wchar_t* text) { return text ? text : L"(null)"; }
std::wstring Join(std::initializer_list<std::wstring> parts) {
    std::wstring joined;
    for (const std::wstring& part : parts) joined += (joined.empty() ? L"" : L",") + part;
    return joined;
}
std::wstring N(long long n) { return std::to_wstring(n); }
void Record(std::initializer_list<std::wstring> parts) { calls.push_back(loaded + L": " + Join(parts)); }
void Answer(wchar_t* buffer, int capacity, const wchar_t* text) {
    Record({N(capacity)});
    wcscpy(buffer, text);
}

int WINAPI SiteList(wchar_t* buffer, int capacity) { return Answer(buffer, capacity, L"Default$NEWLINE$Shop"), 1; }
int WINAPI SiteIndex(const wchar_t* name, int* index) { return Record({Text(name)}), *index = 7, 1; }
BYTE WINAPI GetProperty(int index, const wchar_t* folder, const wchar_t* name, wchar_t* buffer, int capacity) {
    Record({N(index), Text(folder), Text(name)});
    wcscpy(buffer, L"value");
    return 1;
}
int WINAPI SetProperty(int index, const wchar_t* folder, const wchar_t* name, const wchar_t* value) {
    return Record({N(index), Text(folder), Text(name), Text(value)}), 1;
}
int WINAPI CreateSite(const wchar_t* name, const wchar_t* index, const wchar_t* ip, const wchar_t* host,
                      const wchar_t* port, const wchar_t* securePort, int timeOut, BYTE keepAlive, BYTE logging,
                      BYTE asp, BYTE executables, BYTE unlimited, BYTE extra, int maxConnections, int serverSize) {
    Record({Text(name), Text(index), Text(ip), Text(host), Text(port), Text(securePort), N(timeOut), N(keepAlive),
            N(logging), N(asp), N(executables), N(unlimited), N(extra), N(maxConnections), N(serverSize)});
    return 1;
}
int WINAPI CreateFolder(const wchar_t* folder, int site, const wchar_t* path, BYTE source, BYTE read, BYTE write,
                        BYTE browsing, BYTE logVisits, BYTE indexed, int isolation, int executeLevel,
                        BYTE defaultDocument, const wchar_t* documents, const wchar_t* footer, BYTE anonymous,
                        BYTE ntlm, BYTE basic, const wchar_t* mimeMaps, const wchar_t* pool, int libraryValue) {
    Record({Text(folder), N(site), Text(path), N(source), N(read), N(write), N(browsing), N(logVisits), N(indexed),
            N(isolation), N(executeLevel), N(defaultDocument), Text(documents), Text(footer), N(anonymous), N(ntlm),
            N(basic), Text(mimeMaps), Text(pool), N(libraryValue)});
    return 1;
}
int WINAPI DeleteFolder(int index, const wchar_t* folder) { return Record({N(index), Text(folder)}), 1; }
int WINAPI Control(int index, int action) { return Record({N(index), N(action)}), 1; }
int WINAPI DeleteSite(int index) { return Record({N(index)}), 0; }
int WINAPI AnonymousUser(wchar_t* buffer, int capacity) { return Answer(buffer, capacity, L"IUSR"), 1; }
int WINAPI SiteState(int index, int* state) { return Record({N(index)}), *state = 2, 1; }
int WINAPI FreeIndex(int* index) { return Record({}), *index = 3, 1; }

class TRecordingWrapper : public IIisWrapper {
public:
    std::vector<std::string> Missing;  // exports this wrapper lacks
    int Loaded = 0;

    FARPROC Load(bool extended, const char* name) override {
        static const std::pair<const char*, void*> kExports[] = {
            {"GetIISSiteListW", reinterpret_cast<void*>(SiteList)},
            {"GetIISSiteIndexW", reinterpret_cast<void*>(SiteIndex)},
            {"GetIISPropertyW", reinterpret_cast<void*>(GetProperty)},
            {"GetIISPropertyExW", reinterpret_cast<void*>(GetProperty)},
            {"SetIISPropertyW", reinterpret_cast<void*>(SetProperty)},
            {"SetIISPropertyExW", reinterpret_cast<void*>(SetProperty)},
            {"CreateIISSiteW", reinterpret_cast<void*>(CreateSite)},
            {"CreateIISSiteFolderW", reinterpret_cast<void*>(CreateFolder)},
            {"DeleteIISSiteFolderW", reinterpret_cast<void*>(DeleteFolder)},
            {"ControlIISSite", reinterpret_cast<void*>(Control)},
            {"DeleteIISSite", reinterpret_cast<void*>(DeleteSite)},
            {"GetIISAnonUserW", reinterpret_cast<void*>(AnonymousUser)},
            {"GetIISSiteState", reinterpret_cast<void*>(SiteState)},
            {"GetIISUniqueAccountID", reinterpret_cast<void*>(FreeIndex)},
        };
        for (const std::string& missing : Missing)
            if (missing == name) return nullptr;
        for (auto [exportName, function] : kExports) {
            if (std::string(exportName) != name) continue;
            loaded = (extended ? L"extended " : L"base ") + std::wstring(name, name + strlen(name));
            ++Loaded;
            return reinterpret_cast<FARPROC>(function);
        }
        return nullptr;
    }
    void Free() override { --Loaded; }
};

class IisAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        SetIisWrapper(&wrapper);
    }
    void TearDown() override { SetIisWrapper(nullptr); }
    TRecordingWrapper wrapper;
};

TEST_F(IisAdmin, EveryOperationsWrapperCall) {
    TWebSite site{L"Shop", L"x", L"10.0.0.1", L"shop.example", L"80", L"443", 120, true, true, false, true, false, true,
                  500, 2};
    TWebVirtualFolder folder{L"app", 3, L"C:\\web\\app", true, false, true, false, true, false, 2, 1, true,
                             L"index.htm", L"C:\\web\\footer.htm", true, false, true, L".kf=text/plain,.x", L"Pool",
                             4};
    std::wstring value;
    struct TCase {
        std::function<std::wstring()> Operation;
        std::wstring Call, Result;
    };
    const TCase cases[] = {
        {[] { return ListWebSites(); }, L"base GetIISSiteListW: 102400", L"Default$NEWLINE$Shop"},
        {[] { return N(FindWebSiteIndex(L"Shop")); }, L"base GetIISSiteIndexW: Shop", L"7"},
        {[&] { return N(ReadWebSiteProperty(2, true, L"", L"ServerComment", value, false)) + L" " + value; },
         L"base GetIISPropertyW: 2,,ServerComment", L"1 value"},
        {[&] { return N(ReadWebSiteProperty(2, false, L"app", L"Path", value, true)); },
         L"extended GetIISPropertyExW: 2,app,Path", L"1"},
        {[] { return N(WriteWebSiteProperty(2, false, L"app", L"Path", L"C:\\new", false)); },
         L"base SetIISPropertyW: 2,app,Path,C:\\new", L"1"},
        {[] { return N(WriteWebSiteProperty(2, true, L"", L"ServerComment", L"New", true)); },
         L"extended SetIISPropertyExW: 2,,ServerComment,New", L"1"},
        {[&] { return N(CreateWebSite(site)); },
         L"base CreateIISSiteW: Shop,x,10.0.0.1,shop.example,80,443,120,1,1,0,1,0,1,500,2", L"1"},
        {[&] { return N(CreateWebVirtualFolder(folder)); },
         L"base CreateIISSiteFolderW: app,3,C:\\web\\app,1,0,1,0,1,0,2,1,1,index.htm,C:\\web\\footer.htm,1,0,1,"
         L".kf=text/plain,.x,Pool,4",
         L"1"},
        {[] { return N(DeleteWebVirtualFolder(3, L"app")); }, L"base DeleteIISSiteFolderW: 3,app", L"1"},
        {[] { return N(ControlWebSite(3, 2)); }, L"base ControlIISSite: 3,2", L"1"},
        {[] { return N(DeleteWebSite(3)); }, L"base DeleteIISSite: 3", L"0"},
        {[] { return GetWebAnonymousUser(); }, L"base GetIISAnonUserW: 102400", L"IUSR"},
        {[] { return N(GetWebSiteState(3)); }, L"base GetIISSiteState: 3", L"2"},
        {[] { return N(FindFreeWebSiteIndex()); }, L"base GetIISUniqueAccountID: ", L"3"},
    };
    for (const TCase& c : cases) {
        calls.clear();
        EXPECT_EQ(c.Operation(), c.Result) << c.Call;
        EXPECT_EQ(calls, std::vector<std::wstring>{c.Call});
        EXPECT_EQ(wrapper.Loaded, 0) << "the library is freed after the call: " << c.Call;
    }
}

TEST_F(IisAdmin, AMissingExportGivesTheFailureValue) {
    wrapper.Missing = {"GetIISSiteListW", "GetIISSiteIndexW", "GetIISPropertyW", "CreateIISSiteW", "GetIISAnonUserW",
                       "GetIISSiteState", "GetIISUniqueAccountID", "ControlIISSite"};
    std::wstring value = L"kept";
    EXPECT_EQ(ListWebSites(), L"");
    EXPECT_EQ(FindWebSiteIndex(L"Shop"), 0);
    EXPECT_FALSE(ReadWebSiteProperty(1, true, L"", L"Name", value, false));
    EXPECT_FALSE(CreateWebSite(TWebSite{}));
    EXPECT_FALSE(ControlWebSite(1, 0));
    EXPECT_EQ(GetWebAnonymousUser(), L"");
    EXPECT_EQ(GetWebSiteState(1), -1);
    EXPECT_EQ(FindFreeWebSiteIndex(), -1);
    EXPECT_TRUE(calls.empty());
}

// Without IIS (as under Wine) the older road is taken, and its automation
// objects are missing: every operation gives its failure value.
// The libraries are loaded: they lie in the engine's own support folder,
// whatever the variable "SUPPORTDIR" (which a command line sets) says.
TEST(IisAdminWithoutIis, TheWrapperLibrariesLieInTheEnginesSupportFolder) {
    Engine().SupportDir = L"C:\\support\\zov1\\";
    SetScriptVariable(L"SUPPORTDIR", L"C:\\elsewhere", L"test");
    EXPECT_EQ(IisWrapperLibraryPath(false), L"C:\\support\\zov1\\ahadmin_wrapper.dll");
    EXPECT_EQ(IisWrapperLibraryPath(true), L"C:\\support\\zov1\\ahadmin_wrapper_ex.dll");
    Engine().SupportDir.clear();
    SetScriptVariable(L"SUPPORTDIR", L"", L"test");
}

TEST(IisAdminWithoutIis, FailureValues) {
    EXPECT_FALSE(IsIis7OrLater());
    EXPECT_FALSE(IsIisWrapperReady());
    SetIisServerName(L"localhost");
    std::wstring value;
    TWebSite shop;
    shop.Name = L"Shop", shop.IndexText = L"1";
    EXPECT_FALSE(CreateWebSite(shop));
    EXPECT_EQ(ListWebSites(), L"");
    EXPECT_EQ(FindWebSiteIndex(L"Shop"), 0);
    EXPECT_FALSE(ReadWebSiteProperty(1, true, L"", L"ServerComment", value, false));
    EXPECT_EQ(value, L"!ERROR!");
    EXPECT_FALSE(WriteWebSiteProperty(1, true, L"", L"ServerComment", L"x", false));
    TWebVirtualFolder app;
    app.Folder = L"app", app.SiteIndex = 1;
    EXPECT_FALSE(CreateWebVirtualFolder(app));
    EXPECT_FALSE(DeleteWebVirtualFolder(1, L"app"));
    EXPECT_FALSE(ControlWebSite(1, 3));
    EXPECT_FALSE(DeleteWebSite(1));
    EXPECT_EQ(GetWebAnonymousUser(), L"");
    EXPECT_EQ(GetWebSiteState(1), -1);
    EXPECT_EQ(FindFreeWebSiteIndex(), -1);
}

}  // namespace
}  // namespace kf
