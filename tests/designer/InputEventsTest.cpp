// The input events every windowed control of the class layer has, on the
// controls that handle their focus, keys and mouse themselves and on the
// page itself: a page file binds them with the standard handler types, and
// each window message raises its event once, through the field the class
// layer keeps.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "controls/AeroButtons.h"
#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/DialogControls.h"
#include "html/HtmlViewer.h"
#include "tests/ui/FormFixtures.h"
#include "ui/ClassRegistry.h"
#include "ui/Form.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

class TInputPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void Enter(TObject* sender) { Note(sender, L"OnEnter"); }
    void Exit(TObject* sender) { Note(sender, L"OnExit"); }
    void KeyDown(TObject* sender, uint16_t&, TShiftState) { Note(sender, L"OnKeyDown"); }
    void KeyUp(TObject* sender, uint16_t&, TShiftState) { Note(sender, L"OnKeyUp"); }
    void KeyPress(TObject* sender, wchar_t&) { Note(sender, L"OnKeyPress"); }
    void MouseDown(TObject* sender, TMouseButton, TShiftState, int, int) { Note(sender, L"OnMouseDown"); }
    void MouseUp(TObject* sender, TMouseButton, TShiftState, int, int) { Note(sender, L"OnMouseUp"); }
    void MouseMove(TObject* sender, TShiftState, int, int) { Note(sender, L"OnMouseMove"); }

    std::vector<std::wstring> log;

private:
    void Note(TObject* sender, const wchar_t* event) {
        log.push_back(dynamic_cast<TComponent&>(*sender).Name() + L" " + event);
    }
};

const TClassInfo& TInputPage::StaticClassInfo() {
    using P = TInputPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &P::Enter>(L"PageEnter"),
        PublishedMethod<TNotifyEvent, &P::Exit>(L"PageExit"),
        PublishedMethod<TKeyEvent, &P::KeyDown>(L"PageKeyDown"),
        PublishedMethod<TKeyEvent, &P::KeyUp>(L"PageKeyUp"),
        PublishedMethod<TKeyPressEvent, &P::KeyPress>(L"PageKeyPress"),
        PublishedMethod<TMouseEvent, &P::MouseDown>(L"PageMouseDown"),
        PublishedMethod<TMouseEvent, &P::MouseUp>(L"PageMouseUp"),
        PublishedMethod<TMouseMoveEvent, &P::MouseMove>(L"PageMouseMove"),
    };
    static const TClassInfo info{L"TInputPage", &TForm::StaticClassInfo(), &Construct<P>, {}, {}, methods};
    return info;
}

// Each control binds every input event to the page.
std::string InputPageText() {
    std::string text = "object InputPage: TInputPage\n  ClientWidth = 400\n  ClientHeight = 200\n";
    int left = 8;
    for (const char* control : {"Check: TQzCheckBox", "Bitmap: TQzBmpButton", "Png: TAeroPngButton",
                                "Viewer: THtmlViewer"}) {
        text += std::string("  object ") + control + "\n    Left = " + std::to_string(left) +
                "\n    Top = 8\n    Width = 80\n    Height = 60\n"
                "    OnEnter = PageEnter\n    OnExit = PageExit\n    OnKeyDown = PageKeyDown\n"
                "    OnKeyUp = PageKeyUp\n    OnKeyPress = PageKeyPress\n    OnMouseDown = PageMouseDown\n"
                "    OnMouseMove = PageMouseMove\n    OnMouseUp = PageMouseUp\n  end\n";
        left += 96;
    }
    return text + "end\n";
}

