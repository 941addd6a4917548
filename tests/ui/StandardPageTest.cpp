#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>

#include "engine/core/Text.h"
#include "tests/MessagePumping.h"
#include "tests/ui/FormFixtures.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/ClassRegistry.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/GdiObject.h"
#include "ui/Graphic.h"
#include "ui/Icon.h"
#include "ui/JpegImage.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"
#include "ui/Panels.h"
#include "ui/Reader.h"
#include "ui/Screenshot.h"
#include "ui/Shapes.h"
#include "ui/StdClasses.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

namespace kf {
namespace {

// The page of the fixture: it publishes the handlers the file binds.
class TStandardPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void ButtonClick(TObject*) { ++clicks; }
    void EditChange(TObject*) { ++changes; }
    void TimerTick(TObject*) { ++ticks; }
    int clicks = 0, changes = 0, ticks = 0;
};

const TClassInfo& TStandardPage::StaticClassInfo() {
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &TStandardPage::ButtonClick>(L"ButtonClick"),
        PublishedMethod<TNotifyEvent, &TStandardPage::EditChange>(L"EditChange"),
        PublishedMethod<TNotifyEvent, &TStandardPage::TimerTick>(L"TimerTick"),
    };
    static const TClassInfo info{L"TStandardPage", &TForm::StaticClassInfo(), &Construct<TStandardPage>, {}, {}, methods};
    return info;
}

