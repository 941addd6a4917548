#include <gtest/gtest.h>

#include "EditedPage.h"
#include "WhenShown.h"
#include "designer/ListViewEditor.h"
#include "designer/PictureEditor.h"
#include "designer/StringsEditor.h"
#include "engine/platform/FileBrowse.h"
#include "tests/engine/TestFiles.h"
#include "ui/Bitmap.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/Screenshot.h"
#include "ui/Shapes.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

TEST_F(EditedPage, TheFontAndColourDialogsEditEverySelectedControl) {
    TWinControl& title = Control(L"Title");
    TWinControl& other = Control(L"Caption2");
    Click(title);
    {
        HeldKeys shift{VK_SHIFT};
        Click(other, MK_SHIFT);
    }
    ASSERT_EQ(inspector->InstanceCount(), 2);

    std::wstring face = title.Font().Name();
    int height = title.Font().Height();
    OpenEditor(L"Font");
    EXPECT_EQ(fake.faceAsked, face);
    EXPECT_EQ(fake.heightAsked, height);
    EXPECT_TRUE(fake.fontFlags & CF_INITTOLOGFONTSTRUCT);
    for (TWinControl* control : {&title, &other}) {
        EXPECT_EQ(control->Font().Name(), L"Courier New");
        EXPECT_EQ(control->Font().Size(), 12);
        EXPECT_TRUE(control->Font().Style() & (1u << fsBold));
        EXPECT_EQ(control->Font().Color(), static_cast<TColor>(RGB(128, 0, 0)));
    }

    title.SetColor(clWhite);
    DoubleClick(L"Color");
    EXPECT_EQ(fake.colorAsked.rgbResult, RGB(255, 255, 255));
    EXPECT_TRUE(fake.colorAsked.Flags & CC_RGBINIT);
    EXPECT_EQ(title.Color(), static_cast<TColor>(RGB(0, 128, 255)));
    EXPECT_EQ(other.Color(), static_cast<TColor>(RGB(0, 128, 255)));

    // Cancelled dialogs change nothing.
    fake.confirm = false;
    DoubleClick(L"Color");
    OpenEditor(L"Font");
    EXPECT_EQ(title.Color(), static_cast<TColor>(RGB(0, 128, 255)));
    EXPECT_EQ(other.Font().Name(), L"Courier New");
    SaveWindowScreenshot(page.Handle(), Shot(L"editors-font-colour.png"));

    auto copy = SavedAndRead();
    auto& read = Part<TWinControl>(*copy, L"Caption2");
    EXPECT_EQ(read.Font().Name(), L"Courier New");
    EXPECT_TRUE(read.Font().Style() & (1u << fsBold));
    EXPECT_EQ(read.Color(), static_cast<TColor>(RGB(0, 128, 255)));
}

TEST_F(EditedPage, TheStringListEditorCountsAndStoresTheLines) {
    auto& notes = dynamic_cast<TCustomMemo&>(Control(L"Notes"));
    Click(notes);
    std::vector<std::wstring> counts;
    WhenShown editor(L"String List Editor", [&](HWND form) {
        counts.push_back(LabelText(form, L"lblCount"));
        // Typed: a memo reports no change for text set by WM_SETTEXT.
        for (const wchar_t* text : {L"", L"alpha", L"alpha\r\nbeta", L"alpha\r\nbeta\r\ngamma"}) {
            SendMessageW(Child(form, L"mmoStrings"), EM_SETSEL, 0, -1);
            SendMessageW(Child(form, L"mmoStrings"), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
            counts.push_back(LabelText(form, L"lblCount"));
        }
        Pump();
        SaveWindowScreenshot(form, Shot(L"editors-strings.png"));
        Press(form, L"btnOK");
    });
    DoubleClick(L"Lines");
    ASSERT_TRUE(editor.Ran());
    EXPECT_EQ(counts, (std::vector<std::wstring>{L"2 lines", L"0 lines", L"1 line", L"2 lines", L"3 lines"}));
    EXPECT_EQ(notes.Lines().Lines(), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));

    // Clear and Cancel leave the lines as they were.
    WhenShown cancelled(L"String List Editor", [&](HWND form) {
        Press(form, L"btnClear");
        EXPECT_EQ(LabelText(form, L"lblCount"), L"0 lines");
        Press(form, L"btnCancel");
    });
    DoubleClick(L"Lines");
    ASSERT_TRUE(cancelled.Ran());
    EXPECT_EQ(notes.Lines().Count(), 3);
    EXPECT_EQ(Part<TCustomMemo>(*SavedAndRead(), L"Notes").Lines().Lines(), notes.Lines().Lines());
}

