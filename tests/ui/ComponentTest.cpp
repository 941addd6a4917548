#include <gtest/gtest.h>

#include "ProbeClasses.h"
#include "ui/UiError.h"

using namespace kf;
using namespace kf::probe;

TEST(Component, NamesAreUniquePerOwnerWithoutRegardToCase) {
    TProbeRoot root(nullptr);
    auto* a = new TProbe(&root);
    auto* b = new TProbe(&root);
    a->SetName(L"Button1");
    EXPECT_THROW(b->SetName(L"BUTTON1"), EComponentError);
    EXPECT_THROW(b->SetName(L"1abc"), EComponentError);
    EXPECT_THROW(b->SetName(L"a b"), EComponentError);
    a->SetName(L"BUTTON1");  // a new spelling of its own name is no clash
    EXPECT_EQ(root.FindComponent(L"button1"), a);
    TProbe other(nullptr);
    other.SetName(L"Button1");  // other owner, other namespace
    EXPECT_EQ(b->Name(), L"");
}

// Names are found as they are now: after a rename, a removal, and a move
// between owners that brings two of one name together (the one first in
// the list is found, the other once that one goes).
TEST(Component, FindComponentFollowsRenamesRemovalsAndMoves) {
    TProbeRoot root(nullptr), elsewhere(nullptr);
    auto* a = new TProbe(&root);
    auto* b = new TProbe(&root);
    a->SetName(L"First");
    b->SetName(L"Second");
    a->SetName(L"Renamed");
    EXPECT_EQ(root.FindComponent(L"first"), nullptr);
    EXPECT_EQ(root.FindComponent(L"RENAMED"), a);
    EXPECT_EQ(root.FindComponent(L"Second"), b);
    auto* moved = new TProbe(&elsewhere);
    moved->SetName(L"Second");
    root.InsertComponent(moved);
    EXPECT_EQ(elsewhere.FindComponent(L"Second"), nullptr);
    EXPECT_EQ(root.FindComponent(L"second"), b);
    delete b;
    EXPECT_EQ(root.FindComponent(L"second"), moved);
    delete moved;
    EXPECT_EQ(root.FindComponent(L"second"), nullptr);
    EXPECT_EQ(root.FindComponent(L"Renamed"), a);
}

TEST(Component, OwnerFreesOwnedAndPartnersHearOfIt) {
    auto* root = new TProbeRoot(nullptr);
    auto* a = new TProbe(root);
    TProbe watcher(nullptr);
    watcher.SetPartner(a);
    delete a;
    EXPECT_EQ(watcher.Partner(), nullptr);
    EXPECT_EQ(root->ComponentCount(), 0);

    auto* b = new TProbe(root);
    watcher.SetPartner(b);
    delete root;  // frees b
    EXPECT_EQ(watcher.Partner(), nullptr);
}
