// What the service operations ask of the Service Control Manager, built
// from their argument items: dependency lists, CreateServiceW arguments,
// control requests and configuration settings, and the undo fields of a
// setting.
#include "workers/ServiceRequests.h"

#include "engine/core/SecretValues.h"

#include <gtest/gtest.h>

#include <string>

namespace kf::test {
namespace {

using namespace std::string_literals;

TEST(ServiceRequestsTest, DependencyLists) {
    const struct {
        std::wstring Text, Expected;
    } cases[] = {
        {L"", L"\0\0"s},
        {L"Tcpip", L"Tcpip\0\0"s},
        {L"Tcpip[~]+NetBIOSGroup[~]Dhcp", L"Tcpip\0Dhcp\0+NetBIOSGroup\0\0"s},
        // A group alone has no NUL before it; "$NULL$" is the separator's "~".
        {L"+GroupA[$NULL$]+GroupB", L"+GroupA\0+GroupB\0\0"s},
        // Only the first "+" marks the group; empty parts would end the list early.
        {L"[~]Net+Group+X[~][~]Rpc", L"Rpc\0+NetGroup+X\0\0"s},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildServiceDependencies(c.Text), c.Expected) << c.Text;
}

TNativeItems InstallItems(std::wstring kind, std::wstring interactive, std::wstring start, std::wstring control,
                          std::wstring account, std::wstring arguments) {
    return {L"H1",   L"KfSvc", L"Kf Service", L"About", L"",      L"Tcpip", L"C:\\Program Files\\Kf\\",
            kind,    interactive, start,      control,   account, L"pw",   arguments};
}

TEST(ServiceRequestsTest, CreationArguments) {
    const std::wstring program = L"C:\\Program Files\\Kf\\svc.exe";
    const struct {
        TNativeItems Items;
        DWORD Type, Start, Control;
        bool HasAccount;
        std::wstring Path;
    } cases[] = {
        {InstallItems(L"0", L"FALSE", L"0", L"0", L"", L""), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
         SERVICE_ERROR_IGNORE, false, L"\"" + program + L"\""},
        {InstallItems(L"1", L"TRUE", L"1", L"1", L".\\kf", L"-run fast"),
         SERVICE_WIN32_SHARE_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, true,
         L"\"" + program + L"\" -run fast"},
        {InstallItems(L"x", L"-1", L"7", L"", L"", L""), SERVICE_WIN32_SHARE_PROCESS | SERVICE_INTERACTIVE_PROCESS,
         SERVICE_DISABLED, SERVICE_ERROR_SEVERE, false, L"\"" + program + L"\""},
    };
    for (const auto& c : cases) {
        TServiceCreation creation = ServiceCreation(c.Items, program);
        EXPECT_EQ(creation.Name, L"KfSvc");
        EXPECT_EQ(creation.DisplayName, L"Kf Service");
        EXPECT_EQ(creation.Dependencies, L"Tcpip\0\0"s);
        EXPECT_EQ(creation.Type, c.Type) << c.Path;
        EXPECT_EQ(creation.StartType, c.Start) << c.Path;
        EXPECT_EQ(creation.ErrorControl, c.Control) << c.Path;
        EXPECT_EQ(creation.BinaryPath, c.Path);
        EXPECT_EQ(creation.Account.has_value(), c.HasAccount);
        EXPECT_EQ(creation.Password.value_or(L""), L"pw");
    }
}

// The account's password, whatever holds it, is kept from the trace
// wherever it is copied to.
TEST(ServiceRequestsTest, TheAccountsPasswordIsASecret) {
    SecretValues().Clear();
    TNativeItems items = InstallItems(L"0", L"FALSE", L"0", L"0", L".\\kf", L"");
    items[12] = L"Svc9Pass";
    ServiceCreation(items, L"C:\\svc.exe");
    EXPECT_EQ(SecretValues().Masked(L"account .\\kf, svc9pass"), L"account .\\kf, ********");
    SecretValues().Clear();
}

TEST(ServiceRequestsTest, ControlRequests) {
    const struct {
        std::wstring Action, Wait, Change;
        TServiceAction Expected;
        bool WaitExpected;
        DWORD StartType;  // 0: unchanged
        bool Valid;
    } cases[] = {
        {L"0", L"TRUE", L"", TServiceAction::Start, true, 0, true},
        {L"1", L"FALSE", L"9", TServiceAction::Stop, false, 0, true},
        {L"2", L"-1", L"10", TServiceAction::StopAndDelete, true, SERVICE_AUTO_START, true},
        // 3 modulo 3 is 0: a start.
        {L"3", L"", L"20", TServiceAction::Start, false, SERVICE_DEMAND_START, true},
        {L"4", L"", L"30", TServiceAction::Stop, false, SERVICE_DISABLED, true},
        {L"start", L"", L"", TServiceAction::Start, false, 0, false},
        {L"0", L"", L"15", TServiceAction::Start, false, 0, false},
    };
    for (const auto& c : cases) {
        TServiceControlRequest request = ServiceControlRequest({L"KfSvc", L"arg", c.Action, c.Wait, c.Change});
        EXPECT_EQ(request.Valid, c.Valid) << c.Action << L" " << c.Change;
        if (!c.Valid) continue;
        EXPECT_EQ(request.Action, c.Expected) << c.Action;
        EXPECT_EQ(request.Wait, c.WaitExpected) << c.Action;
        EXPECT_EQ(request.StartType.value_or(0), c.StartType) << c.Change;
    }
}

TEST(ServiceRequestsTest, ConfigurationSettings) {
    const struct {
        TNativeItems Items;
        bool Valid;
        DWORD Level, Number;
        std::vector<std::wstring> Privileges;
    } cases[] = {
        {{L"KfSvc", L"0", L"1", L"", L""}, true, SERVICE_CONFIG_DELAYED_AUTO_START_INFO, 1, {}},
        {{L"KfSvc", L"1", L"0", L"", L""}, true, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, 0, {}},
        // 2 asks for the restricted SID type, 3.
        {{L"KfSvc", L"2", L"2", L"", L""}, true, SERVICE_CONFIG_SERVICE_SID_INFO, SERVICE_SID_TYPE_RESTRICTED, {}},
        {{L"KfSvc", L"2", L"1", L"", L""}, true, SERVICE_CONFIG_SERVICE_SID_INFO, SERVICE_SID_TYPE_UNRESTRICTED, {}},
        {{L"KfSvc", L"3", L"", L"", L"SeChangeNotifyPrivilege[~]SeCreateGlobalPrivilege"}, true,
         SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, 0, {L"SeChangeNotifyPrivilege", L"SeCreateGlobalPrivilege"}},
        {{L"KfSvc", L"4", L"", L"60000", L""}, true, SERVICE_CONFIG_PRESHUTDOWN_INFO, 60000, {}},
        {{L"KfSvc", L"5", L"1", L"", L""}, false, 0, 0, {}},
        {{L"KfSvc", L"", L"1", L"", L""}, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        TServiceSetting setting;
        ASSERT_EQ(ServiceConfiguration(c.Items, setting), c.Valid) << c.Items[1];
        if (!c.Valid) continue;
        EXPECT_EQ(setting.Level, c.Level) << c.Items[1];
        EXPECT_EQ(setting.Number, c.Number) << c.Items[1];
        EXPECT_EQ(setting.Privileges, c.Privileges) << c.Items[1];
    }
}

TEST(ServiceRequestsTest, FailureActions) {
    TServiceSetting setting;
    std::wstring bad;
    ASSERT_TRUE(ServiceFailureConfiguration(
        {L"KfSvc", L"", L"[~]", L"86400",
         L"1,\"Restart the service\",60000,2,\"run a PROGRAM\",1000,3,\"Take no action\",0,4,\"Restart the computer\",5"},
        setting, bad));
    EXPECT_EQ(setting.Level, DWORD(SERVICE_CONFIG_FAILURE_ACTIONS));
    EXPECT_EQ(setting.Number, 86400u);
    // An empty text leaves the reboot message as it is; "[~]" clears the program.
    EXPECT_FALSE(setting.HasRebootMessage);
    EXPECT_TRUE(setting.HasCommand);
    EXPECT_EQ(setting.Command, L"");
    const SC_ACTION expected[] = {{SC_ACTION_RESTART, 60000}, {SC_ACTION_RUN_COMMAND, 1000},
                                  {SC_ACTION_NONE, 0}, {SC_ACTION_REBOOT, 5}};
    ASSERT_EQ(setting.Actions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(setting.Actions[i].Type, expected[i].Type) << i;
        EXPECT_EQ(setting.Actions[i].Delay, expected[i].Delay) << i;
    }

    const struct {
        std::wstring Reset, Actions, Bad;
    } faults[] = {
        {L"1", L"1,\"Restart the world\",10", L"Restart the world, 10"},
        {L"1", L"1,\"Run a program\",soon", L"Run a program, soon"},
        {L"1", L"1,\"Run a program\"", L"1,\"Run a program\""},
        {L"daily", L"", L"daily"},
    };
    for (const auto& f : faults) {
        EXPECT_FALSE(ServiceFailureConfiguration({L"KfSvc", L"m", L"p", f.Reset, f.Actions}, setting, bad)) << f.Bad;
        EXPECT_EQ(bad, f.Bad);
    }
}

TEST(ServiceRequestsTest, SettingsSurviveTheirUndoFields) {
    TServiceSetting failure;
    failure.Level = SERVICE_CONFIG_FAILURE_ACTIONS;
    failure.Number = 30;
    failure.HasRebootMessage = failure.HasCommand = true;
    failure.RebootMessage = L"Going down, now";
    failure.Command = L"\"C:\\x y\\fix.exe\"";
    failure.Actions = {{SC_ACTION_RESTART, 1000}, {SC_ACTION_NONE, 0}};
    TServiceSetting privileges;
    privileges.Level = SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO;
    privileges.Privileges = {L"SeA", L"SeB"};
    TServiceSetting start;
    start.Number = SERVICE_DEMAND_START;
    for (const TServiceSetting& setting : {failure, privileges, start}) {
        TServiceSetting back = ServiceSettingFromFields(ServiceSettingFields(setting));
        EXPECT_EQ(back.Level, setting.Level);
        EXPECT_EQ(back.Number, setting.Number);
        EXPECT_EQ(back.Privileges, setting.Privileges);
        EXPECT_EQ(back.RebootMessage, setting.RebootMessage);
        EXPECT_EQ(back.Command, setting.Command);
        ASSERT_EQ(back.Actions.size(), setting.Actions.size());
        for (size_t i = 0; i < back.Actions.size(); ++i) {
            EXPECT_EQ(back.Actions[i].Type, setting.Actions[i].Type);
            EXPECT_EQ(back.Actions[i].Delay, setting.Actions[i].Delay);
        }
    }
}

}  // namespace
}  // namespace kf::test