// Handles the page's messages, through the application as its loop would
// (shortcuts, key preview), until Done holds; false when the bound passed.
bool PumpUntil(const std::function<bool()>& done) {
    for (ULONGLONG start = GetTickCount64(); !done();) {
        if (GetTickCount64() - start >= test::kFaultBoundMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    return true;
}

// Every test reads the page anew: a test that types into it or resizes it
// leaves nothing behind for the next.
class StandardPage : public testing::Test {
protected:
    void SetUp() override {
        RegisterStandardClasses();
        RegisterClasses({&TStandardPage::StaticClassInfo()});
        page = new TStandardPage(nullptr);
        test::ReadFormFixture(*page, test::StandardFormText());
        page->Show();
        test::DispatchPendingMessages();
    }
    void TearDown() override {
        delete page;
        page = nullptr;
    }

    template <typename T>
    static T& Find(const wchar_t* name) {
        return test::FindAs<T>(*page, name);
    }
    static HWND Window(const wchar_t* name) { return Find<TWinControl>(name).Handle(); }
    static LRESULT Send(const wchar_t* name, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(Window(name), message, wParam, lParam);
    }
    static bool HasStyle(const wchar_t* name, LONG_PTR style) {
        return (GetWindowLongPtrW(Window(name), GWL_STYLE) & style) == style;
    }
    static std::wstring WindowText(const wchar_t* name) {
        wchar_t text[256] = {};
        GetWindowTextW(Window(name), text, 256);
        return text;
    }
    // Text and image of an item of ListView1 (Column 0: the caption).
    static std::pair<std::wstring, int> ListViewCell(int item, int column) {
        wchar_t text[64] = {};
        LVITEMW cell{};
        cell.mask = LVIF_TEXT | LVIF_IMAGE;
        cell.iItem = item;
        cell.iSubItem = column;
        cell.pszText = text;
        cell.cchTextMax = 64;
        Send(L"ListView1", LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
        return {text, cell.iImage};
    }
    static std::wstring ListText(const wchar_t* name, UINT message, int index) {
        wchar_t text[256] = {};
        Send(name, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }

    static inline TStandardPage* page = nullptr;
};

struct TWindowCase {
    const char* What;  // class and property
    std::function<bool()> Holds;
};

TEST_F(StandardPage, StreamedPropertiesReachTheWindows) {
    using S = StandardPage;
    const TWindowCase cases[] = {
        {"TEdit Text", [] { return S::WindowText(L"Edit1") == L"Edit text"; }},
        {"TEdit MaxLength", [] { return S::Send(L"Edit1", EM_GETLIMITTEXT) == 20; }},
        {"TEdit PopupMenu", [] { return S::Find<TEdit>(L"Edit1").PopupMenu() == &S::Find<TPopupMenu>(L"PopupMenu1"); }},
        {"TMaskEdit EditMask limits the length", [] { return S::Send(L"MaskEdit1", EM_GETLIMITTEXT) == 7; }},
        {"TMemo Lines", [] { return S::WindowText(L"Memo1") == L"Memo line 1\r\nMemo line 2"; }},
        {"TMemo ScrollBars", [] { return S::HasStyle(L"Memo1", WS_VSCROLL | ES_MULTILINE); }},
        {"TRichEdit Lines", [] { return S::WindowText(L"RichEdit1") == L"Rich edit text"; }},
        {"TButton Caption", [] { return S::WindowText(L"Button1") == L"&Button"; }},
        {"TButton Default", [] { return S::HasStyle(L"Button1", BS_DEFPUSHBUTTON); }},
        {"TBitBtn Kind gives caption", [] { return S::WindowText(L"BitBtn1") == L"OK"; }},
        {"TBitBtn Kind gives modal result", [] { return S::Find<TBitBtn>(L"BitBtn1").ModalResult() == 1; }},
        {"TBitBtn Glyph", [] { return S::Find<TBitBtn>(L"BitBtn1").GlyphObject()->Width() == 16; }},
        {"TSpeedButton Down", [] { return S::Find<TSpeedButton>(L"SpeedButton1").Down(); }},
        {"TCheckBox Checked", [] { return S::Send(L"CheckBox1", BM_GETCHECK) == BST_CHECKED; }},
        {"TRadioButton Checked", [] {
             return S::Send(L"RadioButton1", BM_GETCHECK) == BST_UNCHECKED &&
                    S::Send(L"RadioButton2", BM_GETCHECK) == BST_CHECKED;
         }},
        {"TStaticText BorderStyle", [] { return S::HasStyle(L"StaticText1", SS_SUNKEN); }},
        {"TListBox Items sorted", [] {
             return S::Send(L"ListBox1", LB_GETCOUNT) == 3 && S::ListText(L"ListBox1", LB_GETTEXT, 0) == L"alpha";
         }},
        {"TListBox ItemIndex", [] { return S::Send(L"ListBox1", LB_GETCURSEL) == 1; }},
        {"TCheckListBox Items", [] { return S::ListText(L"CheckListBox1", LB_GETTEXT, 1) == L"Option two"; }},
        {"TComboBox Style", [] { return S::HasStyle(L"ComboBox1", CBS_DROPDOWNLIST); }},
        {"TComboBox ItemIndex", [] { return S::WindowText(L"ComboBox1") == L"Second"; }},
        {"TGroupBox Caption", [] { return S::WindowText(L"GroupBox1") == L"Group box"; }},
        {"TLabel in a group box", [] {
             auto& label = S::Find<TLabel>(L"Label2");
             return label.Parent() == &S::Find<TGroupBox>(L"GroupBox1") && label.Font().Color() == clRed;
         }},
        {"TRadioGroup Items and ItemIndex", [] {
             auto& group = S::Find<TRadioGroup>(L"RadioGroup1");
             return group.ControlCount() == 3 && group.Button(1)->Checked() &&
                    SendMessageW(group.Button(1)->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
         }},
        {"TPanel Caption", [] { return S::WindowText(L"Panel1") == L"Panel caption"; }},
        {"TPanel Color", [] { return S::Find<TPanel>(L"Panel1").Color() == 0xF0FBFF; }},
        {"TTrackBar Max and Position", [] {
             return S::Send(L"TrackBar1", TBM_GETRANGEMAX) == 20 && S::Send(L"TrackBar1", TBM_GETPOS) == 5;
         }},
        {"TProgressBar Position", [] { return S::Send(L"ProgressBar1", PBM_GETPOS) == 60; }},
        {"TProgressBar Smooth", [] { return S::HasStyle(L"ProgressBar1", PBS_SMOOTH); }},
        {"TUpDown Associate", [] {
             return reinterpret_cast<HWND>(S::Send(L"UpDown1", UDM_GETBUDDY)) == S::Window(L"Edit2") &&
                    S::Send(L"UpDown1", UDM_GETPOS32) == 7;
         }},
        {"TAnimate CommonAVI", [] { return S::Find<TAnimate>(L"Animate1").CommonAVI() == TCommonAVI::aviCopyFiles; }},
        {"TPageControl pages", [] { return S::Send(L"PageControl1", TCM_GETITEMCOUNT) == 2; }},
        {"TPageControl ActivePage", [] {
             return S::Send(L"PageControl1", TCM_GETCURSEL) == 0 && IsWindowVisible(S::Window(L"TabSheet1")) &&
                    !IsWindowVisible(S::Window(L"TabSheet2"));
         }},
        {"TTreeView Items", [] { return S::Send(L"TreeView1", TVM_GETCOUNT) == 4; }},
        {"TListView ViewStyle", [] { return S::HasStyle(L"ListView1", LVS_REPORT); }},
        {"TListView Items: captions, sub-items, image indexes", [] {
             using C = std::pair<std::wstring, int>;
             return S::Send(L"ListView1", LVM_GETITEMCOUNT) == 2 && S::ListViewCell(0, 0) == C{L"alpha.txt", 2} &&
                    S::ListViewCell(1, 0) == C{L"beta.txt", 3} && S::ListViewCell(1, 1) == C{L"2 KB", 5};
         }},
        {"TListView Columns", [] {
             HWND header = reinterpret_cast<HWND>(S::Send(L"ListView1", LVM_GETHEADER));
             return SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) == 2;
         }},
        {"TDirectoryListBox Directory", [] { return S::ListText(L"DirectoryListBox1", LB_GETTEXT, 0) == L"C:\\"; }},
        {"TFileListBox Mask from the filter", [] {
             int count = static_cast<int>(S::Send(L"FileListBox1", LB_GETCOUNT));
             for (int i = 0; i < count; ++i)
                 if (!EndsWithText(S::ListText(L"FileListBox1", LB_GETTEXT, i), L".ini")) return false;
             return count > 0;
         }},
        {"TFilterComboBox Filter", [] { return S::Send(L"FilterComboBox1", CB_GETCOUNT) == 2; }},
        {"TDriveComboBox drives", [] { return S::Send(L"DriveComboBox1", CB_GETCOUNT) > 0; }},
        {"TLabel Font and AutoSize", [] {
             auto& label = S::Find<TLabel>(L"Label1");
             return label.Font().Style() == (1u << fsBold) && label.Width() > 60 && label.Height() > 10;
         }},
        {"TImage PNG picture", [] { return S::Find<TImage>(L"Image1").Picture().Graphic()->ClassName() == L"TPngImage"; }},
        {"TImage icon picture", [] { return S::Find<TImage>(L"Image2").Picture().Width() == 32; }},
        {"TImage JPEG picture", [] { return S::Find<TImage>(L"Image3").Picture().Width() == 64; }},
        {"TImage bitmap picture", [] { return S::Find<TImage>(L"Image4").Picture().Height() == 48; }},
        {"TShape Brush and Shape", [] {
             auto& shape = S::Find<TShape>(L"Shape1");
             return shape.Brush().Color == clYellow && shape.Shape() == TShapeType::stEllipse;
         }},
        {"TGauge Progress", [] { return S::Find<TGauge>(L"Gauge1").PercentDone() == 40; }},
        {"TTimer Interval", [] { return S::Find<TTimer>(L"Timer1").Interval() == 20; }},
        {"TMenuItem ShortCut", [] { return S::Find<TMenuItem>(L"Open1").ShortCut == (scCtrl | 'O'); }},
        {"TMainMenu items", [] { return S::Find<TMainMenu>(L"MainMenu1").Items().Items(0)->Count() == 1; }},
        {"TForm Menu: the menu bar, the client size kept", [] {
             HMENU bar = GetMenu(S::page->Handle());
             wchar_t text[32] = {};
             GetMenuStringW(bar, 0, text, 32, MF_BYPOSITION);
             RECT client;
             GetClientRect(S::page->Handle(), &client);
             return S::page->Menu() == &S::Find<TMainMenu>(L"MainMenu1") && GetMenuItemCount(bar) == 1 &&
                    std::wstring(text) == L"&File" && client.bottom == 540;
         }},
    };
    for (const TWindowCase& c : cases) EXPECT_TRUE(c.Holds()) << c.What;
    SaveWindowScreenshot(page->Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\standard-page.png");
}

TEST_F(StandardPage, AlignAnchorsAndTabOrder) {
    auto& bottom = Find<TPanel>(L"Panel2");
    RECT client = page->ClientRect();
    EXPECT_EQ(bottom.Top(), client.bottom - 24);
    EXPECT_EQ(bottom.Width(), client.right);

    auto& anchored = Find<TButton>(L"Button2");
    int top = anchored.Top();
    page->SetClientHeight(page->ClientHeight() + 40);
    EXPECT_TRUE(PumpUntil([&] { return anchored.Top() == top + 40; })) << anchored.Top();
    EXPECT_EQ(Find<TPanel>(L"Panel2").Top(), page->ClientHeight() - 24);

    // Windows follow TabOrder: Button1 (0) before Edit1 (1) before MaskEdit1 (2).
    HWND first = GetWindow(page->Handle(), GW_CHILD);
    EXPECT_EQ(first, Window(L"Button1"));
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), Window(L"Edit1"));
    EXPECT_EQ(GetWindow(Window(L"Edit1"), GW_HWNDNEXT), Window(L"MaskEdit1"));
}

TEST_F(StandardPage, EventsAreBoundByName) {
    int clicks = page->clicks, changes = page->changes;
    Send(L"Button1", BM_CLICK);
    SetWindowTextW(Window(L"Edit1"), L"changed");
    EXPECT_EQ(page->clicks, clicks + 1);
    EXPECT_EQ(page->changes, changes + 1);
    EXPECT_TRUE(PumpUntil([&] { return page->ticks > 0; }));
    Find<TMenuItem>(L"Open1").Click();
    EXPECT_EQ(page->clicks, clicks + 2);
    // File, Exit on the menu bar.
    UINT exit = GetMenuItemID(GetSubMenu(GetMenu(page->Handle()), 0), 0);
    SendMessageW(page->Handle(), WM_COMMAND, exit, 0);
    EXPECT_EQ(page->clicks, clicks + 3);
    // Its shortcut F5, pressed in a control of the form; Ctrl+O of the
    // edit's popup menu.
    PostMessageW(Window(L"Edit1"), WM_KEYDOWN, VK_F5, 1);
    EXPECT_TRUE(PumpUntil([&] { return page->clicks == clicks + 4; })) << page->clicks - clicks;
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] |= 0x80;
    SetKeyboardState(keys);
    PostMessageW(Window(L"Edit1"), WM_KEYDOWN, 'O', 1);
    EXPECT_TRUE(PumpUntil([&] { return page->clicks == clicks + 5; })) << page->clicks - clicks;
    keys[VK_CONTROL] &= ~0x80;
    SetKeyboardState(keys);
}

// The page covered with magenta and painted anew, as the screen shows it.
std::unique_ptr<TBitmap> RepaintedPage(TForm& form) {
    HWND window = form.Handle();
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE);  // over the children too
    TGdiObject<HBRUSH> magenta(CreateSolidBrush(RGB(255, 0, 255)));
    FillRect(dc, &client, magenta.Get());
    ReleaseDC(window, dc);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::DispatchPendingMessages();
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return CaptureScreen(client);
}

// Painted off screen, every control looks as it does painted directly.
TEST_F(StandardPage, DoubleBufferedPaintingLooksTheSame) {
    SetFocus(page->Handle());  // no caret blinking in an edit
    std::unique_ptr<TBitmap> direct = RepaintedPage(*page);
    page->SetDoubleBuffered(true);  // every windowed control follows
    ASSERT_TRUE(Find<TEdit>(L"Edit1").DoubleBuffered());
    std::unique_ptr<TBitmap> buffered = RepaintedPage(*page);
    SaveCapture(*buffered, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\standard-page-buffered.png");
    int differing = 0;
    POINT first{-1, -1};
    for (int y = 0; y < direct->Height(); ++y)
        for (int x = 0; x < direct->Width(); ++x)
            if ((direct->ScanLine(y)[x] & 0xFFFFFF) != (buffered->ScanLine(y)[x] & 0xFFFFFF) && differing++ == 0)
                first = {x, y};
    EXPECT_EQ(differing, 0) << differing << " first at " << first.x << "," << first.y;
}

TEST_F(StandardPage, ParentFontAndColourFollowTheParent) {
    auto& inside = Find<TLabel>(L"Label3");
    EXPECT_EQ(inside.Font().Name(), L"Tahoma");
    page->Font().SetHeight(-14);
    EXPECT_EQ(inside.Font().Height(), -14);
    EXPECT_EQ(Find<TLabel>(L"Label1").Font().Height(), -12);  // its own font
}

}  // namespace
}  // namespace kf
