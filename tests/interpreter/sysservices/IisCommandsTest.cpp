// The IIS commands from scripts: how "Create Virtual Folder" hands its
// parameters on (to a recording wrapper), and the failure results where
// no IIS is installed (as under Wine).
#include "services/IisAdmin.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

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

TEST(IisCommands, FailureResultsWithoutIis) {
    TScriptRunner runner;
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

}  // namespace
}  // namespace kf::test
