#pragma once
// A test suite over a form that a form fixture fills, read and shown anew
// for every test (one test's clicks leave nothing behind for the next), its
// screenshot saved beside the built fixtures.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "controls/DialogControls.h"
#include "tests/MessagePumping.h"
#include "tests/ui/FormFixtures.h"
#include "tests/ui/ScreenPixel.h"
#include "ui/Screenshot.h"

namespace kf::test {

template <typename Form>
class ShownFormSuite : public testing::Test {
protected:
    static void ShowForm(const std::string& text, const wchar_t* screenshot) {
        RegisterDialogControlClasses();
        page = new Form(nullptr);
        ReadFormFixture(*page, text);
        page->Show();
        DispatchPendingMessages();
        SaveWindowScreenshot(page->Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + screenshot);
    }
    void TearDown() override {
        delete page;
        page = nullptr;
    }
    template <typename T>
    static T& Find(const wchar_t* name) {
        return FindAs<T>(*page, name);
    }
    static LRESULT Send(TWinControl& control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(control.Handle(), message, wParam, lParam);
    }

    static inline Form* page = nullptr;
};

}  // namespace kf::test