TEST(InputEvents, EachMessageRaisesTheEventThePageBoundOnce) {
    RegisterDialogControlClasses();
    RegisterHtmlViewerClass();
    RegisterClasses({&TInputPage::StaticClassInfo()});
    TInputPage page(nullptr);
    test::ReadFormFixture(page, InputPageText());
    page.Show();

    const LPARAM at = MAKELPARAM(10, 10);
    const struct {
        UINT Message;
        WPARAM WParam;
        const wchar_t* Event;
    } messages[] = {
        {WM_SETFOCUS, 0, L"OnEnter"},          {WM_KILLFOCUS, 0, L"OnExit"},
        {WM_KEYDOWN, VK_SHIFT, L"OnKeyDown"},  {WM_KEYUP, VK_SHIFT, L"OnKeyUp"},
        {WM_CHAR, 'a', L"OnKeyPress"},         {WM_LBUTTONDOWN, MK_LBUTTON, L"OnMouseDown"},
        {WM_MOUSEMOVE, MK_LBUTTON, L"OnMouseMove"}, {WM_LBUTTONUP, 0, L"OnMouseUp"},
        {WM_RBUTTONDOWN, MK_RBUTTON, L"OnMouseDown"}, {WM_RBUTTONUP, 0, L"OnMouseUp"},
    };
    for (const wchar_t* name : {L"Check", L"Bitmap", L"Png", L"Viewer"}) {
        auto& control = test::FindAs<TWinControl>(page, name);
        // The page's handlers are the class layer's: code that knows the
        // control only as a windowed control sees and replaces them.
        EXPECT_TRUE(control.OnEnter && control.OnKeyPress && control.OnMouseMove) << testing::PrintToString(name);
        for (const auto& m : messages) {
            page.log.clear();
            SendMessageW(control.Handle(), m.Message, m.WParam, at);
            // A press may move the focus as well; its own event comes once.
            const std::wstring expected = std::wstring(name) + L" " + m.Event;
            EXPECT_EQ(std::count(page.log.begin(), page.log.end(), expected), 1)
                << testing::PrintToString(expected) << " " << testing::PrintToString(page.log);
        }
    }
}

// The raising of one message on Window, as a page file's handlers see it.
std::vector<std::wstring> Raised(TInputPage& page, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    page.log.clear();
    SendMessageW(window, message, wParam, lParam);
    return page.log;
}

using Log = std::vector<std::wstring>;

// The tree view raises its key and button releases through the class
// layer's fields, Alt held and the middle button too (its own fields took
// only the plain key and the left and right buttons).
TEST(InputEvents, ATreeViewRaisesEveryReleaseThePageBound) {
    RegisterStandardClasses();
    RegisterClasses({&TInputPage::StaticClassInfo()});
    TInputPage page(nullptr);
    test::ReadFormFixture(page,
                          "object InputPage: TInputPage\n  ClientWidth = 200\n  ClientHeight = 150\n"
                          "  object Tree: TTreeView\n    Left = 8\n    Top = 8\n    Width = 120\n    Height = 100\n"
                          "    OnKeyUp = PageKeyUp\n    OnMouseUp = PageMouseUp\n  end\nend\n");
    page.Show();
    auto& tree = test::FindAs<TWinControl>(page, L"Tree");
    EXPECT_TRUE(tree.OnKeyUp && tree.OnMouseUp);
    const LPARAM at = MAKELPARAM(10, 10);
    EXPECT_EQ(Raised(page, tree.Handle(), WM_KEYUP, VK_SHIFT, 0), Log{L"Tree OnKeyUp"});
    EXPECT_EQ(Raised(page, tree.Handle(), WM_SYSKEYUP, 'F', 0), Log{L"Tree OnKeyUp"});
    for (UINT message : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP})
        EXPECT_EQ(Raised(page, tree.Handle(), message, 0, at), Log{L"Tree OnMouseUp"}) << message;
}

// The page's own key and button events are the class layer's: a key that
// reaches the page's window itself (no control of the page has the focus)
// raises the page's OnKeyDown, and a press on a windowless control goes to
// that control, not to the page.
TEST(InputEvents, APageRaisesItsOwnKeysAndLeavesAWindowlessControlsPress) {
    RegisterDialogControlClasses();
    RegisterClasses({&TInputPage::StaticClassInfo()});
    TInputPage page(nullptr);
    test::ReadFormFixture(page,
                          "object InputPage: TInputPage\n  ClientWidth = 200\n  ClientHeight = 150\n"
                          "  OnKeyDown = PageKeyDown\n  OnMouseDown = PageMouseDown\n"
                          "  object Glow: TGlowLabel\n    Left = 8\n    Top = 8\n    Width = 60\n    Height = 20\n"
                          "    AutoSize = False\n    Caption = 'Glow'\n    OnMouseDown = PageMouseDown\n  end\nend\n");
    page.Show();
    TWinControl& window = page;
    EXPECT_TRUE(window.OnKeyDown && window.OnMouseDown);
    EXPECT_EQ(Raised(page, page.Handle(), WM_KEYDOWN, VK_RIGHT, 0), Log{L"InputPage OnKeyDown"});
    EXPECT_EQ(Raised(page, page.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15)), Log{L"Glow OnMouseDown"});
    SendMessageW(page.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 15));
    EXPECT_EQ(Raised(page, page.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100)),
              Log{L"InputPage OnMouseDown"});
    SendMessageW(page.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
}

}  // namespace
}  // namespace kf
