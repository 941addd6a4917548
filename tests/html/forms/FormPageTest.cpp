// A page with a form shown by the viewer under Wine, driven by window
// messages: text typed, a check box and a radio button clicked, reset and
// submit; the submission reaches the viewer's event only. A screenshot is
// saved for review.
#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "html/DocumentCaret.h"
#include "html/FormWindows.h"
#include "html/HtmlDevice.h"
#include "html/HtmlForm.h"
#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/ShownViewer.h"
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

namespace {

// Pages of styled controls, 500 pixels wide.
class FormStyles : public ShownViewer {
protected:
    void Show(const std::string& html) { ShowViewer(html, 500, 420); }
    const std::vector<TFormControlObj*>& Controls() { return viewer.Document().Tree->FormControls; }
    // The control's window in the viewer's client points.
    RECT WindowOf(size_t i) {
        RECT rect{};
        GetWindowRect(Controls().at(i)->TheControl()->Handle(), &rect);
        MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // Where the first Text of the page starts: its x and its line's top.
    POINT TextAt(std::wstring_view text) {
        const ThtDocument& document = *viewer.Document().Tree;
        ThtScreenDevice device;
        int x = -1, y = -1;
        EXPECT_TRUE(DocumentCaretToPoint(document, device, DocumentFind(document, 0, text, true, false), x, y));
        return {x, y};
    }
};

}  // namespace

// A window that takes another size than the one it is asked for (a
// drop-down takes the height its face gives, whatever the style asks) is
// not asked again at each paint: each move asked for another paint, which
// moved it again, and the message loop never went idle (a setup's wizard
// spun and never showed the page its Back button led to). A page of every
// kind of control, in heights their windows may not take, leaves the
// thread's queue empty after a bounded count of messages.
TEST_F(FormStyles, APageOfControlsLeavesTheMessageLoopIdle) {
    WriteBytes(folder / L"page.htm", R"(<html><body><form>
<select style="height:40px"><option>a<option>b</select> <select style="height:12px"><option>a</select>
<select size=3 style="height:41px"><option>a<option>b</select> <select multiple style="height:15px"><option>a</select>
<input style="height:40px"> <input type=password style="height:11px"> <input type=file style="height:42px">
<input type=submit style="height:43px"> <input type=reset style="height:12px"> <button style="height:44px">b</button>
<textarea style="height:45px"></textarea> <textarea style="height:13px"></textarea>
<input type=checkbox style="height:46px"> <input type=radio style="height:47px">
</form></body></html>)");
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 520, 460);
    viewer.SetBounds(0, 0, 500, 420);
    form.Show();
    viewer.LoadFromFile(folder / L"page.htm");
    // Showing the page, and painting it again as a window over it asks,
    // takes some tens of messages each; a loop, without end.
    for (const char* paint : {"shown", "painted again"}) {
        constexpr int kMost = 5000;
        int dispatched = 0;
        for (MSG message; dispatched < kMost && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++dispatched) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        EXPECT_LT(dispatched, kMost) << paint;
        InvalidateRect(viewer.Handle(), nullptr, TRUE);
    }
    EXPECT_EQ(Controls().size(), 15u);
    for (const TFormControlObj* control : Controls()) EXPECT_TRUE(IsWindowVisible(control->TheControl()->Handle()));
}

