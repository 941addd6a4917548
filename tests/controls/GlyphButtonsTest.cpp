#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/ControlPainting.h"
#include "controls/DialogControls.h"
#include "engine/core/Text.h"
#include "tests/ForegroundRun.h"
#include "tests/controls/ShownForm.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/Application.h"
#include "ui/ClassRegistry.h"
#include "ui/Form.h"
#include "ui/Panels.h"

namespace kf {
namespace {

// The page of the fixture: it publishes the handler the file binds.
class TQzPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void QzClick(TObject* sender) { clicks.push_back(dynamic_cast<TComponent*>(sender)->Name()); }
    std::vector<std::wstring> clicks;
};

const TClassInfo& TQzPage::StaticClassInfo() {
    static const TMethodInfo methods[] = {PublishedMethod<TNotifyEvent, &TQzPage::QzClick>(L"QzClick")};
    static const TClassInfo info{L"TQzPage", &TForm::StaticClassInfo(), &Construct<TQzPage>, {}, {}, methods};
    return info;
}

using test::ScreenPixel;

class QzPage : public test::ShownFormSuite<TQzPage> {
protected:
    void SetUp() override {
        RegisterClasses({&TQzPage::StaticClassInfo()});
        ShowForm(test::QzFormText(), L"qz-page.png");
    }

