// The IIS commands from scripts: how "Create Virtual Folder" hands its
// parameters on (to a recording wrapper), and the failure results where
// no IIS is installed (as under Wine), on the older road and through the
// wrapper libraries the setup carries.
#include "services/IisAdmin.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf::test {
namespace {

std::vector<std::wstring> folderCalls;

std::wstring T(const wchar_t* text) { return text; }
std::wstring N(long long n) { return std::to_wstring(n); }

int WINAPI RecordFolder(const wchar_t* folder, int site, const wchar_t* path, BYTE source, BYTE read, BYTE write,
                        BYTE browsing, BYTE logVisits, BYTE indexed, int isolation, int executeLevel,
                        BYTE defaultDocument, const wchar_t* documents, const wchar_t* footer, BYTE anonymous,
                        BYTE ntlm, BYTE basic, const wchar_t* mimeMaps, const wchar_t* pool, int libraryValue) {
    std::wstring call;
    for (const std::wstring& part :
         {T(folder), N(site), T(path), N(source), N(read), N(write), N(browsing), N(logVisits), N(indexed),
          N(isolation), N(executeLevel), N(defaultDocument), T(documents), T(footer), N(anonymous), N(ntlm), N(basic),
          T(mimeMaps), T(pool), N(libraryValue)})
        call += part + L";";
    folderCalls.push_back(call);
    return 1;
}

class TFolderWrapper : public IIisWrapper {
public:
    FARPROC Load(bool, const char* name) override {
        return std::string(name) == "CreateIISSiteFolderW" ? reinterpret_cast<FARPROC>(RecordFolder) : nullptr;
    }
    void Free() override {}
};

TEST(IisCommands, CreateVirtualFolderHandsItsParametersOnInOrder) {
    TFolderWrapper wrapper;
    SetIisWrapper(&wrapper);
    folderCalls.clear();
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"SITE", L"4"}},
        {L"Create Virtual Folder",
         {L"shop", L"C:\\web\\shop", L"TRUE", L"FALSE", L"TRUE", L"FALSE", L"TRUE", L"FALSE", L"2|ShopPool",
          L"1|3", L"TRUE", L"index.htm", L"footer.htm", L"FALSE", L"TRUE", L"FALSE", L".kf=text/plain", L"$SITE$"}},
        {L"Create Virtual Folder",
         {L"", L"C:\\web", L"", L"", L"", L"", L"", L"", L"0", L"0", L"", L"", L"", L"", L"", L"", L"", L"4"}},
    });
    SetIisWrapper(nullptr);
    EXPECT_EQ(folderCalls,
              (std::vector<std::wstring>{
                  L"shop;4;C:\\web\\shop;1;0;1;0;1;0;2;1;1;index.htm;footer.htm;0;1;0;.kf=text/plain;ShopPool;4;",
                  L";4;C:\\web;0;0;0;0;0;0;0;0;0;;;0;0;0;;;0;"}));
}

void ExpectFailureResults(TScriptRunner& runner) {
    TScriptRunResult result = runner.RunLines({
        {L"Create IIS Site", {L"Shop", L"next", L"", L"", L"80", L"", L"120", L"TRUE", L"TRUE", L"FALSE",
                              L"FALSE", L"FALSE", L"FALSE", L"10", L"1"}},
        {L"Create IIS Site", {L"Shop", L"1", L"", L"", L"80", L"", L"two minutes"}},
        {L"Create Virtual Folder", {L"shop", L"C:\\web", L"", L"", L"", L"", L"", L"", L"0", L"0|2", L"", L"",
                                    L"", L"", L"", L"", L"", L"1"}},
        {L"Delete IIS Site", {L"99"}},
        {L"Delete Virtual Folder", {L"1", L"shop"}},
        {L"Set Variable", {L"ACTION", L"1"}},
        {L"Control IIS Site", {L"1", L"$ACTION$"}},
        {L"Set IIS Property", {L"1|TRUE", L"", L"ServerComment", L"New"}},
        {L"Get IIS Site List", {L"$SITES$"}},
        {L"Get IIS Site Index", {L"Shop", L"INDEX"}},
        {L"Get IIS Property", {L"VALUE", L"1", L"", L"ServerComment"}},
        {L"IIS Anonymous User", {L"ANONYMOUS"}},
        {L"Get System Settings", {L"SETTING", L"59"}},
        {L"Set Variable", {L"AFTER", L"ran"}},
    });
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(TScriptRunner::Var(L"SITES"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"INDEX"), L"0");
    EXPECT_EQ(TScriptRunner::Var(L"VALUE"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"ANONYMOUS"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"SETTING"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
}

TEST(IisCommands, FailureResultsWithoutIis) {
    TScriptRunner runner;
    ExpectFailureResults(runner);
}

// With IIS 7 registered, the libraries the setup carries are written into
// the support folder and called: they find no administration manager.
TEST(IisCommands, TheCarriedLibrariesGiveTheFailureResultsWithoutTheAdministrationManager) {
    // In the registry view the setup reads IIS's version from; removed
    // whichever way the test ends.
    struct TRemoveInetStp {
        ~TRemoveInetStp() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\INetStp"); }
    } removeInetStp;
    HKEY inetStp = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\INetStp", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &inetStp, nullptr),
              ERROR_SUCCESS);
    for (auto [name, value] : {std::pair{L"MajorVersion", DWORD(10)}, std::pair{L"MinorVersion", DWORD(0)}})
        RegSetValueExW(inetStp, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(inetStp);
    HMODULE setup = LoadLibraryExW(KF_SETUP_STUB, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(setup, nullptr) << GetLastError();
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"IIS", L"7"}}});  // the run names its support folder
    EXPECT_TRUE(IsIisWrapperReady(setup));
    FreeLibrary(setup);
    const std::pair<const wchar_t*, std::vector<const char*>> kLibraries[] = {
        {L"ahadmin_wrapper.dll",
         {"GetIISSiteListW", "GetIISSiteIndexW", "GetIISPropertyW", "SetIISPropertyW", "CreateIISSiteW",
          "CreateIISSiteFolderW", "DeleteIISSiteFolderW", "ControlIISSite", "DeleteIISSite", "GetIISAnonUserW",
          "GetIISSiteState", "GetIISUniqueAccountID"}},
        {L"ahadmin_wrapper_ex.dll", {"GetIISPropertyExW", "SetIISPropertyExW"}},
    };
    for (const auto& [name, exports] : kLibraries) {
        HMODULE library = LoadLibraryExW((runner.SupportDir + name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        ASSERT_NE(library, nullptr) << name << " " << GetLastError();
        for (const char* exportName : exports) EXPECT_NE(GetProcAddress(library, exportName), nullptr) << exportName;
        FreeLibrary(library);
    }
    ExpectFailureResults(runner);
    std::wstring value;
    EXPECT_FALSE(ReadWebSiteProperty(1, false, L"shop", L"system.webServer/directoryBrowse@enabled", value, true));
    EXPECT_EQ(value, L"!ERROR!");
    EXPECT_FALSE(WriteWebSiteProperty(1, false, L"shop", L"system.webServer/directoryBrowse@enabled", L"true", true));
}

}  // namespace
}  // namespace kf::test
