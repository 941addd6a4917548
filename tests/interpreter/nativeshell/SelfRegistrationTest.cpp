// Self-registration of installed files: the test COM server leaves its mark
// in the user's registry when it registers and removes it when it
// unregisters, on a rollback and on the uninstall.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Registration.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/RestartFiles.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/RecordedWhenMade.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace kf::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kMarkKey[] = L"Software\\KfRegServer";
constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

bool IsRegistered() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMarkKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Removes the user's run-once value whose data is Command; false when there is none.
bool TakeRunOnceCommand(const std::wstring& command) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    bool found = false;
    wchar_t name[256], data[1024];
    for (DWORD index = 0; !found; ++index) {
        DWORD nameSize = 256, dataSize = sizeof data - sizeof(wchar_t), type = 0;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
            ERROR_SUCCESS)
            break;
        data[dataSize / sizeof(wchar_t)] = L'\0';
        found = type == REG_SZ && command == data;
        if (found) RegDeleteValueW(key, name);
    }
    RegCloseKey(key);
    return found;
}

class SelfRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kMarkKey);
        data = dir / L"data\\";
        target = dir / L"app\\";
        logBase = dir / L"logs\\P";
        const fs::path fixtures = fs::path(KF_ENGINE_FIXTURES) / L"registration";
        fs::create_directories(fs::path(data) / L"reg");
        for (const wchar_t* name : {L"kfregserver.dll", L"kfreghelper.dll"})
            fs::copy_file(fixtures / name, fs::path(data) / L"reg" / name);
        payload = [](CompiledScriptValues& values) {
            values.ProductCode = L"{SELF-REGISTRATION}";
            values.RevisionCode = L"{SELF-REGISTRATION-REVISION}";
            for (const wchar_t* line : {L"H1", L"NEWHEADER", L"reg\\kfreghelper.dll", L"", L"H2", L"NEWHEADER",
                                        L"reg\\kfregserver.dll", L""})
                values.PayloadHeaders.Add(line);
        };
        runner.ScriptValues = payload;
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
        RegDeleteTreeW(HKEY_CURRENT_USER, kMarkKey);
    }

    std::vector<TLine> ReplacingAServerInUse(const std::wstring& server);

    std::vector<TLine> Start(bool queued, const std::wstring& errorMode) const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", queued ? L"TRUE" : L"FALSE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errorMode}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Set Variable", {L"TARGETDIR", target}}};
    }
    // The header's files into Folder, self-registering when asked.
    static TLine InstallFiles(const std::wstring& folder, const std::wstring& selfRegister) {
        return {L"Install Files", {L"C:\\src\\*.*", L"", folder, L"FALSE", L"FALSE", L"FALSE", L"FALSE", L"",
                                   selfRegister, L"FALSE", L"FALSE", L"FALSE"}};
    }
    // The helper library, then the server, each registering itself as told.
    void AddServer(std::vector<TLine>& lines, const std::wstring& folder, const std::wstring& helperRegisters,
                   const std::wstring& serverRegisters) {
        // Headers are listed by the 0-based index of their line.
        const size_t first = lines.size();
        auto values = runner.ScriptValues;
        runner.ScriptValues = [=](CompiledScriptValues& script) {
            values(script);
            for (const std::wstring& item : {std::wstring(L"H1"), std::to_wstring(first), std::wstring(L"H2"),
                                             std::to_wstring(first + 1)})
                script.CommandHeaders.Add(item);
        };
        lines.push_back(InstallFiles(folder, helperRegisters));
        lines.push_back(InstallFiles(folder, serverRegisters));
    }

    TempDir dir;
    std::wstring data, target, logBase;
    std::function<void(CompiledScriptValues&)> payload;
    TScriptRunner runner;
};

TEST_F(SelfRegistrationTest, TheInstalledServerRegistersAndTheUninstallUnregistersIt) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    std::vector<TLine> lines = Start(false, L"ABORT");
    AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
    runner.RunLines(lines);
    EXPECT_TRUE(IsExistingFile(target + L"kfregserver.dll"));
    EXPECT_TRUE(IsRegistered());
    EXPECT_TRUE(runner.TraceHas(L"< regsvr32 " + target + L"kfregserver.dll >"));

    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    SetScriptVariable(L"TARGETDIR", target, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_FALSE(IsRegistered());
    EXPECT_FALSE(IsExistingFile(target + L"kfregserver.dll"));
}