TEST_F(EditedPage, TheListViewEditorAddsEditsMovesAndDeletesItemsOnACopy) {
    auto& files = dynamic_cast<TListView&>(Control(L"Files"));
    Click(files);
    auto editItems = [&](HWND form) {
        auto& editorForm = dynamic_cast<TfrmListViewEditor&>(*TWinControl::FindControl(form));
        TComponentInspector& items = editorForm.Inspector();
        auto select = [&](const wchar_t* name) {
            for (int i = 0; i < items.ItemCount(); ++i)
                if (items.Properties(i)->Name() == name)
                    SendMessageW(items.Handle(), LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        };
        for (int i = 0; i < 3; ++i) Press(form, L"btnAdd");
        EXPECT_EQ(editorForm.ItemList().Selected(), 2);
        // The selected item's caption and sub-items, typed into the editor's
        // own inspector.
        select(L"Caption");
        SendMessageW(items.Editor().Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"setup.exe"));
        SendMessageW(items.Editor().Handle(), WM_KEYDOWN, VK_RETURN, 0);
        auto caption = [&](int i) { return editorForm.ItemList().Items().Item(i).Caption; };
        auto shown = [&] { return static_cast<int>(SendMessageW(Child(form, L"lsvItems"), LVM_GETITEMCOUNT, 0, 0)); };
        EXPECT_EQ(shown(), 3);
        EXPECT_EQ(caption(2), L"setup.exe");
        WhenShown subitems(L"String List Editor", [&](HWND strings) {
            SendMessageW(Child(strings, L"mmoStrings"), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"1 MB"));
            Press(strings, L"btnOK");
        });
        select(L"Subitems");
        SendMessageW(items.Editor().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
        EXPECT_TRUE(subitems.Ran());
        Press(form, L"btnUp");  // NewItem, setup.exe, NewItem
        EXPECT_EQ(caption(1), L"setup.exe");
        EXPECT_EQ(shown(), 3);
        SelectItem(Child(form, L"lsvItems"), 0);
        EXPECT_EQ(editorForm.ItemList().Selected(), 0);
        Press(form, L"btnDelete");  // setup.exe, NewItem
        EXPECT_EQ(caption(0), L"setup.exe");
        EXPECT_EQ(shown(), 2);
        EXPECT_EQ(editorForm.ItemList().Selected(), 0);
        Press(form, L"btnDown");  // NewItem, setup.exe
        EXPECT_EQ(shown(), 2);
        Pump();
        SaveWindowScreenshot(form, Shot(L"editors-list-view.png"));
        Press(form, L"btnOK");
    };
    {
        WhenShown editor(L"List View Editor", editItems);
        DoubleClick(L"Items");
        ASSERT_TRUE(editor.Ran());
    }
    ASSERT_EQ(files.Items().Count(), 2);
    EXPECT_EQ(files.Items().Item(0).Caption, L"NewItem");
    EXPECT_EQ(files.Items().Item(1).Caption, L"setup.exe");
    EXPECT_EQ(files.Items().Item(1).SubItems, std::vector<std::wstring>{L"1 MB"});

    // Cancelled, the additions are dropped.
    WhenShown cancelled(L"List View Editor", [&](HWND form) {
        Press(form, L"btnAdd");
        Press(form, L"btnCancel");
    });
    DoubleClick(L"Items");
    ASSERT_TRUE(cancelled.Ran());
    EXPECT_EQ(files.Items().Count(), 2);
    SaveWindowScreenshot(page.Handle(), Shot(L"editors-page.png"));

    auto copy = SavedAndRead();
    TListItems& read = Part<TListView>(*copy, L"Files").Items();
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Item(1).Caption, L"setup.exe");
    EXPECT_EQ(read.Item(1).SubItems, std::vector<std::wstring>{L"1 MB"});
}