// Controls the style hides never show and the keyboard does not reach.
TEST_F(FormStyles, HiddenControls) {
    Show(R"(<html><body style="margin:0"><form><input name=a style="display:none">
<input name=b style="visibility:hidden"><button name=c style="visibility:hidden">B</button>
<select name=d style="display:none"><option>x</select></form></body></html>)");
    ASSERT_EQ(Controls().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(IsWindowVisible(Controls()[i]->TheControl()->Handle())) << i;
}

// A control placed absolutely takes no room in its line: without offsets
// it stands where the line puts it (each at its own place, none over the
// first line); a left or right and a top offset count from the page, or
// from the padding box of a positioned block around it.
TEST_F(FormStyles, ControlsPlacedOutOfTheirLine) {
    Show(R"(<html><body style="margin:0"><form>
<p style="margin:0">first<select name=a style="position:absolute"><option>a</select>after</p>
<p style="margin:0">second<input name=b style="position:absolute">line</p>
<p style="margin:0">third<input name=c style="position:absolute;top:150px">end</p>
<p style="margin:0">fourth<input name=d style="position:absolute;right:20px;top:200px"></p>
<p style="margin:0">fifth<input name=e style="position:absolute;left:200px;top:250px;margin:0"></p>
<div style="position:relative;left:30px;margin:40px 0 0 100px;border:3px solid;padding:5px;height:60px">in div
<input name=f style="position:absolute;left:10px;top:20px"></div>
</form></body></html>)");
    ASSERT_EQ(Controls().size(), 6u);
    auto placed = [&](size_t i, POINT corner) {
        const TFormControlObj& control = *Controls()[i];
        return RECT{corner.x + control.HSpaceLeft, corner.y + control.VSpaceTop,
                    corner.x + control.HSpaceLeft + control.Width, corner.y + control.VSpaceTop + control.Height};
    };
    const POINT after = TextAt(L"after"), line = TextAt(L"line"), end = TextAt(L"end");
    const POINT inDiv = TextAt(L"in div");
    const TFormControlObj& d = *Controls()[3];
    const int rightEdge = viewer.Document().Tree->ArrangedWidth - 20;
    const RECT cases[] = {
        placed(0, after),
        placed(1, line),
        placed(2, {end.x, 150}),
        placed(3, {rightEdge - d.HSpaceRight - d.Width - d.HSpaceLeft, 200}),
        placed(4, {200, 250}),
        // The block is painted 30 pixels right of where its text was laid out.
        placed(5, {inDiv.x + 30 - 5 + 10, inDiv.y - 5 + 20}),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RECT shown = WindowOf(i), expected = cases[i];
        EXPECT_TRUE(IsWindowVisible(Controls()[i]->TheControl()->Handle())) << i;
        EXPECT_EQ(shown.left, expected.left) << i;
        EXPECT_EQ(shown.top, expected.top) << i;
        EXPECT_EQ(shown.right - shown.left, expected.right - expected.left) << i;
    }
    // The line's text goes on where the control would have started it.
    EXPECT_LT(after.x, WindowOf(0).left + 5);
    EXPECT_EQ(after.y, TextAt(L"first").y);
}

// A control placed by its offsets stands at its place from the first paint
// on, also when its line is below the first screen, and keeps it while the
// page scrolls; an offset past any page is held within bounds.
TEST_F(FormStyles, AControlPlacedFromBelowTheFirstScreenStandsAtItsPlace) {
    Show(R"(<html><body style="margin:0"><form><p style="margin:0;height:1500px">top</p>
<p style="margin:0">below<input name=a style="position:absolute;left:10px;top:10px"></p>
<p style="margin:0">far<input name=b style="position:absolute;left:2147483647px;top:2147483647px"></p>
</form></body></html>)");
    ASSERT_EQ(Controls().size(), 2u);
    const TFormControlObj& a = *Controls()[0];
    const HWND window = a.TheControl()->Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowOf(0).left, 10 + a.HSpaceLeft);
    EXPECT_EQ(WindowOf(0).top, 10 + a.VSpaceTop);
    for (int page = 0; page < 4; ++page) SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_NEXT, 0);
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    const int scrolled = GetScrollPos(viewer.Handle(), SB_VERT);
    ASSERT_GT(scrolled, 0);
    EXPECT_EQ(WindowOf(0).top, 10 + a.VSpaceTop - scrolled) << "its place on the page, above the view";
    for (int page = 0; page < 4; ++page) SendMessageW(viewer.Handle(), WM_KEYDOWN, VK_PRIOR, 0);
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    EXPECT_EQ(WindowOf(0).top, 10 + a.VSpaceTop);
    // Far right of and below the page, not wrapped round to its left and top.
    EXPECT_GT(WindowOf(1).left, 10000);
    EXPECT_GT(WindowOf(1).top, 10000);
}

// A hard-wrapped TEXTAREA submits its lines as the window shows them; under
// Wine one handed its marks apart keeps the page's lines and submits the
// page's text, where it sent the non-joiners it was handed. One of Latin
// words wraps.
TEST_F(FormStyles, AHardWrappedAreaSubmitsThePagesText) {
    const std::wstring marked = L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0644\x0627\x064B \x0644\x0627\x064B \x0644\x0627\x064B";
    Show("<html><body><form><textarea name=a wrap=hard cols=6>" + WideToUtf8(marked) +
         "</textarea><textarea name=b wrap=hard cols=6>words that wrap</textarea></form></body></html>");
    auto& form = *viewer.Document().Tree->Forms.at(0);
    std::vector<std::wstring> sent;
    viewer.Document().Tree->FormHooks.SubmitForm = [&](const TFormSubmission& s) { sent = s.Results; };
    form.SubmitTheForm(L"");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], L"a=" + marked);
    EXPECT_NE(sent[1].find(L"\r\n"), std::wstring::npos) << WideToUtf8(sent[1]);
}