// A run given up while regsvr32 registers the server (stalled in it)
// writes the undo entries it keeps in memory: the unregistration stands
// before the registration is made.
TEST_F(SelfRegistrationTest, TheRegistrationIsRecordedBeforeItIsMade) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    TRecordedWhenMade look([] { return IsRegistered(); }, L"Unregister File", L"kfregserver.dll");
    std::vector<TLine> lines = Start(false, L"ABORT");
    AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
    runner.RunLines(lines);
    EXPECT_TRUE(look.Made);
    EXPECT_FALSE(look.MadeUnrecorded);
}

TEST_F(SelfRegistrationTest, AFailingLaterStepUnregistersTheQueuedServer) {
    std::vector<TLine> lines = Start(true, L"ABORT");
    AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
    lines.push_back({L"Write Registry", {L"", L"7", L"Software\\KfSelfRegistrationTest", L"Bad", L"x", L"TRUE", L""}});
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(lines);

    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_FALSE(IsRegistered());
    EXPECT_FALSE(IsExistingFile(target + L"kfregserver.dll"));
}

// The lines of a per-user install that replaces Server, an older version
// already in place, and registers it.
std::vector<TLine> SelfRegistrationTest::ReplacingAServerInUse(const std::wstring& server) {
    ForceDirectoriesLongPath(target);
    WriteBytes(server, "the version in use");
    std::vector<TLine> lines = Start(false, L"ABORT");
    lines.push_back({L"Set Variable", {L"ALLUSERS", L"FALSE"}});
    lines.push_back({L"Set Variable", {L"NATIVE_OVERWRITE", L"ALWAYS"}});
    lines.push_back({L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"TRUE"}});
    AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
    return lines;
}

// A server in use is replaced at the next restart: it registers at the next
// logon, when the new file is in place.
TEST_F(SelfRegistrationTest, AServerInUseRegistersAtTheNextLogon) {
    const std::wstring pendingBefore = PendingRestartOperations();
    const std::wstring server = target + L"kfregserver.dll";
    std::vector<TLine> lines = ReplacingAServerInUse(server);
    RebootNeeded = false;
    {
        // Held open without sharing: neither replaced nor moved aside now.
        UniqueHandle held(CreateFileW(server.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        runner.RunLines(lines);
    }
    EXPECT_TRUE(RebootNeeded);
    EXPECT_FALSE(IsRegistered());
    EXPECT_TRUE(TakeRunOnceCommand(RunOnceRegistrationCommand(Regsvr32Path(), server)));
    EXPECT_TRUE(runner.TraceHas(L"< regsvr32 " + server + L" >"));
    RebootNeeded = false;
    SetPendingRestartOperations(pendingBefore);
}

// The same install failing at a later line is rolled back: the run-once
// value goes before the file it names is taken back, so that no log-on
// registers a library others could put in the folder the rollback left.
TEST_F(SelfRegistrationTest, ARollbackWithdrawsTheRegistrationAtTheNextLogon) {
    const std::wstring pendingBefore = PendingRestartOperations();
    const std::wstring server = target + L"kfregserver.dll";
    std::vector<TLine> lines = ReplacingAServerInUse(server);
    lines.push_back({L"Write Registry", {L"", L"7", L"Software\\KfSelfRegistrationTest", L"Bad", L"x", L"TRUE", L""}});
    RebootNeeded = false;
    {
        UniqueHandle held(CreateFileW(server.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        runner.RunLines(lines);
    }
    EXPECT_TRUE(runner.TraceHas(L"< regsvr32 " + server + L" >"));
    EXPECT_FALSE(TakeRunOnceCommand(RunOnceRegistrationCommand(Regsvr32Path(), server)));
    RebootNeeded = false;
    SetPendingRestartOperations(pendingBefore);
}

// The user's run-once key with a list that refuses new values while it
// lives; its former list comes back after.
class TRunOnceRefused {
public:
    TRunOnceRefused() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        DWORD size = 0;
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        former_.resize(size);
        if (RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, former_.data(), &size) != ERROR_SUCCESS) former_.clear();
        PSECURITY_DESCRIPTOR refusing = nullptr;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                             &refusing, nullptr);
        RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, refusing);
        LocalFree(refusing);
    }
    ~TRunOnceRefused() {
        if (!former_.empty()) RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, former_.data());
        RegCloseKey(key_);
    }
    TRunOnceRefused(const TRunOnceRefused&) = delete;
    TRunOnceRefused& operator=(const TRunOnceRefused&) = delete;

private:
    HKEY key_ = nullptr;
    std::vector<BYTE> former_;
};

