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
