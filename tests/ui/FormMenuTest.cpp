#include <gtest/gtest.h>

#include "ui/Form.h"

namespace kf {
namespace {

// A menu freed before its form leaves no menu bar behind.
TEST(FormMenu, AFreedMenuLeavesTheBar) {
    TForm form(nullptr);
    form.SetClientHeight(100);
    form.HandleNeeded();
    auto* menu = new TMainMenu(nullptr);
    auto* item = new TMenuItem(menu);
    item->SetCaption(L"&Help");
    menu->Items().Add(item);
    form.SetMenu(menu);
    ASSERT_NE(GetMenu(form.Handle()), nullptr);
    EXPECT_EQ(form.ClientHeight(), 100);
    delete menu;
    EXPECT_EQ(form.Menu(), nullptr);
    EXPECT_EQ(GetMenu(form.Handle()), nullptr);
}

}  // namespace
}  // namespace kf
