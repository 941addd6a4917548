// The service commands from scripts against the system's service manager:
// the test service installed from a payload folder, started, reconfigured
// and stopped; a failure later in "Apply Changes" rolling it back; the
// uninstall stopping and deleting it; a changed setting of a service that
// was there put back; and the error paths of a service that hangs or fails.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemError.h"
#include "engine/records/NativeLog.h"
#include "services/admin/ServiceControl.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/workers/RecordedWhenMade.h"
#include "workers/NativeSpooler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace kf::test {
namespace {

constexpr wchar_t kService[] = L"KfTestService";
// Services that fail their start, each under a name of its own: a deleted
// service stays until its process has ended.
constexpr wchar_t kFailingService[] = L"KfFailingService";
constexpr wchar_t kHangingService[] = L"KfHangingService";

TServiceHandle OpenTestService(DWORD access = SERVICE_ALL_ACCESS, const wchar_t* name = kService) {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    return TServiceHandle(manager ? OpenServiceW(manager.Get(), name, access) : nullptr);
}

bool ServiceExists() { return static_cast<bool>(OpenTestService(SERVICE_QUERY_STATUS)); }

DWORD StartTypeOf() {
    TServiceHandle service = OpenTestService();
    TServiceSetting setting;
    return service && ReadServiceSetting(service.Get(), kStartTypeSetting, setting) == 0 ? setting.Number : 0;
}

DWORD StateOf(const wchar_t* name) {
    TServiceHandle service = OpenTestService(SERVICE_QUERY_STATUS, name);
    SERVICE_STATUS status{};
    return service && QueryServiceStatus(service.Get(), &status) ? status.dwCurrentState : 0;
}

// Stopped and deleted; a service that hangs in its start has its process
// ended, as its deletion waits for that.
void RemoveTestService(const wchar_t* name = kService) {
    TServiceHandle service = OpenTestService(SERVICE_ALL_ACCESS, name);
    if (!service) return;
    SERVICE_STATUS_PROCESS status{};
    DWORD size = 0;
    if (QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                             &size) &&
        status.dwCurrentState == SERVICE_START_PENDING) {
        UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, status.dwProcessId));
        if (process && TerminateProcess(process.Get(), 1)) WaitForSingleObject(process.Get(), 5000);
    }
    StopServiceAndWait(service.Get(), nullptr);
    DeleteService(service.Get());
    service.Reset(nullptr);
    test::PumpMessagesUntil([&] { return !OpenTestService(SERVICE_QUERY_STATUS, name); });
}

class ServiceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {kService, kFailingService, kHangingService}) RemoveTestService(name);
        SetServiceWaitInterval(20);
        data = dir / L"data\\";
        target = dir / L"Kf Services\\";
        ForceDirectoriesLongPath(data);
        ASSERT_TRUE(CopyFileW(BuiltFixture(L"kftestservice.exe").c_str(), (data + L"kftestservice.exe").c_str(), FALSE));
        // The undo records of each test in a log set of its own.
        logBase = dir / L"logs\\P";
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        PendingNativeLog().Clear();
        SetSilent(true);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            for (const wchar_t* line : {L"S1", L"NEWHEADER", L"kftestservice.exe", L""}) values.PayloadHeaders.Add(line);
            // Whichever line installs the service has the header.
            for (int line = 0; line < 20; ++line) {
                values.CommandHeaders.Add(L"S1");
                values.CommandHeaders.Add(std::to_wstring(line));
            }
        };
    }
    void TearDown() override {
        SetServiceWaitInterval(0);
        SetSilent(false);
        RemoveTestService();
        PendingNativeLog().Clear();
    }

    std::vector<TLine> Start(bool queued, const wchar_t* errors = L"ABORT") const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", queued ? L"TRUE" : L"FALSE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errors}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Set Variable", {L"TARGET", target}}};
    }
    // Parameters: name, folder, display name, description, not used,
    // dependencies, process kind, interactive, -, -, start type, error
    // control, account, password, arguments. On demand, own process.
    static TLine Install(const std::wstring& arguments = L"", const std::wstring& name = kService) {
        return {L"Install Service", {name, L"$TARGET$", L"Kf Test Service", L"Runs the tests", L"", L"", L"0",
                                     L"FALSE", L"", L"", L"1", L"1", L"", L"", arguments}};
    }
    // Parameters: name, start argument, action, start-type change, wait.
    static TLine Control(const std::wstring& action, const std::wstring& argument = L"",
                         const std::wstring& change = L"", const std::wstring& name = kService) {
        return {L"Control Service", {name, argument, action, change, L"TRUE"}};
    }
    static TLine Check(const wchar_t* variable) { return {L"Check Service", {kService, L"", variable}}; }
    // A later step that fails at once.
    static TLine Failing() { return {L"Write Registry", {L"", L"7", L"Software\\Kf", L"Bad", L"x", L"TRUE", L""}}; }

    TempDir dir;
    std::wstring data, target, logBase;
    TScriptRunner runner;
};

