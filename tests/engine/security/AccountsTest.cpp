#include <gtest/gtest.h>

#include "engine/platform/Accounts.h"
#include "engine/platform/SecurityBasic.h"

#include <thread>

namespace kf {
namespace {

TEST(SidText, RoundTripsWhatItAcceptsAndRefusesTheRest) {
    const struct {
        const wchar_t* Text;
        const wchar_t* Back;  // null: refused
    } cases[] = {
        {L"S-1-5-32-544", L"S-1-5-32-544"},
        {L"s-1-5-18", L"S-1-5-18"},
        {L"S-1-1-0", L"S-1-1-0"},
        {L"S-1-5-21-4294967295-1-2-3-4-5-6", L"S-1-5-21-4294967295-1-2-3-4-5-6"},
        {L"S-1-5-21-4294967296", nullptr},  // a sub-authority past 32 bits
        {L"S-1-5-99999999999", nullptr},
        {L"S-1-256-1", nullptr},            // authority above 255
        {L"S-1-5-x", nullptr},
        {L"S-1-5--1", nullptr},
        {L"S-1-5-1-2-3-4-5-6-7-8-9", nullptr},  // nine sub-authorities
        {L"S-1-", nullptr},
        {L"S-2-5-18", nullptr},
        {L"Administrators", nullptr},
    };
    for (const auto& c : cases) {
        auto sid = StringToSid(c.Text);
        ASSERT_EQ(sid.has_value(), c.Back != nullptr) << c.Text;
        if (!sid) continue;
        EXPECT_TRUE(IsValidSid(sid->data())) << c.Text;
        EXPECT_EQ(SidToText(sid->data(), sid->size()), c.Back);
    }
}

TEST(SidText, ASidCutShortReadsAQuestionMarkWhereItsBytesEnd) {
    auto sid = StringToSid(L"S-1-5-32-544");
    EXPECT_EQ(SidToText(sid->data(), sid->size() - 1), L"S-1-5-32-?");
    EXPECT_EQ(CheckedSidLength(sid->data(), sid->size() - 1), 0u);
    EXPECT_EQ(CheckedSidLength(sid->data(), sid->size()), sid->size());
}

TEST(Accounts, ASidTextGivesTheCachedAccountOfThatSid) {
    IAccount admins = AccountByName(L"S-1-5-32-544");
    ASSERT_TRUE(admins->GetValid());
    EXPECT_FALSE(admins->GetName().empty());
    EXPECT_EQ(admins->GetSidText(), L"S-1-5-32-544");
    EXPECT_EQ(AccountByName(L"S-1-5-32-544"), admins);
    EXPECT_EQ(AccountByName(admins->GetName()), admins);
    EXPECT_TRUE(AccountBySid(admins->GetSid())->IsEqual(admins));
    EXPECT_FALSE(AccountByName(L"S-1-5-32-545")->IsEqual(admins));
}

TEST(Accounts, AnUnknownNameIsInvalidWithTheLookupsErrorAndStaysSo) {
    IAccount nobody = AccountByName(L"kf-no-such-account-3141");
    EXPECT_FALSE(nobody->GetValid());
    EXPECT_EQ(nobody->GetErrorCode(), DWORD(ERROR_NONE_MAPPED));
    EXPECT_EQ(nobody->GetSid(), nullptr);
    EXPECT_EQ(nobody->GetErrorCode(), kErrorInvalidObject);
    EXPECT_EQ(nobody->GetErrorText(), L"This object is invalid.");
    EXPECT_FALSE(InvalidAccount(5)->IsEqual(AccountByName(L"S-1-1-0")));
}

TEST(Accounts, TheProcessUserComesFromTheToken) {
    IAccount user = ProcessUserAccount();
    ASSERT_TRUE(user->GetValid());
    EXPECT_EQ(user->GetSidText().rfind(L"S-1-5-", 0), 0u);
}

TEST(Accounts, NamesCompareFoldedAndWithoutADomainOnOneSide) {
    EXPECT_TRUE(SameAccountName(L"WORKGROUP\\Jörg", L"JÖRG"));
    EXPECT_TRUE(SameAccountName(L"Admin", L"ADMIN"));
    EXPECT_FALSE(SameAccountName(L"A\\Admin", L"B\\Admin"));
    EXPECT_FALSE(SameAccountName(L"Admin", L"Admins"));
}

TEST(ErrorTexts, LibraryCodesSystemCodesAndUnknownCodes) {
    EXPECT_EQ(ErrorCodeToText(kErrorIndexOutOfRange), L"Index out of range.");
    EXPECT_FALSE(ErrorCodeToText(ERROR_ACCESS_DENIED).empty());
    EXPECT_EQ(ErrorCodeToText(ERROR_ACCESS_DENIED).find(L'\n'), std::wstring::npos);
    EXPECT_EQ(ErrorCodeToText(0x0FFFFFF1), L"Unknown error $ffffff1");
}

TEST(TextRoutines, UpperCasingAndFoldingTouchOnlyTheirLetters) {
    EXPECT_EQ(UpperCaseText(L"daten-äöüß\u00e9"), L"DATEN-ÄÖÜß\u00e9");
    EXPECT_TRUE(SameTextFolded(L"ÉCOLE", L"école"));
    EXPECT_FALSE(SameTextFolded(L"\u0100", L"\u0101"));  // beyond 255: exact
    EXPECT_FALSE(SameTextFolded(L"×", L"÷"));            // the multiplication sign has no small form
}

TEST(CriticalSection, OnlyTheOwnerLeavesAndEveryEnterNeedsItsLeave) {
    TICriticalSection section;
    section.Enter();
    section.Enter();
    EXPECT_EQ(section.GetRecursionCount(), 2u);
    bool leftElsewhere = true, triedElsewhere = true;
    DWORD code = 0;
    std::thread other([&] {
        leftElsewhere = section.Leave();
        code = section.GetErrorCode();
        triedElsewhere = section.TryEnter();
    });
    other.join();
    EXPECT_FALSE(leftElsewhere);
    EXPECT_EQ(code, kErrorSectionNotOwned);
    EXPECT_FALSE(triedElsewhere);
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.IsOwnedByCaller());
    EXPECT_TRUE(section.Leave());
    EXPECT_EQ(section.GetOwnerThread(), 0u);
}

}  // namespace
}  // namespace kf
