#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/platform/AccessList.h"

#include <cstring>
#include <vector>

namespace kf {
namespace {

IAccount Sid(const wchar_t* text) { return AccountByName(text); }

std::wstring SidOf(const IAce& ace) { return ace->GetAccount()->GetSidText(); }

// An ACL in the system's layout built from raw entries.
std::vector<BYTE> RawAcl(const std::vector<std::vector<BYTE>>& entries, WORD extra = 0) {
    std::vector<BYTE> acl(8);
    for (const auto& entry : entries) acl.insert(acl.end(), entry.begin(), entry.end());
    acl.resize(acl.size() + extra);
    ACL header{ACL_REVISION_DS, 0, WORD(acl.size()), WORD(entries.size()), 0};
    std::memcpy(acl.data(), &header, sizeof header);
    return acl;
}

std::vector<BYTE> ObjectEntry(DWORD objectFlags, const wchar_t* sid) {
    std::vector<BYTE> entry(12);
    entry[0] = ACCESS_ALLOWED_OBJECT_ACE_TYPE;
    std::memcpy(&entry[8], &objectFlags, 4);
    for (DWORD flag : {DWORD(ACE_OBJECT_TYPE_PRESENT), DWORD(ACE_INHERITED_OBJECT_TYPE_PRESENT)})
        if (objectFlags & flag) entry.insert(entry.end(), 16, BYTE(flag == 1 ? 0x11 : 0x22));
    auto bytes = StringToSid(sid);
    entry.insert(entry.end(), bytes->begin(), bytes->end());
    WORD size = WORD(entry.size());
    std::memcpy(&entry[2], &size, 2);
    return entry;
}

TEST(AccessListBuffer, SizesFollowTheEntriesAndTheGrowthRule) {
    IAcl list = NewAcl();
    EXPECT_FALSE(list->IsPresent());
    EXPECT_EQ(list->GetAclBuffer(), nullptr);
    list->MakePresent();
    const struct {
        const wchar_t* Sid;
        DWORD Used;     // 8 + entries (8 + SID length each)
        WORD AclSize;   // room kept, a half again when it had to grow
    } steps[] = {
        {L"S-1-1-0", 28, 44},        // 28 needed: 42, on a 4-byte boundary
        {L"S-1-5-32-544", 52, 80},   // 52 needed: 78 -> 80
        {L"S-1-5-11", 72, 80},       // fits
        {L"S-1-5-32-545", 96, 144},  // 96 needed: 144
    };
    for (const auto& step : steps) {
        ASSERT_GE(list->AddAce(Sid(step.Sid), GENERIC_READ, ACCESS_ALLOWED_ACE_TYPE, 0), 0) << step.Sid;
        EXPECT_EQ(list->GetUsedSize(), step.Used) << step.Sid;
        EXPECT_EQ(list->GetAclSize(), step.AclSize) << step.Sid;
        const ACL* acl = list->GetAclBuffer();
        EXPECT_EQ(acl->AclSize, step.AclSize);
        EXPECT_TRUE(IsValidAcl(const_cast<ACL*>(acl)));
    }
    // Every entry still reads its own account after the growth.
    EXPECT_EQ(SidOf(list->GetAce(0)), L"S-1-1-0");
    EXPECT_EQ(SidOf(list->GetAce(3)), L"S-1-5-32-545");
}

TEST(AccessListBuffer, AListNeverGrowsPastItsSixteenBitSize) {
    IAcl list = NewAcl();
    IAccount everyone = Sid(L"S-1-1-0");  // 20-byte entries
    int added = 0;
    while (list->AddAce(everyone, DWORD(added), ACCESS_ALLOWED_ACE_TYPE, 0) >= 0) ++added;
    EXPECT_EQ(added, (0xFFFC - 8) / 20);
    EXPECT_EQ(list->GetErrorCode(), DWORD(ERROR_ALLOTTED_SPACE_EXCEEDED));
    EXPECT_EQ(list->GetCount(), added);
    EXPECT_LE(list->GetAclSize(), kMaxAclSize);
    EXPECT_TRUE(list->Validate());
}

TEST(AccessListEntries, ObjectEntriesReadTheirSidWhereTheirFlagsPutIt) {
    const struct {
        DWORD Flags;
        GUID Type, Inherited;
    } cases[] = {
        {0, {}, {}},
        {ACE_OBJECT_TYPE_PRESENT, {0x11111111, 0x1111, 0x1111, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}}, {}},
        {ACE_INHERITED_OBJECT_TYPE_PRESENT, {}, {0x22222222, 0x2222, 0x2222, {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22}}},
        {3,
         {0x11111111, 0x1111, 0x1111, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}},
         {0x22222222, 0x2222, 0x2222, {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22}}},
    };
    for (const auto& c : cases) {
        auto raw = RawAcl({ObjectEntry(c.Flags, L"S-1-5-32-544")});
        IAcl list = AclOf(reinterpret_cast<const ACL*>(raw.data()), nullptr);
        ASSERT_TRUE(list->GetValid()) << c.Flags;
        IAce ace = list->GetAce(0);
        EXPECT_EQ(SidOf(ace), L"S-1-5-32-544") << c.Flags;
        EXPECT_EQ(ace->GetObjectFlags(), c.Flags);
        EXPECT_TRUE(IsEqualGUID(ace->GetObjectType(), c.Type)) << c.Flags;
        EXPECT_TRUE(IsEqualGUID(ace->GetInheritedObjectType(), c.Inherited)) << c.Flags;
    }
}