TEST_F(ServiceCommandsTest, InstalledStartedReconfiguredStoppedAndUninstalled) {
    std::vector<TLine> lines = Start(false);
    lines.push_back(Install());
    lines.push_back({L"Read Registry", {L"DESCRIPTION", L"2", L"SYSTEM\\CurrentControlSet\\Services\\KfTestService",
                                        L"Description"}});
    lines.push_back(Check(L"INSTALLED"));
    lines.push_back(Control(L"0", L"hello"));
    lines.push_back(Check(L"STARTED"));
    // Started again: one that runs already counts as started; the start type becomes automatic.
    lines.push_back(Control(L"3", L"", L"10"));
    lines.push_back(Control(L"1"));
    lines.push_back(Check(L"STOPPED"));
    lines.push_back(Control(L"0"));
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"INSTALLED"), L"STOPPED");
    EXPECT_EQ(TScriptRunner::Var(L"STARTED"), L"RUNNING");
    EXPECT_EQ(TScriptRunner::Var(L"STOPPED"), L"STOPPED");
    EXPECT_EQ(ReadBytes(target + L"started.txt"), std::string("h\0e\0l\0l\0o\0\n\0", 12));
    EXPECT_EQ(StartTypeOf(), DWORD(SERVICE_AUTO_START));
    EXPECT_EQ(TScriptRunner::Var(L"DESCRIPTION"), L"Runs the tests");

    // The uninstall stops the running service before it deletes it, so
    // that its program can go too.
    SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
    RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
    EXPECT_FALSE(ServiceExists());
    EXPECT_FALSE(IsExistingFile(target + L"kftestservice.exe"));
}

// A run given up while its worker makes the service (stalled in the call)
// writes the undo entries it keeps in memory: the service's stands before
// the service does, so that this record still takes it away. A service of
// that name that is there already is not the run's and gets no entry.
TEST_F(ServiceCommandsTest, TheServiceIsRecordedBeforeItIsMade) {
    TRecordedWhenMade look([] { return ServiceExists(); }, L"Delete Service", kService);
    std::vector<TLine> lines = Start(false, L"IGNORE");
    lines.push_back(Install());
    lines.push_back(Install());
    runner.RunLines(lines);
    EXPECT_TRUE(look.Made);
    EXPECT_FALSE(look.MadeUnrecorded);
    EXPECT_EQ(look.Entries, 1u) << "the second install found the service there";
}

// Another's service of the name the script installs is not the run's: the
// install leaves its description as it was and records nothing of it, so
// that the uninstall takes nothing of it away.
TEST_F(ServiceCommandsTest, AnotherServiceOfTheNameKeepsItsDescription) {
    {
        TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        TServiceHandle theirs(CreateServiceW(manager.Get(), kService, kService, SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                             L"C:\\Theirs\\theirs.exe", nullptr, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(theirs);
        SERVICE_DESCRIPTIONW description{const_cast<wchar_t*>(L"Theirs")};
        ASSERT_TRUE(ChangeServiceConfig2W(theirs.Get(), SERVICE_CONFIG_DESCRIPTION, &description));
    }
    std::vector<TLine> lines = Start(false, L"IGNORE");
    lines.push_back(Install());
    runner.RunLines(lines);
    const std::wstring key = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + kService;
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, key, L"Description").value_or(L"<none>"), L"Theirs");
    const TNativeLogLists log = RunRecordNow();
    for (size_t i = 0; i < log.Count(); ++i)
        EXPECT_EQ(log.Data[i].find(key), std::wstring::npos) << WideToUtf8(log.Elements[i] + L": " + log.Data[i]);
}

