// A page with a form shown by the viewer under Wine, driven by window
// messages: text typed, a check box and a radio button clicked, reset and
// submit; the submission reaches the viewer's event only. A screenshot is
// saved for review.
#include <gtest/gtest.h>

#include "html/FormWindows.h"
#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr const char* kPage = R"(<html><body>
<h3>Register</h3>
<form action="register.cgi" method=post>
Name: <input name=user value="guest"><br>
Password: <input type=password name=pw><br>
<input type=checkbox name=news> News
<input type=radio name=size value=s checked> Small <input type=radio name=size value=l> Large<br>
<select name=colour><option>red<option selected>green</select>
<textarea name=note rows=2 cols=20>hello</textarea><br>
<input type=submit name=go value="Send"> <input type=reset>
</form>
<div style="height:900px">tall</div>
</body></html>)";

struct TRecorder : TObject {
    void Submit(TObject*, const std::wstring& action, const std::wstring&, const std::wstring&,
                const std::wstring& method, const std::vector<std::wstring>& results) {
        submissions.push_back(results);
        last = method + L" " + action;
    }
    std::vector<std::vector<std::wstring>> submissions;
    std::wstring last;
};

class FormPage : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder / L"form.htm", kPage);
        viewer.SetParent(&form);
        form.SetBounds(0, 0, 520, 460);
        viewer.SetBounds(0, 0, 500, 420);
        viewer.OnFormSubmit = TFormSubmitEvent::Bind<&TRecorder::Submit>(&recorder);
        form.Show();
        viewer.LoadFromFile(folder / L"form.htm");
        DispatchPendingMessages();
    }
    void TearDown() override { viewer.SetParent(nullptr); }
    TFormControlObj& Control(size_t index) { return *viewer.Document().Tree->FormControls.at(index); }
    HWND Window(size_t index) { return Control(index).TheControl()->Handle(); }
    void Type(size_t index, const std::wstring& text) {
        SetFocus(Window(index));
        SendMessageW(Window(index), EM_SETSEL, 0x7FFF, 0x7FFF);
        for (wchar_t ch : text) SendMessageW(Window(index), WM_CHAR, ch, 0);
    }
    void Click(size_t index) {
        SendMessageW(Window(index), BM_CLICK, 0, 0);
        DispatchPendingMessages();
    }
    RECT Place(size_t index) {
        RECT rect{};
        GetWindowRect(Window(index), &rect);
        MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    TempDir folder;
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    TRecorder recorder;
};

using TLines = std::vector<std::wstring>;

}  // namespace

TEST_F(FormPage, TypedCheckedResetAndSubmitted) {
    // 0 user, 1 pw, 2 news, 3 small, 4 large, 5 colour, 6 note, 7 send, 8 reset.
    ASSERT_EQ(viewer.Document().Tree->FormControls.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsWindowVisible(Window(i)));
        EXPECT_EQ(GetParent(Window(i)), viewer.Handle());
        EXPECT_GE(Place(i).left, 0);
    }
    // Each control sits after its label, in reading order.
    EXPECT_LT(Place(0).top, Place(1).top);
    EXPECT_LT(Place(3).left, Place(4).left);
    Type(0, L"!");
    Type(1, L"secret");
    Click(2);
    Click(4);
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-form-page.png");
    Click(7);
    ASSERT_EQ(recorder.submissions.size(), 1u);
    EXPECT_EQ(recorder.last, L"post register.cgi");
    EXPECT_EQ(recorder.submissions[0], (TLines{L"user=guest!", L"pw=secret", L"news=on", L"size=l", L"colour=green",
                                               L"note=hello", L"go=Send"}));
    Click(8);
    Type(0, L"?");
    // Enter in a one-line edit submits the form without an extra field.
    SendMessageW(Window(0), WM_CHAR, VK_RETURN, 0);
    DispatchPendingMessages();
    ASSERT_EQ(recorder.submissions.size(), 2u);
    EXPECT_EQ(recorder.submissions[1], (TLines{L"user=guest?", L"pw=", L"size=s", L"colour=green", L"note=hello"}));
}

TEST_F(FormPage, ControlsMoveWithTheScrollAndLeaveTheViewOutOfSight) {
    const RECT before = Place(0);
    SendMessageW(viewer.Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), 0);
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    EXPECT_EQ(Place(0).top, before.top - 20);
    EXPECT_EQ(Place(0).left, before.left);
    SendMessageW(viewer.Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 600), 0);
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    EXPECT_EQ(Place(0).left, kParkedLeft);
    // Focus on a control out of view scrolls it back into view.
    SetFocus(Window(0));
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    EXPECT_GE(Place(0).left, 0);
    EXPECT_GE(Place(0).top, 0);
}

TEST_F(FormPage, ASubmitThatLoadsAnotherDocumentDropsTheEventsLeft) {
    struct TLoader : TObject {
        void Submit(TObject*, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                    const std::vector<std::wstring>&) {
            ++count;
            viewer->LoadTextFromString(L"thanks");
        }
        THtmlViewer* viewer = nullptr;
        int count = 0;
    } loader;
    loader.viewer = &viewer;
    viewer.OnFormSubmit = TFormSubmitEvent::Bind<&TLoader::Submit>(&loader);
    // Two submissions queued before either is delivered: the first loads a
    // new document, and the second (of the old form) is dropped.
    SendMessageW(Window(0), WM_CHAR, VK_RETURN, 0);
    SendMessageW(Window(0), WM_CHAR, VK_RETURN, 0);
    DispatchPendingMessages();
    EXPECT_EQ(loader.count, 1);
    EXPECT_TRUE(viewer.Document().Tree->FormControls.empty());
}

// Controls the style hides never show and the keyboard does not reach; a
// control placed absolutely stands at its offsets, out of the line.
TEST(FormStyles, HiddenAndPlacedControls) {
    TempDir folder;
    WriteBytes(folder / L"styled.htm",
               R"(<html><body style="margin:0"><form><input name=a style="display:none">
<input name=b style="visibility:hidden"><button name=c style="visibility:hidden">B</button>
<select name=d style="display:none"><option>x</select>
<input name=e style="position:absolute;left:200px;top:150px;margin:0">text</form></body></html>)");
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 520, 460);
    viewer.SetBounds(0, 0, 500, 420);
    form.Show();
    viewer.LoadFromFile(folder / L"styled.htm");
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    const auto& controls = viewer.Document().Tree->FormControls;
    ASSERT_EQ(controls.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(IsWindowVisible(controls[i]->TheControl()->Handle())) << i;
    const HWND placed = controls[4]->TheControl()->Handle();
    EXPECT_TRUE(IsWindowVisible(placed));
    RECT rect{};
    GetWindowRect(placed, &rect);
    MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_NEAR(rect.left, 200, 2);
    EXPECT_NEAR(rect.top, 150, 2);
    viewer.SetParent(nullptr);
}