TEST(AccessListEntries, AddingAnObjectTypeMovesTheSidAndKeepsTheEntryWhole) {
    auto raw = RawAcl({ObjectEntry(0, L"S-1-5-18")});
    IAcl list = AclOf(reinterpret_cast<const ACL*>(raw.data()), nullptr);
    IAce ace = list->GetAce(0);
    GUID type{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    ace->SetInheritedObjectType(type);
    ace->SetObjectType(type);
    EXPECT_EQ(ace->GetObjectFlags(), 3u);
    EXPECT_EQ(ace->GetAceSize(), 12 + 32 + 12);
    EXPECT_TRUE(list->IsModified());
    IAcl reread = AclOf(list->GetAclBuffer(), nullptr);
    EXPECT_EQ(SidOf(reread->GetAce(0)), L"S-1-5-18");
    EXPECT_TRUE(IsEqualGUID(reread->GetAce(0)->GetInheritedObjectType(), type));
}

TEST(AccessListEntries, EntriesThatDoNotFitTheirListOrSidsThatDoNotFitTheirEntryAreRefused) {
    auto entry = ObjectEntry(0, L"S-1-5-18");
    auto overlong = RawAcl({entry});
    overlong[8 + 2] = BYTE(entry.size() + 4);  // the entry claims bytes past the list
    EXPECT_EQ(AclOf(reinterpret_cast<const ACL*>(overlong.data()), nullptr)->GetErrorCode(), DWORD(ERROR_INVALID_ACL));

    entry[8] = ACE_OBJECT_TYPE_PRESENT;  // claims a GUID the entry does not hold: the SID runs past its end
    auto raw = RawAcl({entry});
    IAcl list = AclOf(reinterpret_cast<const ACL*>(raw.data()), nullptr);
    ASSERT_TRUE(list->GetValid());
    EXPECT_FALSE(list->GetAce(0)->GetAccount()->GetValid());
}

TEST(AccessListEntries, IndexAndKindErrorsAreRecorded) {
    IAcl list = NewAcl();
    list->AddAce(Sid(L"S-1-1-0"), GENERIC_ALL, ACCESS_ALLOWED_ACE_TYPE, 0);
    IAce outside = list->GetAce(1);
    EXPECT_FALSE(outside->GetValid());
    EXPECT_EQ(outside->GetErrorCode(), kErrorIndexOutOfRange);
    EXPECT_FALSE(list->Delete(-1));
    EXPECT_EQ(list->GetErrorCode(), kErrorInvalidIndex);
    IAce ace = list->GetAce(0);
    EXPECT_FALSE(ace->SetAceType(ACCESS_ALLOWED_OBJECT_ACE_TYPE));
    EXPECT_EQ(ace->GetErrorCode(), kErrorAceKindChange);
    EXPECT_EQ(ace->GetAceType(), ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_THROW(NewAce(Sid(L"S-1-1-0"), 1, ACCESS_ALLOWED_OBJECT_ACE_TYPE, 0), EEngineError);
    EXPECT_EQ(list->Add(NewAce(InvalidAccount(5), 1, 0, 0)), -1);
    EXPECT_EQ(list->GetErrorCode(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(AccessListEntries, AnEntryAddedToTwoListsIsCopiedAndADeletedOneKeepsItsBytes) {
    IAce ace = NewAce(Sid(L"S-1-5-11"), GENERIC_READ, ACCESS_ALLOWED_ACE_TYPE, 0);
    IAcl first = NewAcl(), second = NewAcl();
    first->Add(ace);
    second->Add(ace);
    first->GetAce(0)->SetAccess(GENERIC_ALL);
    EXPECT_EQ(second->GetAce(0)->GetAccess(), DWORD(GENERIC_READ));
    IAce held = first->GetAce(0);
    first->Delete(0);
    EXPECT_EQ(held->GetAccess(), DWORD(GENERIC_ALL));
    EXPECT_FALSE(held->GetOwnerAcl()->GetValid());
    EXPECT_EQ(held->GetErrorCode(), kErrorAceWithoutAcl);
}

TEST(AccessListEntries, FileAccessReplacesTheAccountsEntriesBeforeTheInheritedOnes) {
    IAcl list = NewAcl();
    IAccount users = Sid(L"S-1-5-32-545");
    list->AddAce(users, GENERIC_READ, ACCESS_DENIED_ACE_TYPE, 0);
    list->AddAce(Sid(L"S-1-5-18"), GENERIC_ALL, ACCESS_ALLOWED_ACE_TYPE, 0);
    list->AddAce(Sid(L"S-1-1-0"), GENERIC_READ, ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE);
    list->AddAce(users, GENERIC_READ, ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE);
    ASSERT_TRUE(list->SetFileAccess(users, 1));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(SidOf(list->GetAce(0)), L"S-1-5-18");
    EXPECT_EQ(SidOf(list->GetAce(1)), L"S-1-5-32-545");
    EXPECT_EQ(list->GetAce(1)->GetAccess(), 0x1F01FFu);
    EXPECT_EQ(list->GetAce(1)->GetAceFlags(), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(SidOf(list->GetAce(2)), L"S-1-1-0");
}

TEST(AccessListEntries, ClearLeavesAnEmptyPresentListAndMakeNullNone) {
    IAcl list = NewAcl();
    list->AddAce(Sid(L"S-1-1-0"), GENERIC_ALL, ACCESS_ALLOWED_ACE_TYPE, 0);
    list->Clear();
    EXPECT_TRUE(list->IsPresent());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetUsedSize(), 8u);
    list->MakeNull();
    EXPECT_FALSE(list->IsPresent());
    EXPECT_EQ(list->GetAclBuffer(), nullptr);
}

}  // namespace
}  // namespace kf
