#include <gtest/gtest.h>

#include "engine/platform/Accounts.h"
#include "services/admin/UserGroup.h"
#include "tests/engine/security/RecordingNetApi.h"

namespace kf::test {
namespace {

TEST(WellKnownGroups, EnglishNamesInAnyCaseGiveTheirSids) {
    EXPECT_EQ(WellKnownGroupSids(L"administrators"), L"S-1-5-32-544");
    EXPECT_EQ(WellKnownGroupSids(L"REMOTE DESKTOP USERS"), L"S-1-5-32-555");
    EXPECT_EQ(WellKnownGroupSids(L"Users"), L"S-1-5-32-545");
    EXPECT_EQ(WellKnownGroupSids(L"Administratoren"), L"");
}

class UserGroupTest : public testing::Test {
protected:
    TRecordingNetApi net_;
    TNewUser User() {
        TNewUser user;
        user.Server = L"";
        user.UserName = L"S-1-5-32-545";  // a name the lookup knows, for the group calls
        user.FullName = L"Full";
        user.Description = L"About";
        user.Password = L"Secret#1";
        user.PasswordNeverExpires = true;
        user.Disabled = true;
        user.Groups = {L"ADMINISTRATORS", L"kf-no-such-group", L""};
        return user;
    }
};

TEST_F(UserGroupTest, ANewUserIsAddedWithItsRecordAndJoinsTheGroupsByTheirLocalNames) {
    TNewUser user = User();
    EXPECT_EQ(CreateLocalUser(user), 0u);
    EXPECT_TRUE(user.Password.empty());
    std::wstring admins = AccountByName(L"S-1-5-32-544")->GetName();
    ASSERT_EQ(net_.Calls.size(), 3u);
    EXPECT_EQ(net_.Calls[0], L"NetUserAdd (null) 2 S-1-5-32-545 pw=Secret#1 priv=1 flags=" +
                                 std::to_wstring(UF_SCRIPT | UF_DONT_EXPIRE_PASSWD | UF_ACCOUNTDISABLE) +
                                 L" full=Full comment=About expires=-1");
    EXPECT_EQ(net_.Calls[1], L"NetLocalGroupAddMembers (null) " + admins + L" 0 S-1-5-32-545 1");
    EXPECT_EQ(net_.Calls[2], L"NetLocalGroupAddMembers (null) kf-no-such-group 0 S-1-5-32-545 1");
    EXPECT_TRUE(user.FailedJoins.empty());
}

TEST_F(UserGroupTest, EveryGroupThatCannotBeJoinedIsReportedAndTheNextIsTried) {
    net_.Answers[L"NetLocalGroupAddMembers"] = NERR_GroupNotFound;
    TNewUser user = User();
    EXPECT_EQ(CreateLocalUser(user), 0u);
    std::wstring admins = AccountByName(L"S-1-5-32-544")->GetName();
    using TJoins = std::vector<std::pair<std::wstring, NET_API_STATUS>>;
    EXPECT_EQ(user.FailedJoins, (TJoins{{admins, NERR_GroupNotFound}, {L"kf-no-such-group", NERR_GroupNotFound}}));
    TNewUser stranger = User();
    stranger.UserName = L"kf-no-such-account-3141";
    stranger.Groups = {L"Users"};
    CreateLocalUser(stranger);
    ASSERT_EQ(stranger.FailedJoins.size(), 1u);
    EXPECT_NE(stranger.FailedJoins[0].second, 0u) << "an account without a SID joins nothing";
}

TEST_F(UserGroupTest, AUserThatExistsJoinsNoGroupUnlessAsked) {
    net_.Answers[L"NetUserAdd"] = NERR_UserExists;
    TNewUser planted = User();
    EXPECT_EQ(CreateLocalUser(planted), DWORD(NERR_UserExists));
    EXPECT_EQ(net_.Calls.size(), 1u);
    TNewUser asked = User();
    asked.AddExistingUser = true;
    CreateLocalUser(asked);
    EXPECT_EQ(net_.Calls.size(), 4u);
}

TEST_F(UserGroupTest, MembersWithEmptyOrUnknownNamesAddNothing) {
    EXPECT_EQ(CreateLocalGroup(L"", L"Kf Group", L"Note"), 0u);
    EXPECT_EQ(AddUserToLocalGroup(L"", L"", L"Kf Group"), 0u);
    EXPECT_NE(AddUserToLocalGroup(L"", L"kf-no-such-account-3141", L"Kf Group"), 0u) << "a failure, not a success";
    EXPECT_EQ(DeleteLocalGroup(L"srv", L"Kf Group"), 0u);
    EXPECT_EQ(DeleteLocalUser(L"", L"kfuser"), 0u);
    EXPECT_EQ(net_.Calls, (std::vector<std::wstring>{L"NetLocalGroupAdd (null) 1 Kf Group Note",
                                                      L"NetLocalGroupDel srv Kf Group", L"NetUserDel (null) kfuser"}));
}

}  // namespace
}  // namespace kf::test
