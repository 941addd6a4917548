#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "engine/core/Text.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/FormFixtures.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Bitmap.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/FormText.h"
#include "ui/Graphic.h"
#include "ui/Panels.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

using test::LenientReader;

std::string DesignerSavedPage() {
    return ReadPictureFile(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\designer-saved.txt");
}

// A page as the authoring designer saves it: each standard control with
// the published properties it stores when they are not at their default.
TEST(DesignerSavedPage, EveryStoredPropertyIsRead) {
    RegisterStandardClasses();
    std::string stream = ObjectTextToBinary(Utf8ToWide(DesignerSavedPage()));
    TForm page(nullptr);
    LenientReader reader(test::Bytes(stream));
    reader.ReadRootComponent(page);
    EXPECT_EQ(reader.Messages, std::vector<std::wstring>{});
}

HWND Window(TForm& page, const wchar_t* name) { return test::FindAs<TWinControl>(page, name).Handle(); }

bool HasStyle(TForm& page, const wchar_t* name, LONG_PTR style) {
    return (GetWindowLongPtrW(Window(page, name), GWL_STYLE) & style) == style;
}

std::wstring WindowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

TEST(DesignerSavedPage, StoredPropertiesReachTheWindows) {
    RegisterStandardClasses();
    TForm page(nullptr);
    test::ReadFormFixture(page, DesignerSavedPage());
    page.Show();
    test::DispatchPendingMessages();
    const struct {
        const char* What;
        std::function<bool()> Holds;
    } cases[] = {
        {"TEdit NumbersOnly takes digits only", [&] {
             HWND edit = Window(page, L"NameEdit");
             SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
             for (wchar_t c : {L'4', L'x', L'2'}) SendMessageW(edit, WM_CHAR, c, 1);
             return HasStyle(page, L"NameEdit", ES_NUMBER) && WindowText(edit) == L"42";
         }},
        {"TCheckBox WordWrap", [&] { return HasStyle(page, L"Agree", BS_MULTILINE); }},
        {"TRadioButton without WordWrap", [&] { return !HasStyle(page, L"Choice", BS_MULTILINE); }},
        {"TPanel ShowCaption", [&] { return !test::FindAs<TPanel>(page, L"Frame").ShowCaption(); }},
        {"TPanel VerticalAlignment", [&] {
             return test::FindAs<TPanel>(page, L"Frame").VerticalAlignment() == TVerticalAlignment::taAlignTop;
         }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.Holds()) << c.What;
}

// The setup's windows are made with the common controls of version 6 (its
// manifest asks for them), whose edit shows a prompt; the test program's
// are not, unless a context like the setup's is active.
class TCommonControls6 {
public:
    TCommonControls6() {
        test::WriteBytes(dir_ / L"cc6.manifest",
                         R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)"
                         R"(<dependency><dependentAssembly><assemblyIdentity type="win32" )"
                         R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*" )"
                         R"(publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency></assembly>)");
        const std::wstring path = dir_ / L"cc6.manifest";
        ACTCTXW context{sizeof(context)};
        context.lpSource = path.c_str();
        context_ = CreateActCtxW(&context);
        if (context_ != INVALID_HANDLE_VALUE) ActivateActCtx(context_, &cookie_);
    }
    ~TCommonControls6() {
        if (context_ == INVALID_HANDLE_VALUE) return;
        DeactivateActCtx(0, cookie_);
        ReleaseActCtx(context_);
    }
    bool Active() const { return context_ != INVALID_HANDLE_VALUE; }

private:
    test::TempDir dir_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

TEST(DesignerSavedPage, EditShowsItsTextHintWhileEmpty) {
    RegisterStandardClasses();
    TCommonControls6 controls;
    ASSERT_TRUE(controls.Active());
    TForm page(nullptr);
    test::ReadFormFixture(page, DesignerSavedPage());
    page.Show();
    wchar_t hint[32] = {};
    SendMessageW(Window(page, L"NameEdit"), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(hint), 32);
    EXPECT_EQ(std::wstring(hint), L"Name");
    // Set later, it reaches the window too.
    test::FindAs<TEdit>(page, L"NameEdit").SetTextHint(L"Your name");
    SendMessageW(Window(page, L"NameEdit"), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(hint), 32);
    EXPECT_EQ(std::wstring(hint), L"Your name");
}

// The rows of the panel's window where its caption's ink (the font's
// black) shows, as it paints itself.
std::pair<int, int> CaptionRows(TPanel& panel) {
    TBitmap picture(panel.Width(), panel.Height());
    const auto dc = reinterpret_cast<WPARAM>(picture.Canvas().Handle());
    SendMessageW(panel.Handle(), WM_ERASEBKGND, dc, 0);
    SendMessageW(panel.Handle(), WM_PRINTCLIENT, dc, PRF_CLIENT);
    GdiFlush();
    int first = -1, last = -1;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if ((picture.ScanLine(y)[x] & 0xFFFFFF) == 0) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}

TEST(DesignerSavedPage, PanelCaptionStandsWhereItsAlignmentPutsItOrNowhere) {
    RegisterStandardClasses();
    TForm page(nullptr);
    test::ReadFormFixture(page, "object P: TForm\n  ClientWidth = 400\n  ClientHeight = 300\n"
                                "  object Middle: TPanel\n    Width = 120\n    Height = 90\n    Caption = 'Panel'\n  end\n"
                                "  object Top: TPanel\n    Top = 100\n    Width = 120\n    Height = 90\n"
                                "    Caption = 'Panel'\n    VerticalAlignment = taAlignTop\n  end\n"
                                "  object Bottom: TPanel\n    Top = 200\n    Width = 120\n    Height = 90\n"
                                "    Caption = 'Panel'\n    VerticalAlignment = taAlignBottom\n  end\n"
                                "  object Hidden: TPanel\n    Left = 200\n    Width = 120\n    Height = 90\n"
                                "    Caption = 'Panel'\n    ShowCaption = False\n  end\nend\n");
    page.Show();
    auto [middleTop, middleBottom] = CaptionRows(test::FindAs<TPanel>(page, L"Middle"));
    auto [top, topBottom] = CaptionRows(test::FindAs<TPanel>(page, L"Top"));
    auto [bottomTop, bottom] = CaptionRows(test::FindAs<TPanel>(page, L"Bottom"));
    ASSERT_GE(middleTop, 0);
    EXPECT_LT(topBottom, middleTop);
    EXPECT_GT(bottomTop, middleBottom);
    EXPECT_LT(top, 20);
    EXPECT_GT(bottom, 70);
    EXPECT_EQ(CaptionRows(test::FindAs<TPanel>(page, L"Hidden")).first, -1);
}

}  // namespace
}  // namespace kf