// A registration at the next logon that cannot be written is an error of
// the operation: ignored, the script goes on, but neither the trace nor the
// undo record claims a registration.
TEST_F(SelfRegistrationTest, ARunOnceEntryThatCannotBeWrittenIsAnError) {
    ForceDirectoriesLongPath(dir / L"logs");
    ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
    const std::wstring pendingBefore = PendingRestartOperations();
    const std::wstring server = target + L"kfregserver.dll";
    ForceDirectoriesLongPath(target);
    WriteBytes(server, "the version in use");
    std::vector<TLine> lines = Start(false, L"IGNORE");
    lines.push_back({L"Set Variable", {L"ALLUSERS", L"FALSE"}});
    lines.push_back({L"Set Variable", {L"NATIVE_OVERWRITE", L"ALWAYS"}});
    lines.push_back({L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"TRUE"}});
    AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
    lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
    {
        TRunOnceRefused refused;
        UniqueHandle held(CreateFileW(server.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        runner.RunLines(lines);
    }
    RebootNeeded = false;
    SetPendingRestartOperations(pendingBefore);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    EXPECT_TRUE(runner.TraceHas(L"<NATIVE ERROR>"));
    EXPECT_FALSE(runner.TraceHas(L"< regsvr32 " + server + L" >"));
    EXPECT_FALSE(TakeRunOnceCommand(RunOnceRegistrationCommand(Regsvr32Path(), server)));
    const std::vector<std::wstring> undo = LoadUtf8Lines(logBase + L".native.elements.log");
    EXPECT_EQ(std::count(undo.begin(), undo.end(), L"Unregister File"), 0) << "no undo record of a registration";
}

// A library that cannot register, or one outside the product's folder, is
// an error of the operation's policy: ignored, the files stay installed and
// the script goes on; aborted, the script ends and the install rolls back.
TEST_F(SelfRegistrationTest, AFailedRegistrationFollowsTheErrorPolicy) {
    const struct {
        std::wstring Folder, ErrorMode, HelperRegisters, ServerRegisters;
        bool Installed;
    } cases[] = {
        // The helper has no entry point to register with.
        {L"$TARGETDIR$", L"IGNORE", L"TRUE", L"FALSE", true},
        {dir / L"elsewhere1", L"IGNORE", L"FALSE", L"TRUE", true},
        {dir / L"elsewhere2", L"ABORT", L"FALSE", L"TRUE", false},
    };
    for (const auto& c : cases) {
        runner.ScriptValues = payload;
        std::vector<TLine> lines = Start(false, c.ErrorMode);
        lines.push_back({L"Set Variable", {L"NATIVE_ROLLBACK", L"TRUE"}});
        AddServer(lines, c.Folder, c.HelperRegisters, c.ServerRegisters);
        lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
        runner.RunLines(lines);
        const std::wstring folder = c.Folder == L"$TARGETDIR$" ? target : c.Folder + L"\\";
        const std::wstring name = c.Folder + L" " + c.ErrorMode;
        EXPECT_TRUE(runner.TraceHas(L"<NATIVE ERROR>")) << name;
        EXPECT_FALSE(IsRegistered()) << name;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), c.Installed ? L"ran" : L"<absent>") << name;
        EXPECT_EQ(IsExistingFile(folder + L"kfregserver.dll"), c.Installed) << name;
    }
}

bool NotElevated() { return false; }

// An uninstall whose set names a server outside the product's folder (the
// target folder is another now): an elevated one does not run its
// unregistration, since a set can name any file and the replay has rights
// the user's programs lack; one that is not elevated runs it, with no more
// rights than its user has.
TEST_F(SelfRegistrationTest, OnlyAnElevatedUninstallKeepsToTheProductsFolder) {
    for (bool elevated : {true, false}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        std::optional<TSeamGuard<TElevationQuery>> notElevated;
        if (!elevated) notElevated.emplace(SetElevationQuery, NotElevated);
        runner.ScriptValues = payload;
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        std::vector<TLine> lines = Start(false, L"ABORT");
        AddServer(lines, L"$TARGETDIR$", L"FALSE", L"TRUE");
        runner.RunLines(lines);
        ASSERT_TRUE(IsRegistered());

        SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
        SetScriptVariable(L"TARGETDIR", dir / L"other\\", L"test");
        RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
        EXPECT_EQ(IsRegistered(), elevated);
        RegDeleteTreeW(HKEY_CURRENT_USER, kMarkKey);
        for (const std::wstring& file : NativeLogFileNames(logBase)) DeleteFileW(file.c_str());
        DeleteFileW(ReplayMarkFileName(logBase).c_str());
    }
}

}  // namespace
}  // namespace kf::test
