// Restore points against a recording System Restore, and the system's own
// library under the system the tests run on.
#include "services/SystemRestore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf {
namespace {

struct TRecorded {
    std::vector<RESTOREPOINTINFOA> Requests;
    std::vector<DWORD> Removed;
    BOOL Answer = TRUE;
    STATEMGRSTATUS Status{};
};
TRecorded recorded;

BOOL WINAPI RecordSet(RESTOREPOINTINFOA* request, STATEMGRSTATUS* status) {
    recorded.Requests.push_back(*request);
    *status = recorded.Status;
    return recorded.Answer;
}

DWORD WINAPI RecordRemove(DWORD sequence) {
    recorded.Removed.push_back(sequence);
    return ERROR_SUCCESS;
}

TSystemRestore Recording(BOOL answer, DWORD status, INT64 sequence) {
    recorded = {};
    recorded.Answer = answer;
    recorded.Status.nStatus = status;
    recorded.Status.llSequenceNumber = sequence;
    return TSystemRestore({RecordSet, RecordRemove});
}

TEST(SystemRestore, BeginBuildsTheRequestAndGivesTheSequenceNumber) {
    TSystemRestore restore = Recording(TRUE, 0, 0x100000011LL);
    std::wstring longText(100, L'd');
    ASSERT_EQ(restore.BeginRestorePoint(longText, RestorePointTypeOf(1)), std::optional<uint32_t>(0x11))
        << "the low 32 bits";
    EXPECT_EQ(restore.LastStatus(), 0u);
    const RESTOREPOINTINFOA& request = recorded.Requests.at(0);
    EXPECT_EQ(request.dwEventType, DWORD{BEGIN_NESTED_SYSTEM_CHANGE});
    EXPECT_EQ(request.dwRestorePtType, DWORD{MODIFY_SETTINGS});
    EXPECT_EQ(request.llSequenceNumber, 0);
    EXPECT_EQ(std::string(request.szDescription, strnlen(request.szDescription, MAX_DESC)), std::string(63, 'd'))
        << "cut to fit with its terminating zero";

    ASSERT_TRUE(restore.BeginRestorePoint(L"", APPLICATION_INSTALL));
    EXPECT_EQ(recorded.Requests.at(1).szDescription[0], '\0');
}

TEST(SystemRestore, TypesOfTheCommandsNumbers) {
    const std::pair<long long, DWORD> cases[] = {{0, APPLICATION_INSTALL},   {1, MODIFY_SETTINGS},
                                                 {2, APPLICATION_UNINSTALL}, {3, DEVICE_DRIVER_INSTALL},
                                                 {4, APPLICATION_INSTALL},   {-1, APPLICATION_INSTALL}};
    for (auto [number, type] : cases) EXPECT_EQ(RestorePointTypeOf(number), type) << number;
}

// A failed begin never gives a sequence number, and its status always has
// a keyword, also when the system's answer carries none.
TEST(SystemRestore, FailuresReportTheirStatus) {
    struct TCase {
        DWORD Status;
        const wchar_t* Keyword;
    };
    for (TCase c : {TCase{1058, L"DISABLED"}, TCase{112, L"DISKFULL"}, TCase{0, L"UNKNOWN"}, TCase{5, L"UNKNOWN"}}) {
        TSystemRestore restore = Recording(FALSE, c.Status, 17);
        EXPECT_EQ(restore.BeginRestorePoint(L"x", APPLICATION_INSTALL), std::nullopt);
        EXPECT_EQ(RestoreStatusText(restore.LastStatus()), c.Keyword) << c.Status;
    }
    TSystemRestore unbound{TSystemRestoreApi{}};
    EXPECT_EQ(unbound.BeginRestorePoint(L"x", APPLICATION_INSTALL), std::nullopt);
    EXPECT_EQ(RestoreStatusText(unbound.LastStatus()), L"UNINSTALLED");
    EXPECT_FALSE(unbound.EndRestorePoint(17, false));
    EXPECT_EQ(unbound.RemoveRestorePoint(17), kRestoreUninstalled);
}

TEST(SystemRestore, EndAndRemove) {
    TSystemRestore restore = Recording(TRUE, 0, 0);
    EXPECT_TRUE(restore.EndRestorePoint(17, false));
    EXPECT_TRUE(restore.EndRestorePoint(18, true));
    EXPECT_EQ(restore.RemoveRestorePoint(17), DWORD{ERROR_SUCCESS});
    ASSERT_EQ(recorded.Requests.size(), 2u);
    EXPECT_EQ(recorded.Requests[0].dwEventType, DWORD{END_NESTED_SYSTEM_CHANGE});
    EXPECT_EQ(recorded.Requests[0].dwRestorePtType, 0u);
    EXPECT_EQ(recorded.Requests[0].llSequenceNumber, 17);
    EXPECT_EQ(recorded.Requests[1].dwRestorePtType, DWORD{CANCELLED_OPERATION});
    EXPECT_EQ(recorded.Removed, std::vector<DWORD>{17});

    recorded.Answer = FALSE;
    recorded.Status.nStatus = 13;
    EXPECT_FALSE(restore.EndRestorePoint(19, false));
    EXPECT_EQ(RestoreStatusText(restore.LastStatus()), L"SEQUENCE");
}

TEST(SystemRestore, StatusKeywords) {
    const std::pair<DWORD, const wchar_t*> cases[] = {
        {0, L""},           {10, L"SAFEMODE"},   {13, L"SEQUENCE"},  {80, L"FILERENAME"},
        {112, L"DISKFULL"}, {1058, L"DISABLED"}, {1359, L"INTERNAL"}, {1460, L"TIMEOUT"},
        {0x7FFFFFFF, L"UNINSTALLED"}, {2, L"UNKNOWN"},
    };
    for (auto [status, keyword] : cases) EXPECT_EQ(RestoreStatusText(status), keyword) << status;
}

}  // namespace
}  // namespace kf