// The file picker's part: hands over one file, and counts its calls.
class OneFile : public IFilePicker {
public:
    bool PickFile(const TFileBrowse&, HWND, std::wstring& path) override {
        ++calls;
        path = file;
        return true;
    }
    std::wstring file;
    int calls = 0;
};

TEST_F(EditedPage, ThePictureEditorLoadsAFileAndSavesNothingWhenEmpty) {
    TempDir dir;
    TBitmap bitmap;
    bitmap.SetSize(40, 20);
    bitmap.SaveToFile(dir / L"logo.bmp");
    OneFile picker;
    picker.file = dir / L"logo.bmp";
    SetFilePicker(&picker);
    auto& logo = Part<TImage>(page, L"Logo");
    inspector->SetInstance(&logo);
    WhenShown editor(L"Picture Editor", [&](HWND form) {
        Press(form, L"btnSave");  // nothing to save: no dialog
        EXPECT_EQ(picker.calls, 0);
        Press(form, L"btnLoad");
        EXPECT_EQ(picker.calls, 1);
        Pump();
        SaveWindowScreenshot(form, Shot(L"editors-picture.png"));
        Press(form, L"btnOK");
    });
    DoubleClick(L"Picture");
    SetFilePicker(nullptr);
    ASSERT_TRUE(editor.Ran());
    EXPECT_EQ(logo.Picture().Width(), 40);
    EXPECT_EQ(Part<TImage>(*SavedAndRead(), L"Logo").Picture().Height(), 20);
}

TEST(PictureEditor, FitsAPictureByItsLongerSideAndNeverEnlargesIt) {
    struct Case {
        SIZE picture;
        RECT shown;
    };
    for (Case c : {Case{{1000, 500}, {0, 56, 223, 167}}, Case{{100, 50}, {61, 86, 161, 136}},
                   Case{{400, 400}, {0, 0, 223, 223}}, Case{{300, 600}, {56, 0, 167, 223}}}) {
        RECT r = FittedPictureRect(c.picture, {223, 223});
        EXPECT_TRUE(EqualRect(&r, &c.shown)) << c.picture.cx << "x" << c.picture.cy;
    }
}

TEST_F(EditedPage, TheListViewEditorMovesADraggedItemJustBeforeTheDropTarget) {
    auto& files = dynamic_cast<TListView&>(Control(L"Files"));
    for (const wchar_t* caption : {L"A", L"B", L"C"}) {
        TListItem item;
        item.Caption = caption;
        files.Items().Add(item);
    }
    Click(files);
    auto captions = [](TListItems& items) {
        std::wstring text;
        for (int i = 0; i < items.Count(); ++i) text += items.Item(i).Caption;
        return text;
    };
    WhenShown editor(L"List View Editor", [&](HWND form) {
        auto& editorForm = dynamic_cast<TfrmListViewEditor&>(*TWinControl::FindControl(form));
        HWND list = Child(form, L"lsvItems");
        auto middle = [&](int index) {
            RECT r{};
            r.left = LVIR_LABEL;
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
            return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
        // The list starts a drag itself, on a move out of the press's drag
        // rectangle; the first move is queued for a list that looks for it
        // while the button is down.
        auto drag = [&](int from, int to) {
            LPARAM away = MAKELPARAM(LOWORD(middle(from)) + 40, HIWORD(middle(from)) + 40);
            PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, away);
            SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, middle(from));
            SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, away);
            SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, middle(to));
            SendMessageW(list, WM_LBUTTONUP, 0, middle(to));
            Pump();
        };
        drag(0, 2);  // A lands just before C
        EXPECT_EQ(captions(editorForm.ItemList().Items()), L"BAC");
        drag(2, 0);  // C before B
        EXPECT_EQ(captions(editorForm.ItemList().Items()), L"CBA");
        drag(1, 1);  // onto itself: nothing
        EXPECT_EQ(captions(editorForm.ItemList().Items()), L"CBA");
        Press(form, L"btnOK");
    });
    DoubleClick(L"Items");
    ASSERT_TRUE(editor.Ran());
    EXPECT_EQ(captions(files.Items()), L"CBA");
}
