#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "engine/platform/AccessList.h"
#include "engine/platform/ItemList.h"

#include <string>
#include <vector>

namespace kf {
namespace {

struct TTag : TIBasic {
    explicit TTag(int value) : Value(value) {}
    int Value;
};

IBasic Tag(int value) { return std::make_shared<TTag>(value); }
int ValueOf(const IBasic& item) { return static_cast<const TTag&>(*item).Value; }

int ByValue(TICustomBasicList&, const IBasic& a, const IBasic& b, DWORD) { return ValueOf(a) - ValueOf(b); }

// What the handlers heard, one line per event.
std::vector<std::string> heard;

void Record(TICustomBasicList&, const IBasic& item, bool before, TChangeType type, int oldIndex, int index) {
    heard.push_back((before ? "before " : "after ") + std::to_string(int(type)) + " " +
                    std::to_string(ValueOf(item)) + " " + std::to_string(oldIndex) + ">" + std::to_string(index));
}

void RecordMethod(void* data, TICustomBasicList& list, const IBasic& item, bool before, TChangeType type,
                  int oldIndex, int index) {
    ++*static_cast<int*>(data);
    Record(list, item, before, type, oldIndex, index);
}

std::vector<int> Values(TICustomBasicList& list) {
    std::vector<int> values;
    for (int i = 0; i < list.GetCount(); ++i) values.push_back(ValueOf(list.GetItem(i)));
    return values;
}

TEST(ItemList, AFullListGrowsByHalfFromEightAndToSixteenBelow) {
    const struct {
        int Capacity, Grown;
    } cases[] = {{0, 16}, {7, 16}, {8, 12}, {20, 30}};
    for (const auto& c : cases) {
        auto list = std::make_shared<TICustomBasicList>();
        list->SetCapacity(c.Capacity);
        for (int i = 0; i <= c.Capacity; ++i) list->Add(Tag(i));
        EXPECT_EQ(list->GetCapacity(), c.Grown) << c.Capacity;
        EXPECT_EQ(list->GetCount(), c.Capacity + 1);
    }
}

TEST(ItemList, BadIndexesAndMissingItemsOrHandlersAreRecorded) {
    auto list = std::make_shared<TICustomBasicList>();
    list->Add(Tag(1));
    for (int index : {-1, 1}) {
        EXPECT_FALSE(list->Delete(index)) << index;
        EXPECT_EQ(list->GetErrorCode(), kErrorInvalidIndex);
        EXPECT_EQ(list->GetErrorText(), L"Invalid index.");
        EXPECT_THROW(list->GetItem(index), EEngineError) << index;
    }
    EXPECT_EQ(list->Insert(Tag(2), -1), -1);
    EXPECT_EQ(list->GetErrorCode(), kErrorInvalidIndex);
    EXPECT_EQ(list->Add(nullptr), -1);
    EXPECT_EQ(list->GetErrorCode(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(list->RemoveChangeEvent(Record));
    EXPECT_EQ(list->GetErrorCode(), DWORD(ERROR_FILE_NOT_FOUND));
    IBasic stranger = Tag(3);
    EXPECT_EQ(stranger->GetIndexIn(*list), -1);
    EXPECT_EQ(stranger->GetErrorCode(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(ItemList, HandlersHearEveryChangeAndMembershipsFollowThePositions) {
    heard.clear();
    auto list = std::make_shared<TICustomBasicList>();
    int calls = 0;
    list->AddChangeEvent(Record);
    list->AddChangeEvent(Record);  // once only
    list->AddChangeEventMethod({RecordMethod, &calls});
    IBasic first = Tag(1), second = Tag(2);
    EXPECT_EQ(list->Add(first), 0);
    EXPECT_EQ(list->Insert(second, 9), 1);  // past the end: appended
    EXPECT_EQ(list->Add(first), 0);          // already held: no event
    EXPECT_EQ(list->Insert(Tag(0), 0), 0);
    EXPECT_EQ(Values(*list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second->GetIndexIn(*list), 2);
    EXPECT_EQ(second->GetOldIndexIn(*list), 1);
    EXPECT_EQ(second->GetChangeTypeIn(*list), lctNew);
    ASSERT_TRUE(list->Delete(1));
    EXPECT_EQ(second->GetIndexIn(*list), 1);
    EXPECT_EQ(first->GetIndexIn(*list), -1);  // its membership ended
    EXPECT_EQ(calls, 8);
    const std::vector<std::string> expected = {
        "before 2 1 -1>0", "before 2 1 -1>0", "after 2 1 -1>0", "after 2 1 -1>0",
        "before 2 2 -1>1", "before 2 2 -1>1", "after 2 2 -1>1", "after 2 2 -1>1",
        "before 2 0 -1>0", "before 2 0 -1>0", "after 2 0 -1>0", "after 2 0 -1>0",
        "before 3 1 1>-1", "before 3 1 1>-1", "after 3 1 1>-1", "after 3 1 1>-1",
    };
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(list->RemoveChangeEvent(Record));
    EXPECT_TRUE(list->RemoveChangeEventMethod({RecordMethod, &calls}));
    heard.clear();
    list.reset();  // the items leave silently
    EXPECT_TRUE(heard.empty());
}

TEST(ItemList, ASortedListKeepsItsOrderAndRenumbersTheItems) {
    auto list = std::make_shared<TICustomBasicList>();
    IBasic five = Tag(5);
    for (const IBasic& item : {Tag(3), five, Tag(1)}) list->Add(item);
    EXPECT_TRUE(list->SetSortFunction(ByValue));
    EXPECT_EQ(Values(*list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(five->GetIndexIn(*list), 2);
    EXPECT_EQ(five->GetOldIndexIn(*list), 1);
    EXPECT_EQ(list->Add(Tag(4)), 2);
    EXPECT_EQ(list->Add(Tag(3)), 1);  // before the equal one
    list->SetSortAscending(false);
    EXPECT_EQ(Values(*list), (std::vector<int>{5, 4, 3, 3, 1}));
    EXPECT_EQ(list->Add(Tag(2)), 4);
    EXPECT_EQ(five->GetIndexIn(*list), 0);
}

TEST(ItemList, SelectionFocusAndPurgingFollowTheMemberships) {
    auto list = std::make_shared<TICustomBasicList>();
    IBasic a = Tag(1), b = Tag(2), c = Tag(3);
    for (const IBasic& item : {a, b, c}) list->Add(item);
    a->SetSelectedIn(*list, true);
    b->SetSelectedIn(*list, true);
    b->SetSelectedIn(*list, true);
    b->SetFocusedIn(*list, true);
    EXPECT_EQ(list->GetSelectedCount(), 2);
    EXPECT_EQ(list->GetFocusedItem(), b);
    list->Delete(1);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetFocusedItem(), nullptr);
    // A refresh: everything marked deleted, what is found again kept.
    list->MarkAllDeleted();
    list->Insert(b, 0);
    list->PurgeDeleted();
    EXPECT_EQ(Values(*list), (std::vector<int>{2}));
    EXPECT_EQ(list->GetSelectedCount(), 0);
    list->Pack();
    EXPECT_EQ(list->GetCapacity(), 1);
}

TEST(ItemList, AnAccessListIsAnItemListOfItsEntries) {
    heard.clear();
    IAcl acl = NewAcl();
    IAccount everyone = AccountByName(L"S-1-1-0"), system = AccountByName(L"S-1-5-18");
    IAce given = NewAce(everyone, 1, ACCESS_ALLOWED_ACE_TYPE, 0);
    acl->Add(given);
    acl->Insert(NewAce(system, 2, ACCESS_ALLOWED_ACE_TYPE, 0), 0);
    IAce held = acl->GetAce(1);
    EXPECT_EQ(held->GetIndexIn(*acl), 1);
    EXPECT_EQ(given->GetIndexIn(*acl), -1);  // the list holds a copy
    auto record = [](TICustomBasicList&, const IBasic& item, bool before, TChangeType type, int oldIndex, int) {
        if (!before) heard.push_back(std::to_string(int(type)) + " " + std::to_string(oldIndex) + " " +
                                     std::to_string(static_cast<TIAce&>(*item).GetAccess()));
    };
    acl->AddChangeEvent(record);
    EXPECT_TRUE(acl->RemoveAccount(everyone));
    EXPECT_EQ(heard, (std::vector<std::string>{"3 1 1"}));
    EXPECT_EQ(acl->GetUsedSize(), 8u + 8 + 12);
}

}  // namespace
}  // namespace kf
