#include <gtest/gtest.h>

#include "tests/ui/HeldKeys.h"
#include "GridPage.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// Records what the grid reports through its events.
class Recorder : public TObject {
public:
    void Changed(TObject*, int, bool editing, const std::wstring&) { editing_.push_back(editing); }
    void Values(TObject*, int, TStrings* strings) {
        for (int i = 0; i < values; ++i) strings->Add(L"Entry " + std::to_wstring(i));
    }
    void Name(TObject*, int index, std::wstring& name) { name = L"Row " + std::to_wstring(index); }
    void DropDownButton(TObject*, int, TButtonType& type) { type = TButtonType::btDropDown; }

    std::vector<bool> editing_;
    int values = 0;
};

class GridEditing : public GridPageFixture {
protected:
    void SetUp() override { Open(L"welcome.dfm"); }
    HWND EditorWindow() { return inspector->Editor().Handle(); }
    void EditorKey(WORD key) { SendMessageW(EditorWindow(), WM_KEYDOWN, key, 0); }
    void PopupKey(WORD key) { SendMessageW(inspector->Popup().Handle(), WM_KEYDOWN, key, 0); }
    // Alt+Down in the editor opens the value list.
    void OpenList(const std::wstring& row) {
        SelectRow(row);
        HeldKeys alt{VK_MENU};
        EditorKey(VK_DOWN);
    }
    int Highlighted() { return static_cast<int>(SendMessageW(inspector->Popup().Handle(), LB_GETCURSEL, 0, 0)); }
    std::wstring Entry(int i) { return inspector->Popup().Items().Get(i); }
    void GridMouse(UINT message, int x, int y) {
        SendMessageW(inspector->Handle(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }

    Recorder recorder;
};

}  // namespace

TEST_F(GridEditing, TheValueListOpensOnTheCurrentValueAndStoresTheChosenEntry) {
    TWinControl& edit = Control(L"TargetEdit");
    Click(edit);
    inspector->OnChangeValue = TChangeValueEvent::Bind<&Recorder::Changed>(&recorder);
    OpenList(L"Color");
    ASSERT_TRUE(inspector->Popup().Showing());
    ASSERT_GE(Highlighted(), 0);
    EXPECT_EQ(Entry(Highlighted()), inspector->GetValue(Row(L"Color")));
    PopupKey(VK_DOWN);
    PopupKey(VK_DOWN);
    std::wstring chosen = Entry(Highlighted());
    // Painted without a message pump: another program taking the focus
    // meanwhile would close the list, as it rightly does for a user.
    UpdateWindow(inspector->Popup().Handle());
    SaveWindowScreenshot(inspector->Popup().Handle(), Shot(L"inspector-value-list.png"));
    recorder.editing_.clear();
    PopupKey(VK_RETURN);
    EXPECT_FALSE(inspector->Popup().Showing());
    EXPECT_EQ(edit.Color(), StringToColor(chosen));
    ASSERT_FALSE(recorder.editing_.empty());
    EXPECT_TRUE(recorder.editing_.back());  // Enter: the user's edit

    // Esc after moving still stores the entry, but not as a user edit.
    OpenList(L"Color");
    PopupKey(VK_DOWN);
    chosen = Entry(Highlighted());
    recorder.editing_.clear();
    PopupKey(VK_ESCAPE);
    EXPECT_EQ(edit.Color(), StringToColor(chosen));
    ASSERT_FALSE(recorder.editing_.empty());
    EXPECT_FALSE(recorder.editing_.back());

    // A value that is not an entry: nothing highlighted, nothing stored.
    edit.SetColor(static_cast<TColor>(0x123456));
    inspector->Update();
    OpenList(L"Color");
    EXPECT_EQ(Highlighted(), -1);
    PopupKey(VK_ESCAPE);
    EXPECT_EQ(edit.Color(), static_cast<TColor>(0x123456));
}

// The list's height by its entries, its width with the scroll bar, and its
// side of the row by the room under it.
TEST(PropertyValueList, ShowsAtMostEightEntriesAndOpensAboveNearTheScreensEnd) {
    Recorder recorder;
    TForm form(nullptr);
    auto* grid = new TCustomInspector(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 300, 200);
    grid->OnGetValuesList = TStringsEvent::Bind<&Recorder::Values>(&recorder);
    grid->OnGetName = TGetStringEvent::Bind<&Recorder::Name>(&recorder);
    grid->OnGetButtonType = TButtonTypeEvent::Bind<&Recorder::DropDownButton>(&recorder);
    form.Show();
    grid->SetItemCount(3);
    grid->SetItemIndex(1);
    struct Case {
        int entries, rows;
        bool scrollBar;
    };
    for (Case c : {Case{0, 1, false}, Case{3, 3, false}, Case{8, 8, false}, Case{20, 8, true}}) {
        recorder.values = c.entries;
        grid->DropDown();
        HWND list = grid->Popup().Handle();
        RECT client, row;
        GetClientRect(list, &client);
        SendMessageW(grid->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        EXPECT_EQ(client.bottom, grid->RowHeight() * c.rows) << c.entries;
        EXPECT_EQ((GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0, c.scrollBar) << c.entries;
        RECT window;
        GetWindowRect(list, &window);
        POINT below{0, row.bottom - 2};
        ClientToScreen(grid->Handle(), &below);
        EXPECT_EQ(window.top, below.y) << c.entries;
        grid->ClosePopup(false);
    }
    int screen = GetSystemMetrics(SM_CYSCREEN);
    form.SetBounds(0, screen - 120, 320, 110);
    recorder.values = 8;
    grid->DropDown();
    RECT window, row;
    GetWindowRect(grid->Popup().Handle(), &window);
    SendMessageW(grid->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    MapWindowPoints(grid->Handle(), nullptr, reinterpret_cast<POINT*>(&row), 2);
    EXPECT_EQ(window.bottom, row.top);  // above its row
    grid->ClosePopup(false);
}

TEST_F(GridEditing, BooleanRowsGetACheckBoxThatStoresTrueOrFalse) {
    TWinControl& next = Control(L"NextButton");
    Click(next);
    inspector->SetCheckBoxes(true);
    SelectRow(L"Enabled");
    TInspectorCheckBox& box = inspector->CheckBox();
    ASSERT_TRUE(box.Visible());
    EXPECT_FALSE(inspector->Editor().Visible());
    EXPECT_TRUE(box.Checked());
    SendMessageW(box.Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(next.Enabled());
    EXPECT_EQ(inspector->GetValue(Row(L"Enabled")), L"False");
    SaveWindowScreenshot(side.Handle(), Shot(L"inspector-check-box.png"));
    inspector->SetCheckBoxes(false);
    EXPECT_FALSE(box.Visible());
    EXPECT_TRUE(inspector->Editor().Visible());
}

TEST_F(GridEditing, TheSplitterIsDraggedWithinItsLimits) {
    Click(Control(L"TargetEdit"));
    int width = inspector->ClientRect().right;
    GridMouse(WM_LBUTTONDOWN, inspector->Splitter() + 1, 5);
    GridMouse(WM_MOUSEMOVE, 140, 5);
    GridMouse(WM_LBUTTONUP, 140, 5);
    EXPECT_EQ(inspector->Splitter(), 140);
    GridMouse(WM_LBUTTONDOWN, 140, 5);
    GridMouse(WM_MOUSEMOVE, width + 50, 5);
    GridMouse(WM_LBUTTONUP, width + 50, 5);
    EXPECT_EQ(inspector->Splitter(), width - 48);
    // Away from the splitter the press selects the row under it.
    GridMouse(WM_LBUTTONDOWN, 20, inspector->RowHeight() * 2 + 3);
    GridMouse(WM_LBUTTONUP, 20, inspector->RowHeight() * 2 + 3);
    EXPECT_EQ(inspector->ItemIndex(), 2);
}

TEST_F(GridEditing, TheUpDownButtonShiftsTheValueByTheDragDistance) {
    TWinControl& edit = Control(L"TargetEdit");
    Click(edit);
    inspector->Expand(Row(L"Font"));
    SelectRow(L"Font.Size");
    TInspectorButton& button = inspector->Button();
    ASSERT_EQ(button.Kind(), TButtonType::btUpDown);
    int size = edit.Font().Size();
    int middle = button.Height() / 2;
    SendMessageW(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, middle));
    SendMessageW(button.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, middle - 10));
    EXPECT_EQ(inspector->Editor().Text(), std::to_wstring(size + 10));
    SendMessageW(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, middle - 10));
    EXPECT_EQ(edit.Font().Size(), size + 10);
}

TEST_F(GridEditing, TheEventsModeBindsAHandlerOfThePage) {
    TWinControl& next = Control(L"NextButton");
    Click(next);
    inspector->SetRoot(&page);  // whose handlers events name
    inspector->SetMode(TCompInspMode::imEvents);
    // Its own OnClick and the events every windowed control publishes.
    const std::vector<std::wstring> events{
        L"OnClick",   L"OnContextPopup", L"OnDblClick", L"OnDragDrop",      L"OnDragOver",  L"OnEndDock",
        L"OnEndDrag", L"OnEnter",        L"OnExit",     L"OnKeyDown",       L"OnKeyPress",  L"OnKeyUp",
        L"OnMouseActivate", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp",   L"OnStartDock", L"OnStartDrag"};
    EXPECT_EQ(RowNames(), events);
    EXPECT_EQ(inspector->GetButtonType(0), TButtonType::btDropDown);
    Enter(L"OnClick", L"ButtonClick");
    inspector->SetMode(TCompInspMode::imProperties);
    EXPECT_GE(Row(L"Caption"), 0);
    page.designer->SetActive(false);
    SendMessageW(next.Handle(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(page.clicked, std::vector<TObject*>{&next});
}

TEST_F(GridEditing, ThePaintStylesDrawTheSameRows) {
    Click(Control(L"TargetEdit"));
    inspector->Expand(Row(L"Font"));
    SelectRow(L"Font.Name");
    struct Case {
        TPaintStyle style;
        int indent;
        const wchar_t* shot;
        bool highlightedName;
    };
    for (Case c : {Case{TPaintStyle::psClassic, 9, L"inspector-classic.png", false},
                   Case{TPaintStyle::psTree, 13, L"inspector-tree.png", true},
                   Case{TPaintStyle::psVarnoth, 12, L"inspector-varnoth.png", true}}) {
        inspector->SetPaintStyle(c.style);
        Pump();
        EXPECT_EQ(inspector->GetLevelIndent(), c.indent);
        EXPECT_EQ(inspector->GetNameColor(inspector->ItemIndex()) == clHighlight, c.highlightedName);
        SaveWindowScreenshot(side.Handle(), Shot(c.shot));
    }
    // Letters and digits in the grid itself move nothing.
    int row = inspector->ItemIndex();
    SendMessageW(inspector->Handle(), WM_KEYDOWN, 'F', 0);
    SendMessageW(inspector->Handle(), WM_KEYDOWN, '1', 0);
    EXPECT_EQ(inspector->ItemIndex(), row);
}