    static void ClickAt(TWinControl& control, int x, int y) {
        Send(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    static void Click(TWinControl& control) { ClickAt(control, 3, 3); }
};

TEST_F(QzPage, StreamedPropertiesShowInTheWindows) {
    auto& hot = Find<TQzCheckBox>(L"HotCheck");
    auto& gray = Find<TQzCheckBox>(L"GrayCheck");
    auto& classic = Find<TQzCheckBox>(L"ClassicCheck");
    auto& flat = Find<TQzCheckBox>(L"FlatCheck");
    auto& custom = Find<TQzCheckBox>(L"CustomCheck");
    auto& radio1 = Find<TQzRadioButton>(L"QzRadio1");
    auto& radio2 = Find<TQzRadioButton>(L"QzRadio2");
    auto& radio3 = Find<TQzRadioButton>(L"QzRadio3");
    auto tabStop = [](TWinControl& c) { return (GetWindowLongPtrW(c.Handle(), GWL_STYLE) & WS_TABSTOP) != 0; };
    struct Row {
        const char* What;
        int64_t Streamed, Shown;
    } rows[] = {
        {"HotCheck State", static_cast<int>(hot.State()), Send(hot, BM_GETCHECK)},
        {"GrayCheck State", static_cast<int>(gray.State()), Send(gray, BM_GETCHECK)},
        {"ClassicCheck Checked", classic.Checked(), Send(classic, BM_GETCHECK)},
        {"QzRadio1 Checked", radio1.Checked(), Send(radio1, BM_GETCHECK)},
        {"QzRadio1 TabStop", radio1.TabStop(), tabStop(radio1)},
        {"QzRadio2 TabStop", radio2.TabStop(), tabStop(radio2)},
        {"HotCheck TabStop", hot.TabStop(), tabStop(hot)},
        {"DisabledButton Enabled", Find<TQzBmpButton>(L"DisabledButton").Enabled(),
         IsWindowEnabled(Find<TQzBmpButton>(L"DisabledButton").Handle())},
    };
    for (const Row& row : rows) EXPECT_EQ(row.Streamed, row.Shown) << row.What;
    EXPECT_EQ(Send(hot, BM_GETCHECK), 1);
    EXPECT_EQ(Send(gray, BM_GETCHECK), 2);
    EXPECT_EQ(Send(radio2, BM_GETCHECK), 0);
    EXPECT_FALSE(tabStop(radio2));

    // Values the file sets and the defaults of what it leaves out.
    EXPECT_EQ(hot.AlignmentVertical(), TAlignmentVertical::avCenter);
    EXPECT_EQ(gray.AlignmentVertical(), TAlignmentVertical::avTop);
    EXPECT_EQ(gray.HotTrackStyle(), TQzHotTrackStyle::htsFrame);
    EXPECT_EQ(classic.TextStyle(), TQzTextStyle::tsRaised);
    EXPECT_TRUE(flat.HotTrack()) << "the older Flat entry";
    EXPECT_TRUE(flat.ReadOnly());
    EXPECT_TRUE(custom.UseCustomGlyphs());
    EXPECT_EQ(custom.GlyphSize().cx, 13);
    EXPECT_EQ(radio3.Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(radio3.GlyphPosition().x, radio3.Width() - 13);
    // Auto-sized from the caption, the glyph and their spacing.
    EXPECT_NE(hot.Width(), 180);

    auto& next = Find<TQzBmpButton>(L"NextButton");
    EXPECT_EQ(next.Width(), 74) << "a 70 x 24 bitmap in a new-style button border";
    EXPECT_EQ(next.Height(), 28);
    EXPECT_TRUE(Find<TQzBmpButton>(L"GroupA").Down());
    EXPECT_EQ(Find<TQzBmpButton>(L"GroupA").State(), TQzBmpButton::TState::StayDown);
}

TEST_F(QzPage, GlyphsOnScreenArePixelArt) {
    auto& hot = Find<TQzCheckBox>(L"HotCheck");
    POINT g = hot.GlyphPosition();
    EXPECT_EQ(g.y, (hot.Height() - 13) / 2) << "centred";
    EXPECT_EQ(ScreenPixel(hot.Handle(), g.x, g.y), clNavy);            // frame corner
    EXPECT_EQ(ScreenPixel(hot.Handle(), g.x + 2, g.y + 2), clWhite);   // interior
    EXPECT_EQ(ScreenPixel(hot.Handle(), g.x + 9, g.y + 3), clRed);     // mark, row 3
    EXPECT_EQ(ScreenPixel(hot.Handle(), g.x + 3, g.y + 7), clRed);     // mark, row 7

    auto& gray = Find<TQzCheckBox>(L"GrayCheck");
    g = gray.GlyphPosition();
    EXPECT_EQ(g.y, 2) << "avTop";
    EXPECT_EQ(ScreenPixel(gray.Handle(), g.x + 6, g.y + 6), clBlue);   // grey square in the mark colour
    EXPECT_EQ(ScreenPixel(gray.Handle(), g.x + 2, g.y + 2), clYellow); // fill

    auto& radio = Find<TQzRadioButton>(L"QzRadio1");
    g = radio.GlyphPosition();
    EXPECT_EQ(ScreenPixel(radio.Handle(), g.x + 6, g.y + 6), clNavy);  // the dot
    EXPECT_EQ(ScreenPixel(radio.Handle(), g.x + 6, g.y), clNavy);      // the circle
    // Its corners show the control's colour: the panel's, as it follows its parent.
    EXPECT_EQ(ScreenPixel(radio.Handle(), g.x, g.y), TColor{0xF0CAA6} /* clSkyBlue */);

    // Transparent: the panel shows through the corners and the key colour never does.
    auto& transparent = Find<TQzRadioButton>(L"QzRadio2");
    g = transparent.GlyphPosition();
    EXPECT_EQ(ScreenPixel(transparent.Handle(), g.x, g.y), TColor{0xF0CAA6} /* clSkyBlue */);
    EXPECT_NE(ScreenPixel(transparent.Handle(), g.x + 4, g.y), 0x008080);

    auto& custom = Find<TQzCheckBox>(L"CustomCheck");
    g = custom.GlyphPosition();
    EXPECT_EQ(ScreenPixel(custom.Handle(), g.x + 6, g.y + 6), 0x0080FF) << "cell 1 of the custom glyphs";
    EXPECT_EQ(ScreenPixel(custom.Handle(), g.x, g.y), 0xC00000);
}

TEST_F(QzPage, RadioButtonsOfOneParentExcludeEachOther) {
    auto& radio1 = Find<TQzRadioButton>(L"QzRadio1");
    auto& radio2 = Find<TQzRadioButton>(L"QzRadio2");
    auto& radio3 = Find<TQzRadioButton>(L"QzRadio3");
    Click(radio2);
    EXPECT_TRUE(radio2.Checked());
    EXPECT_FALSE(radio1.Checked());
    EXPECT_TRUE(radio2.TabStop());
    EXPECT_FALSE(radio1.TabStop());
    EXPECT_EQ(page->clicks, std::vector<std::wstring>{L"QzRadio2"});

    radio3.SetReadOnly(true);
    EXPECT_TRUE(radio1.ReadOnly()) << "read-only goes to the siblings";
    Click(radio1);
    EXPECT_FALSE(radio1.Checked());
    radio1.SetChecked(true);  // code still can
    EXPECT_TRUE(radio1.Checked());
    EXPECT_FALSE(radio2.Checked());
    radio3.SetReadOnly(false);
}

TEST_F(QzPage, CheckBoxCyclesByClicksAndKeys) {
    auto& gray = Find<TQzCheckBox>(L"GrayCheck");
    gray.SetState(TCheckBoxState::cbUnchecked);
    for (TCheckBoxState expected : {TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked}) {
        Click(gray);
        EXPECT_EQ(gray.State(), expected);
    }
    gray.SetAllowGrayed(false);
    Click(gray);
    EXPECT_EQ(gray.State(), TCheckBoxState::cbChecked);
    Click(gray);
    EXPECT_EQ(gray.State(), TCheckBoxState::cbUnchecked);
    gray.SetAllowGrayed(true);

    // Released outside the box: no change.
    Send(gray, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Send(gray, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 300));
    EXPECT_FALSE(gray.PressedLook());
    Send(gray, WM_LBUTTONUP, 0, MAKELPARAM(3, 300));
    EXPECT_EQ(gray.State(), TCheckBoxState::cbUnchecked);

    // The space bar toggles on its release; Escape in between cancels.
    Send(gray, WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(gray.PressedLook());
    Send(gray, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(gray.State(), TCheckBoxState::cbGrayed);
    Send(gray, WM_KEYDOWN, VK_SPACE);
    Send(gray, WM_KEYDOWN, VK_ESCAPE);
    Send(gray, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(gray.State(), TCheckBoxState::cbGrayed);
}

TEST_F(QzPage, ReadOnlyCheckBoxIgnoresTheUserButNotCode) {
    auto& hot = Find<TQzCheckBox>(L"HotCheck");
    hot.SetReadOnly(true);
    hot.SetState(TCheckBoxState::cbChecked);
    page->clicks.clear();
    Click(hot);
    Send(hot, WM_KEYDOWN, VK_SPACE);
    Send(hot, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(hot.State(), TCheckBoxState::cbChecked);
    EXPECT_TRUE(page->clicks.empty());
    hot.SetChecked(false);
    EXPECT_EQ(hot.State(), TCheckBoxState::cbUnchecked);
    EXPECT_EQ(page->clicks, std::vector<std::wstring>{L"HotCheck"});
    hot.SetReadOnly(false);
    hot.SetChecked(true);
}

TEST_F(QzPage, AutoSizeFitsCaptionAndGlyph) {
    auto& box = *new TQzCheckBox(page);
    box.SetParent(page);
    box.SetBounds(12, 250, 300, 40);
    box.HandleNeeded();
    box.SetText(L"Sixty pixels of text");
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(box.Font());
    SIZE text = canvas.TextExtent(L"Sixty pixels of text");
    box.SetAutoSize(true);
    EXPECT_EQ(box.Width(), text.cx + 13 + 6);
    EXPECT_EQ(box.Height(), std::max(15L, text.cy + 2));
    EXPECT_EQ(box.Left(), 12);
    // With the glyph on the right, the right edge stays.
    int right = box.Left() + box.Width();
    box.SetAlignment(TAlignment::taLeftJustify);
    box.SetText(L"Longer text than before");
    box.SetAutoSize(true);
    EXPECT_EQ(box.Left() + box.Width(), right);
    delete &box;
}

TEST_F(QzPage, BitmapButtonGroupsAndClicks) {
    auto& a = Find<TQzBmpButton>(L"GroupA");
    auto& b = Find<TQzBmpButton>(L"GroupB");
    auto& next = Find<TQzBmpButton>(L"NextButton");
    Click(next);
    EXPECT_EQ(page->clicks, std::vector<std::wstring>{L"NextButton"});

    Click(b);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    Click(b);
    EXPECT_TRUE(b.Down()) << "an exclusive group's down button stays down";
    b.SetAllowAllUp(true);
    EXPECT_TRUE(a.AllowAllUp()) << "the group shares AllowAllUp";
    Click(b);
    EXPECT_FALSE(b.Down());
    b.SetAllowAllUp(false);

    // Released outside: no click, and a button that was not down stays up.
    page->clicks.clear();
    Send(a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Send(a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 3));
    EXPECT_EQ(a.State(), TQzBmpButton::TState::Up);
    Send(a, WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(page->clicks.empty());

    // Space and release of any key click once; Enter at once.
    Send(next, WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(next.State(), TQzBmpButton::TState::Pressed);
    Send(next, WM_KEYUP, 'A');
    Send(next, WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(page->clicks, (std::vector<std::wstring>{L"NextButton", L"NextButton"}));
}

TEST_F(QzPage, BitmapButtonLayoutAndDisabledLook) {
    auto& a = Find<TQzBmpButton>(L"GroupA");
    TBitmap bitmap(16, 16);
    a.SetText(L"Caption");
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(a.Font());
    int tw = canvas.TextExtent(L"Caption").cx;
    auto layout = a.CalcLayout({0, 0, 100, 40}, &bitmap);
    int m = (100 - (16 + tw)) / 3;
    EXPECT_EQ(layout.Bitmap.left, m);
    EXPECT_EQ(layout.Caption.left, m + 16 + m);
    EXPECT_EQ(layout.Bitmap.top, 12);
    a.SetMargin(-2);
    EXPECT_EQ(a.Margin(), -1) << "below -1 is ignored";
    a.SetMargin(5);
    a.SetSpacing(3);
    layout = a.CalcLayout({0, 0, 100, 40}, &bitmap);
    EXPECT_EQ(layout.Bitmap.left, 5);
    EXPECT_EQ(layout.Caption.left, 24);
    a.SetMargin(-1);
    a.SetSpacing(-1);
    a.SetText(L"Group A");

    // Without a Disabled bitmap: the Up bitmap's dark pixels in button-shadow.
    auto& disabled = Find<TQzBmpButton>(L"DisabledButton");
    RedrawWindow(disabled.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    layout = disabled.CalcLayout({1, 1, 99, 39}, &disabled.Bitmaps()->Bitmap(TQzButtonBitmaps::Up));
    EXPECT_EQ(ScreenPixel(disabled.Handle(), layout.Bitmap.left, layout.Bitmap.top),
              static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(ScreenPixel(disabled.Handle(), layout.Bitmap.left + 3, layout.Bitmap.top),
              static_cast<TColor>(ColorToRGB(clBtnFace))) << "the key colour shows the background";
}

// Notes the names of the controls it is bound to, as they click.
struct TClickLog : TObject {
    void Hit(TObject* sender) { names.push_back(dynamic_cast<TComponent*>(sender)->Name()); }
    std::vector<std::wstring> names;
};

// A dialog closed by a bitmap button returns the button's modal result:
// clicked, or by its accelerator typed with Alt held or while a button has
// the focus. A character no caption marks, and the accelerator of a
// disabled or hidden button, do nothing; a hidden button that marks the
// same character as a visible one leaves it to that one.
TEST(QzBmpButton, ItsClickAndAcceleratorCloseADialogWithItsModalResult) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    TClickLog log;
    auto button = [&](const wchar_t* name, const wchar_t* caption, int left, TModalResult result) {
        auto* b = new TQzBmpButton(&form);
        b->SetName(name);
        b->SetParent(&form);
        b->SetButtonSize(TQzButtonSize::bszNeither);
        b->SetBounds(left, 10, 100, 30);
        b->SetText(caption);
        b->SetModalResult(result);
        b->OnClick = TNotifyEvent::Bind<&TClickLog::Hit>(&log);
        return b;
    };
    button(L"Skip", L"&Cancel", 150, 3)->SetVisible(false);
    TQzBmpButton* finish = button(L"Finish", L"&Finish", 10, 1);
    TQzBmpButton* cancel = button(L"Cancel", L"&Cancel", 150, 2);
    form.HandleNeeded();
    cancel->HandleNeeded();
    const HWND f = finish->Handle(), dialog = form.Handle();

    struct TInput {
        HWND Window;
        UINT Message;
        WPARAM WParam;
        LPARAM LParam = 0;
    };
    const struct {
        const wchar_t* Name;
        std::vector<TInput> Input;
        bool FinishEnabled;
        TModalResult Result;
        std::vector<std::wstring> Clicks;
        bool FinishVisible = true;
    } cases[] = {
        {L"Alt and letters", {{dialog, WM_SYSCHAR, 'x'}, {dialog, WM_SYSCHAR, 'F'}}, true, 1, {L"Finish"}},
        {L"a letter on a button", {{f, WM_CHAR, 'c'}}, true, 2, {L"Cancel"}},
        {L"a disabled button", {{dialog, WM_SYSCHAR, 'f'}, {dialog, WM_SYSCHAR, 'c'}}, false, 2, {L"Cancel"}},
        {L"a mouse click", {{f, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)}, {f, WM_LBUTTONUP, 0, MAKELPARAM(3, 3)}},
         true, 1, {L"Finish"}},
        {L"a hidden button", {{dialog, WM_SYSCHAR, 'f'}, {dialog, WM_SYSCHAR, 'c'}}, true, 2, {L"Cancel"}, false},
    };
    for (const auto& test : cases) {
        log.names.clear();
        finish->SetEnabled(test.FinishEnabled);
        finish->SetVisible(test.FinishVisible);
        for (const TInput& input : test.Input) PostMessageW(input.Window, input.Message, input.WParam, input.LParam);
        EXPECT_EQ(form.ShowModal(), test.Result) << test.Name;
        EXPECT_EQ(log.names, test.Clicks) << test.Name;
    }
}

template <typename T>
T* AddQz(TForm& form, TClickLog& log, const wchar_t* name, const wchar_t* caption, int top) {
    auto* control = new T(&form);
    control->SetName(name);
    control->SetParent(&form);
    control->SetAutoSize(false);
    control->SetBounds(10, top, 200, 20);
    control->SetText(caption);
    control->OnClick = TNotifyEvent::Bind<&TClickLog::Hit>(&log);
    return control;
}

// A typed character the loop sees, as a key press leaves it, while the
// watched form should stay in front.
void Type(test::TFrontWatch& watch, HWND to, UINT message, wchar_t character) {
    PostMessageW(to, message, character, 0);
    Application().ProcessMessages();
    watch.Kept();
}

// Accelerators typed with Alt, or on a focused button: a radio button
// takes the focus and so its check, a check box changes its state unless
// it is read-only; a character no caption marks does nothing. Down on a
// focused radio button reports its click again.
TEST(QzGlyphButtons, AcceleratorsAndTheDownArrow) {
    test::RunInFront([](test::TFrontWatch& watch) {
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 160);
        TClickLog log;
        auto* one = AddQz<TQzRadioButton>(form, log, L"One", L"&One", 10);
        auto* two = AddQz<TQzRadioButton>(form, log, L"Two", L"T&wo", 34);
        auto* agree = AddQz<TQzCheckBox>(form, log, L"Agree", L"&Agree", 58);
        auto* locked = AddQz<TQzCheckBox>(form, log, L"Locked", L"&Locked", 82);
        locked->SetReadOnly(true);
        form.Show();
        watch.Bring(form.Handle());

        Type(watch, form.Handle(), WM_SYSCHAR, 'W');
        EXPECT_TRUE(two->Checked());
        EXPECT_FALSE(one->Checked());
        EXPECT_EQ(GetFocus(), two->Handle());
        Type(watch, two->Handle(), WM_CHAR, 'a');
        EXPECT_TRUE(agree->Checked());
        EXPECT_EQ(GetFocus(), agree->Handle());
        Type(watch, form.Handle(), WM_SYSCHAR, 'l');
        EXPECT_FALSE(locked->Checked()) << "read-only";
        EXPECT_EQ(GetFocus(), locked->Handle());
        Type(watch, form.Handle(), WM_SYSCHAR, 'z');
        EXPECT_EQ(log.names, (std::vector<std::wstring>{L"Two", L"Agree"}));

        SetFocus(two->Handle());
        SendMessageW(two->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(log.names, (std::vector<std::wstring>{L"Two", L"Agree", L"Two"}));
        EXPECT_TRUE(two->Checked());
    });
}

// The columns where a control paints dark (text) pixels.
std::vector<int> DarkColumns(TWinControl& control) {
    TBitmap painted(control.Width(), control.Height());
    HDC dc = painted.Canvas().Handle();
    SendMessageW(control.Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    GdiFlush();
    std::vector<int> columns;
    for (int x = 0; x < control.Width(); ++x) {
        for (int y = 0; y < control.Height(); ++y) {
            const uint32_t c = painted.ScanLine(y)[x];
            if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// Right-to-left reading, taken from the form: the glyph goes to the right
// edge and the caption is right-aligned beside it; the default alignment
// swapped puts the glyph back on the left.
TEST(QzGlyphButtons, RightToLeftReadingPutsTheGlyphOnTheRight) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    form.SetBiDiMode(TBiDiMode::bdRightToLeft);
    TClickLog log;
    auto* box = AddQz<TQzCheckBox>(form, log, L"Box", L"Right", 10);
    box->SetThemeAware(false);
    form.Show();
    ASSERT_TRUE(box->UseRightToLeftReading());
    EXPECT_EQ(box->GlyphPosition().x, 200 - 13);
    std::vector<int> dark = DarkColumns(*box);
    ASSERT_FALSE(dark.empty());
    EXPECT_GT(dark.front(), 100) << "the caption reads from the right";

    box->SetAlignment(TAlignment::taLeftJustify);
    EXPECT_EQ(box->GlyphPosition().x, 0);
    box->SetAlignment(TAlignment::taRightJustify);
    box->SetBiDiMode(TBiDiMode::bdLeftToRight);
    EXPECT_EQ(box->GlyphPosition().x, 0);
    dark = DarkColumns(*box);
    ASSERT_FALSE(dark.empty());
    EXPECT_LT(dark.back(), 100);
}

// A page whose file binds the buttons' context-popup and drag events.
class TQzEventPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void Popup(TObject* sender, POINT at, bool& handled) {
        log.push_back(Name(sender) + L" popup " + std::to_wstring(at.x) + L"," + std::to_wstring(at.y));
        handled = takesPopup;
    }
    void DragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept) {
        log.push_back(Name(sender) + L" over " + Name(source) + L" " + std::to_wstring(x) + L"," +
                      std::to_wstring(y) + L" " + std::to_wstring(static_cast<int>(state)));
        accept = x < 50;
    }
    void DragDrop(TObject* sender, TObject* source, int x, int y) {
        log.push_back(Name(sender) + L" drop " + Name(source) + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
    }
    static std::wstring Name(TObject* object) { return dynamic_cast<TComponent*>(object)->Name(); }
    std::vector<std::wstring> log;
    bool takesPopup = true;
};

const TClassInfo& TQzEventPage::StaticClassInfo() {
    using P = TQzEventPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TContextPopupEvent, &P::Popup>(L"QzPopup"),
        PublishedMethod<TDragOverEvent, &P::DragOver>(L"QzDragOver"),
        PublishedMethod<TDragDropEvent, &P::DragDrop>(L"QzDragDrop"),
    };
    static const TClassInfo info{L"TQzEventPage", &TForm::StaticClassInfo(), &Construct<P>, {}, {}, methods};
    return info;
}

// The events a page file binds reach its handlers: a context menu asked
// for with the mouse (the point in the button's own coordinates) or the
// keyboard ((-1, -1)); a drag over a button, whose handler decides the
// drop, and the drop itself. A button without a drag handler takes no drop.
TEST(QzGlyphButtons, PageFileBindsContextPopupAndDragEvents) {
    RegisterDialogControlClasses();
    TQzEventPage page(nullptr);
    test::ReadFormFixture(page, R"(object QzEventPage: TQzEventPage
  Left = 0
  Top = 0
  Width = 300
  Height = 120
  object Radio: TQzRadioButton
    Left = 10
    Top = 10
    Width = 150
    Height = 17
    AutoSize = False
    Caption = 'Radio'
    OnContextPopup = QzPopup
    OnDragOver = QzDragOver
    OnDragDrop = QzDragDrop
  end
  object Check: TQzCheckBox
    Left = 10
    Top = 40
    Width = 150
    Height = 17
    AutoSize = False
    Caption = 'Check'
    OnContextPopup = QzPopup
  end
end
)");
    page.Show();
    auto& radio = test::FindAs<TQzRadioButton>(page, L"Radio");
    auto& check = test::FindAs<TQzCheckBox>(page, L"Check");

    POINT screen{7, 5};
    ClientToScreen(radio.Handle(), &screen);
    SendMessageW(radio.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(radio.Handle()),
                 MAKELPARAM(screen.x, screen.y));
    page.takesPopup = false;  // the check box has no popup menu: the request goes on to the form
    SendMessageW(check.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(check.Handle()), MAKELPARAM(-1, -1));

    auto drag = [](TWinControl& target, TObject* source, TDragMessageKind kind, int x) {
        TDragMessage message{kind, source, {x, 4}};
        SendDragMessage(target.Handle(), message);
        return message.Accept;
    };
    EXPECT_TRUE(drag(radio, &check, TDragMessageKind::dmDragEnter, 20));
    EXPECT_FALSE(drag(radio, &check, TDragMessageKind::dmDragMove, 80));
    drag(radio, &check, TDragMessageKind::dmDragDrop, 30);
    EXPECT_FALSE(drag(check, &radio, TDragMessageKind::dmDragEnter, 20)) << "no drag handler, no drop";

    EXPECT_EQ(page.log, (std::vector<std::wstring>{L"Radio popup 7,5", L"Check popup -1,-1", L"Radio over Check 20,4 0",
                                                   L"Radio over Check 80,4 2", L"Radio drop Check 30,4"}));
}

TEST(QzBmpButton, TheLastButtonFreesTheCheckerPattern) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* button = new TQzBmpButton(&form);
    button->SetParent(&form);
    button->SetButtonBorder(TQzButtonBorder::bbSingle);
    button->SetGroupIndex(3);
    button->SetDown(true);
    form.Show();
    RedrawWindow(button->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_NE(TQzBmpButton::CheckerPattern(), nullptr);
    delete button;
    EXPECT_EQ(TQzBmpButton::CheckerPattern(), nullptr);
}

}  // namespace
}  // namespace kf