// A first install killed once its worker made the service, before "Apply
// Changes": the service's entry is in the product's record on disk at that
// moment already, and the next run of the product takes the service away,
// the removal at once or the removal of an install run again (which
// appends to that record). The kill is the record put back as it stood
// when the service was made, and the run's memory lost. The entry was in
// memory alone, which the kill took: both removals left the service.
TEST_F(ServiceCommandsTest, TheNextRunOfAKilledInstallTakesItsServiceAway) {
    const std::wstring cache = dir / L"cache\\";
    runner.ScriptValues = [previous = runner.ScriptValues](CompiledScriptValues& values) {
        previous(values);
        values.ProductCode = L"{KF-KILLED-SERVICE}";
        values.RevisionCode = L"{KF-KILLED-REV}";
    };
    const std::wstring record = cache + L"{KF-KILLED-REV}\\{KF-KILLED-SERVICE}";
    const auto run = [&](const std::vector<TLine>& more) {
        std::vector<TLine> lines = {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                    {L"Set Variable", {L"OVERRIDECACHE", cache}},
                                    {L"Set Variable", {L"DATADIR", data}},
                                    {L"Set Variable", {L"TARGET", target}}};
        lines.insert(lines.end(), more.begin(), more.end());
        runner.RunLines(lines);
    };
    const TLine install = {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
                remove = {L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}};
    const struct {
        const char* name;
        std::vector<TLine> next;
    } cases[] = {{"the removal", {remove}}, {"an install again, then its removal", {install, remove}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TNativeLogLists> atKill;
        NativeFaults.AfterAttempt = [&] {
            if (!atKill && ServiceExists()) atKill = ReadNativeLogFiles(record);
        };
        run({Install()});
        NativeFaults.AfterAttempt = nullptr;
        PendingNativeLog().Clear();
        ASSERT_TRUE(atKill && ServiceExists());
        if (atKill->Count() > 0) WriteNativeLogSet(record, *atKill);
        for (const TLine& next : c.next) {
            run({next});
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        }
        EXPECT_FALSE(ServiceExists());
        EXPECT_FALSE(IsExistingFile(target + L"kftestservice.exe"));
        RemoveTestService();
        std::filesystem::remove_all(cache);
    }
}

TEST_F(ServiceCommandsTest, AFailureLaterInApplyChangesRollsTheServiceBack) {
    std::vector<TLine> lines = Start(true);
    lines.push_back(Install());
    lines.push_back(Control(L"0"));
    lines.push_back({L"Configure Service", {kService, L"", L"", L"", L"4", L"", L"90000", L""}});
    lines.push_back(Failing());
    lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_TRUE(runner.TraceHas(L"< KfTestService, 4, , 90000,  >"));
    EXPECT_FALSE(ServiceExists());
    EXPECT_FALSE(IsExistingFile(target + L"kftestservice.exe"));
}

// A service that was there before the setup keeps its service; the rollback
// puts back the start type and the setting the setup changed.
TEST_F(ServiceCommandsTest, ARollbackPutsBackTheSettingsOfAServiceThatWasThere) {
    {
        TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        std::wstring program = L"\"" + data + L"kftestservice.exe\"";
        TServiceHandle created(CreateServiceW(manager.Get(), kService, kService, SERVICE_ALL_ACCESS,
                                              SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                              program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(created);
        TServiceSetting preshutdown;
        preshutdown.Level = SERVICE_CONFIG_PRESHUTDOWN_INFO;
        preshutdown.Number = 4000;
        ASSERT_EQ(ChangeServiceSetting(created.Get(), preshutdown), 0u);
    }
    std::vector<TLine> lines = Start(false);
    lines.push_back(Control(L"1", L"", L"30"));
    lines.push_back({L"Configure Service", {kService, L"", L"", L"", L"4", L"", L"90000", L""}});
    lines.push_back(Failing());
    runner.RunLines(lines);

    EXPECT_TRUE(ServiceExists());
    EXPECT_EQ(StartTypeOf(), DWORD(SERVICE_DEMAND_START));
    TServiceHandle service = OpenTestService();
    TServiceSetting preshutdown;
    ASSERT_EQ(ReadServiceSetting(service.Get(), SERVICE_CONFIG_PRESHUTDOWN_INFO, preshutdown), 0u);
    EXPECT_EQ(preshutdown.Number, 4000u);
}

// A service that stops during its start or hangs in it fails its start;
// the wait ends at the service's own wait hint, not at its end 5 s later:
// the hanging one still starts when the run has ended (the time the run
// took says nothing on a loaded machine, where the service's own process
// may take seconds to start).
TEST_F(ServiceCommandsTest, AServiceThatFailsOrHangsFailsItsStart) {
    const struct {
        const wchar_t *Mode, *Name;
        DWORD Error;
    } cases[] = {{L"fail", kFailingService, ERROR_SERVICE_SPECIFIC_ERROR},
                 {L"hang", kHangingService, ERROR_SERVICE_REQUEST_TIMEOUT}};
    for (const auto& c : cases) {
        std::vector<TLine> lines = Start(false, L"IGNORE");
        lines.push_back({L"Set Variable", {L"TARGET", dir / c.Mode}});
        lines.push_back(Install(c.Mode, c.Name));
        lines.push_back(Control(L"0", L"", L"", c.Name));
        lines.push_back({L"Set Variable", {L"AFTER", L"reached"}});
        runner.RunLines(lines);
        if (c.Error == ERROR_SERVICE_REQUEST_TIMEOUT) {
            EXPECT_EQ(StateOf(c.Name), DWORD(SERVICE_START_PENDING)) << "the wait went on to the service's end";
        }
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached") << c.Mode;
        EXPECT_TRUE(runner.TraceHas(SystemErrorText(c.Error) + L"\r\r" + c.Name)) << c.Mode;
        RemoveTestService(c.Name);
    }
}

// What ChangeServiceConfig2W was given; Wine accepts failure actions
// without keeping them, so they are checked on their way to the system.
struct TRecordedChange {
    DWORD Level = 0, ResetPeriod = 0;
    std::wstring RebootMessage = L"<none>", Command = L"<none>";
    std::vector<SC_ACTION> Actions;
};
std::vector<TRecordedChange> recordedChanges;
DWORD changeError = 0;

BOOL WINAPI RecordChange(SC_HANDLE, DWORD level, LPVOID info) {
    TRecordedChange change;
    change.Level = level;
    if (level == SERVICE_CONFIG_FAILURE_ACTIONS) {
        const auto* record = static_cast<const SERVICE_FAILURE_ACTIONSW*>(info);
        change.ResetPeriod = record->dwResetPeriod;
        if (record->lpRebootMsg) change.RebootMessage = record->lpRebootMsg;
        if (record->lpCommand) change.Command = record->lpCommand;
        change.Actions.assign(record->lpsaActions, record->lpsaActions + record->cActions);
    }
    recordedChanges.push_back(change);
    SetLastError(changeError);
    return changeError == 0;
}

class ServiceFailureActionsTest : public ServiceCommandsTest {
protected:
    void SetUp() override {
        ServiceCommandsTest::SetUp();
        recordedChanges.clear();
        SetChangeServiceConfig2(RecordChange);
    }
    void TearDown() override {
        SetChangeServiceConfig2(nullptr);
        changeError = 0;
        ServiceCommandsTest::TearDown();
    }
    // Parameters: name, reboot message, program, not used, reset period, actions.
    std::vector<TLine> Lines() const {
        std::vector<TLine> lines = Start(false, L"IGNORE");
        lines.push_back(Install());
        lines.push_back({L"Configure Service Failure",
                         {kService, L"", L"$TARGET$fix.exe", L"", L"3600",
                          L"1,\"Restart the service\",5000,2,\"Run a program\",60000"}});
        lines.push_back({L"Set Variable", {L"AFTER", L"reached"}});
        return lines;
    }
};

TEST_F(ServiceFailureActionsTest, TheRecordCarriesTheActions) {
    runner.RunLines(Lines());
    ASSERT_EQ(recordedChanges.size(), 1u);
    const TRecordedChange& change = recordedChanges[0];
    EXPECT_EQ(change.Level, DWORD(SERVICE_CONFIG_FAILURE_ACTIONS));
    EXPECT_EQ(change.ResetPeriod, 3600u);
    EXPECT_EQ(change.RebootMessage, L"<none>");  // left as it is
    EXPECT_EQ(change.Command, target + L"fix.exe");
    ASSERT_EQ(change.Actions.size(), 2u);
    EXPECT_EQ(change.Actions[0].Type, SC_ACTION_RESTART);
    EXPECT_EQ(change.Actions[0].Delay, 5000u);
    EXPECT_EQ(change.Actions[1].Type, SC_ACTION_RUN_COMMAND);
    EXPECT_EQ(change.Actions[1].Delay, 60000u);
    EXPECT_TRUE(runner.TraceHas(L"< KfTestService, 1,\"Restart the service\",5000,2,\"Run a program\",60000, , "));
}

TEST_F(ServiceFailureActionsTest, ARefusedChangeGoesThroughTheErrorPolicy) {
    changeError = ERROR_ACCESS_DENIED;
    runner.RunLines(Lines());
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
    EXPECT_TRUE(runner.TraceHas(SystemErrorText(ERROR_ACCESS_DENIED)));
    EXPECT_FALSE(runner.TraceHas(L"< KfTestService, 1,Restart"));
}

TEST_F(ServiceCommandsTest, CheckServiceOfAServiceThatIsNotThere) {
    runner.RunLines({{L"Check Service", {L"KfNoSuchService", L"", L"STATE"}}});
    EXPECT_EQ(TScriptRunner::Var(L"STATE"), L"ERROR");
}

}  // namespace
}  // namespace kf::test
