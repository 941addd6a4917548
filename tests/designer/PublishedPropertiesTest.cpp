// The properties that the dialog control classes inherit from the class
// layer's standard controls: a page file may name them, and it loads.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "PageProbes.h"
#include "TestPaths.h"
#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/DialogControls.h"
#include "controls/ShellTree.h"
#include "ui/Actions.h"
#include "ui/ClassRegistry.h"
#include "ui/Panels.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::probe;
using kf::test::Fixture;

namespace {

// What each class publishes, as the dialog control set declares it.
struct Published {
    const wchar_t* Class;
    const wchar_t* Names;  // separated by blanks
} const PublishedNames[] = {
    {L"TQzCheckBox",
        L"About Alignment AlignmentVertical AllowGrayed AutoSize Checked CustomGlyphs CustomGlyphImages "
        L"DisabledColor FillColor FocusColor FrameColor FrameController FrameControllerNotifications "
        L"HighlightColor HotTrack HotTrackColor HotTrackColorType HotTrackStyle LightTextStyle ReadOnly "
        L"ReadOnlyColor ReadOnlyColorOnFocus State TabOnEnter TextHighlightColor TextShadowColor "
        L"TextShadowDepth TextStyle ThemeAware Transparent TransparentColor UseCustomGlyphs WinMaskColor "
        L"WordWrap Width Height Hint HelpContext Action Align Anchors BiDiMode Caption Color Constraints "
        L"DoubleBuffered DragCursor DragKind DragMode Enabled Font ParentBiDiMode ParentColor "
        L"ParentDoubleBuffered ParentFont ParentShowHint PopupMenu ShowHint TabOrder TabStop Visible OnClick "
        L"OnContextPopup OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown "
        L"OnKeyPress OnKeyUp OnMouseActivate OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp "
        L"OnStartDock OnStartDrag"},
    {L"TQzRadioButton",
        L"About Alignment AlignmentVertical AutoSize Checked CustomGlyphs CustomGlyphImages HelpContext Action "
        L"Constraints DragCursor DragKind DragMode OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnKeyPress "
        L"OnMouseActivate OnStartDock OnStartDrag"},
    {L"TQzBmpButton",
        L"Action Align Anchors Caption Constraints DragCursor DragKind DragMode Enabled Font ParentShowHint "
        L"PopupMenu ShowHint TabOrder Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock "
        L"OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseActivate OnMouseDown OnMouseEnter "
        L"OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
    {L"TAeroPngButton",
        L"PngImage PngImageDisabled PngImageDown PngImageHot Width Height Hint HelpContext Action Enabled "
        L"ParentShowHint PopupMenu ShowHint TabOrder TabStop Visible OnClick OnEnter OnExit OnKeyDown "
        L"OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp"},
    {L"TButton", L"Action DragMode OnKeyPress"},
    {L"TBitBtn", L"Action DragMode OnKeyPress"},
    {L"TAeroButton", L"Action DragMode OnKeyPress"},
    {L"TPTShellTree",
        L"ShowRoot ShowButtons BorderStyle DragCursor ShowLines ReadOnly DragMode HideSelection Indent "
        L"OnEditing OnExpanding OnExpanded OnCollapsing OnCollapsed OnChanging OnChange OnDeletion "
        L"OnGetImageIndex OnGetSelectedIndex Align Enabled Font Color ParentColor ParentCtl3D ParentFont Ctl3D "
        L"TabOrder TabStop Visible OnClick OnEnter OnExit OnDragDrop OnDragOver OnStartDrag OnEndDrag "
        L"OnMouseDown OnMouseMove OnMouseUp OnDblClick OnKeyDown OnKeyPress OnKeyUp PopupMenu ParentShowHint "
        L"ShowHint StateImages RightClickSelect Anchors AutoExpand BiDiMode BorderWidth ChangeDelay Constraints "
        L"DragKind HotTrack ParentBiDiMode RowSelect ToolTips OnEndDock OnStartDock OnMouseWheelDown "
        L"OnMouseWheelUp OnMouseWheel OnCustomDraw OnCustomDrawItem OnAdvancedCustomDraw "
        L"OnAdvancedCustomDrawItem OnContextPopup MultiSelect MultiSelectStyle BevelEdges BevelInner BevelOuter "
        L"BevelKind BevelWidth DoubleBuffered OnAddition OnCreateNodeClass OnMouseActivate OnMouseEnter "
        L"OnMouseLeave ParentDoubleBuffered Name Tag Hint"},
    {L"TPTShellList",
        L"Align BorderStyle Color ColumnClick OnClick OnDblClick Ctl3D DragMode Enabled ReadOnly Font "
        L"ParentColor ParentCtl3D ParentFont HideSelection IconOptions MultiSelect OnChange OnChanging "
        L"OnColumnClick OnDeletion OnEditing OnEnter OnExit OnInsert OnDragDrop OnDragOver DragCursor "
        L"OnStartDrag OnEndDrag OnMouseDown OnMouseMove OnMouseUp ParentShowHint ShowHint PopupMenu "
        L"ShowColumnHeaders TabOrder TabStop Visible OnKeyDown OnKeyPress OnKeyUp StateImages OnCompare "
        L"Checkboxes GridLines HotTrack RowSelect Anchors BiDiMode BorderWidth Constraints DragKind "
        L"FlatScrollBars FullDrag HotTrackStyles OwnerData OwnerDraw ParentBiDiMode OnData OnDataFind "
        L"OnDataHint OnDataStateChange OnDrawItem OnGetImageIndex OnResize OnEndDock OnSelectItem OnStartDock "
        L"OnMouseWheelDown OnMouseWheelUp OnMouseWheel OnCustomDraw OnCustomDrawItem OnAdvancedCustomDraw "
        L"OnAdvancedCustomDrawItem OnContextPopup OnInfoTip OnAdvancedCustomDrawSubItem Action BevelEdges "
        L"BevelInner BevelOuter BevelKind BevelWidth DoubleBuffered HoverTime ShowWorkAreas OnColumnDragged "
        L"OnColumnRightClick OnCustomDrawSubItem OnCreateItemClass OnGetSubItemImage OnMouseActivate "
        L"OnMouseEnter OnMouseLeave Groups GroupHeaderImages GroupView ParentDoubleBuffered OnItemChecked"},
    {L"TPTShellCombo",
        L"Color Ctl3D DragMode DragCursor Enabled Font ParentColor ParentCtl3D ParentFont ParentShowHint "
        L"PopupMenu ShowHint Sorted TabOrder TabStop Visible OnClick OnDblClick OnDragDrop OnDragOver "
        L"OnDrawItem OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMeasureItem OnStartDrag Anchors "
        L"Constraints DragKind ImeMode ImeName BiDiMode ParentBiDiMode OnEndDock OnStartDock OnContextPopup"},
    {L"TGlowLabel",
        L"Align Alignment Anchors AutoSize BiDiMode Caption Color Constraints DragCursor DragKind DragMode "
        L"EllipsisPosition Enabled FocusControl Font ParentBiDiMode ParentColor ParentFont ParentShowHint "
        L"PopupMenu ShowAccelChar ShowHint Transparent Layout Visible WordWrap Glow GlowSize "
        L"OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnMouseActivate "
        L"OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
};

std::vector<std::wstring> Words(std::wstring_view text) {
    std::vector<std::wstring> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find(L' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

TEST(PublishedProperties, EveryInheritedPropertyIsPublished) {
    RegisterStandardClasses();
    RegisterDialogControlClasses();
    for (const Published& p : PublishedNames) {
        const TClassInfo* type = FindClass(p.Class);
        ASSERT_NE(type, nullptr) << testing::PrintToString(std::wstring(p.Class));
        std::wstring missing;
        for (const std::wstring& name : Words(p.Names))
            if (!FindPropInfo(*type, name)) missing += L" " + name;
        EXPECT_EQ(missing, L"") << testing::PrintToString(std::wstring(p.Class));
    }
}

}  // namespace

namespace {

// A page that publishes a handler for each event its page file names, and
// refuses every read error.
class TPublishedPage : public TProbePage {
    KF_CLASS_INFO
public:
    TPublishedPage() : TProbePage(nullptr) {
        designer->OnReadError = TReaderError::Bind<&TPublishedPage::Refuse>(this);
    }
    void Refuse(TReader*, const std::wstring& message, bool& handled) {
        errors.push_back(message);
        handled = false;
    }
    static std::wstring NameOf(TObject* object) {
        auto* component = dynamic_cast<TComponent*>(object);
        return component ? component->Name() : L"none";
    }
    void PageKeyPress(TObject* sender, wchar_t& key) { events.push_back(L"KeyPress " + NameOf(sender) + L" " + key); }
    void TreeExpanding(TObject* sender, TTreeNode*, bool&) { events.push_back(L"Expanding " + NameOf(sender)); }
    void PageMouseWheel(TObject*, TShiftState, int, POINT, bool&) {}
    void PageStartDrag(TObject* sender, TObject*&) { events.push_back(L"StartDrag " + NameOf(sender)); }
    void PageStartDock(TObject* sender, TObject*&) { events.push_back(L"StartDock " + NameOf(sender)); }
    void PageEndDrag(TObject* sender, TObject* target, int, int) {
        events.push_back(L"End " + NameOf(sender) + L" " + NameOf(target));
    }
    void PageDragOver(TObject* sender, TObject* source, int, int, TDragState state, bool& accept) {
        static constexpr const wchar_t* States[] = {L"enter", L"leave", L"move"};
        if (events.empty() || events.back() != std::wstring(L"Over ") + States[static_cast<int>(state)])
            events.push_back(std::wstring(L"Over ") + States[static_cast<int>(state)]);
        accept = source == FindComponent(L"Check");
    }
    void PageDragDrop(TObject* sender, TObject* source, int, int) {
        events.push_back(L"Drop " + NameOf(source) + L" on " + NameOf(sender));
    }

    std::vector<std::wstring> errors, events;
};

const TClassInfo& TPublishedPage::StaticClassInfo() {
    using P = TPublishedPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TKeyPressEvent, &P::PageKeyPress>(L"PageKeyPress"),
        PublishedMethod<TTVExpandingEvent, &P::TreeExpanding>(L"TreeExpanding"),
        PublishedMethod<TMouseWheelEvent, &P::PageMouseWheel>(L"PageMouseWheel"),
        PublishedMethod<TStartDragEvent, &P::PageStartDrag>(L"PageStartDrag"),
        PublishedMethod<TStartDockEvent, &P::PageStartDock>(L"PageStartDock"),
        PublishedMethod<TEndDragEvent, &P::PageEndDrag>(L"PageEndDrag"),
        PublishedMethod<TDragOverEvent, &P::PageDragOver>(L"PageDragOver"),
        PublishedMethod<TDragDropEvent, &P::PageDragDrop>(L"PageDragDrop"),
    };
    static const TClassInfo info{L"TPublishedPage", &TProbePage::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TValue Published(TObject& object, std::wstring_view name) {
    const TPropInfo* prop = FindPropInfo(object.ClassInfo(), name);
    if (!prop) throw std::runtime_error("no such property");
    return prop->Get(object);
}

class PublishedPage : public testing::Test {
protected:
    void SetUp() override {
        RegisterStandardClasses();
        RegisterDialogControlClasses();
        RegisterPageProbes();
        RegisterClasses({&TActionList::StaticClassInfo(), &TAction::StaticClassInfo()});
        page.designer->LoadFormFromFile(Fixture(L"published.dfm"), false);
        page.Show();
        // Drags find their target under the pointer: nothing may cover the page.
        SetWindowPos(page.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The shell tree fills itself, opening its root.
        test::PumpMessagesUntil([&] { return Find<TPTShellTree>(L"Tree").Items().Count() > 0; });
        fillEvents = std::exchange(page.events, {});
    }
    template <typename T>
    T& Find(const wchar_t* name) {
        auto* found = dynamic_cast<T*>(page.FindComponent(name));
        if (!found) throw std::runtime_error("no such control");
        return *found;
    }

    TPublishedPage page;
    std::vector<std::wstring> fillEvents;
};

TEST_F(PublishedPage, FileNamingInheritedPropertiesLoads) {
    EXPECT_EQ(page.errors, std::vector<std::wstring>{});
    auto& next = Find<TButton>(L"NextButton");
    auto& action = Find<TAction>(L"NextAction");
    EXPECT_EQ(action.ActionList(), page.FindComponent(L"Actions"));
    EXPECT_EQ(std::get<std::wstring>(Published(action, L"Category")), L"Wizard");
    EXPECT_EQ(std::get<TObject*>(Published(next, L"Action")), &action);
    EXPECT_EQ(std::get<TObject*>(Published(Find<TQzBmpButton>(L"BitmapButton"), L"Action")), &action);
    EXPECT_EQ(next.DragMode(), TDragMode::dmAutomatic);
    EXPECT_EQ(std::get<int64_t>(Published(next, L"HelpContext")), 12);
    EXPECT_EQ(Find<TQzBmpButton>(L"BitmapButton").DragKind(), TDragKind::dkDock);

    auto& tree = Find<TPTShellTree>(L"Tree");
    EXPECT_EQ(TreeView_GetIndent(tree.Handle()), 25u);
    EXPECT_EQ(tree.Constraints().MinWidth, 100);
    EXPECT_EQ(std::get<int64_t>(Published(tree, L"Ctl3D")), 0);
    EXPECT_EQ(std::get<int64_t>(Published(tree, L"BevelKind")), 3);
    EXPECT_NE(std::get<TMethod>(Published(tree, L"OnMouseWheel")).Code, nullptr);
    EXPECT_EQ(std::get<int64_t>(Published(Find<TPTShellList>(L"List"), L"ColumnClick")), 0);

    // The events that act here reach the page's handlers.
    EXPECT_EQ(fillEvents, std::vector<std::wstring>{L"Expanding Tree"});
    SendMessageW(next.Handle(), WM_CHAR, L'n', 0);
    SendMessageW(tree.Handle(), WM_CHAR, L't', 0);
    EXPECT_EQ(page.events, (std::vector<std::wstring>{L"KeyPress NextButton n", L"KeyPress Tree t"}));
}

// Real mouse messages to the pressed control, which holds the mouse: the
// press, a move past the drag distance, a move over the target (or to
// Over, in the control's client coordinates) and the release there.
void DragOnto(TWinControl& control, TWinControl& target, POINT pressAt = {5, 5}) {
    POINT over{target.Width() / 2, target.Height() / 2};
    MapWindowPoints(target.Handle(), control.Handle(), &over, 1);
    HWND window = control.Handle();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pressAt.x, pressAt.y));
    const int step = GetSystemMetrics(SM_CXDRAG) + 2;
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pressAt.x + step, pressAt.y));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
}

TEST_F(PublishedPage, CheckBoxDraggedOntoAnotherControl) {
    auto& check = Find<TQzCheckBox>(L"Check");
    auto& target = Find<TPanel>(L"Target");
    DragOnto(check, target);
    EXPECT_EQ(page.events, (std::vector<std::wstring>{L"StartDrag Check", L"Over enter", L"Over move",
                                                      L"Drop Check on Target", L"End Check Target"}));
    EXPECT_FALSE(check.Checked());  // the press that began the drag is no click
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(check.Dragging());

    // Released where nothing takes it: no drop, and the end names no target.
    page.events.clear();
    DragOnto(check, Find<TButton>(L"NextButton"));
    EXPECT_EQ(page.events, (std::vector<std::wstring>{L"StartDrag Check", L"End Check none"}));
}

TEST_F(PublishedPage, PressWithoutDragStaysAClick) {
    auto& check = Find<TQzCheckBox>(L"Check");
    HWND window = check.Handle();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));  // within the drag distance
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(page.clicked, std::vector<TObject*>{&check});
    EXPECT_EQ(page.events, std::vector<std::wstring>{});
}

TEST_F(PublishedPage, EscapeCancelsTheDrag) {
    auto& check = Find<TQzCheckBox>(L"Check");
    auto& target = Find<TPanel>(L"Target");
    POINT over{target.Width() / 2, target.Height() / 2};
    MapWindowPoints(target.Handle(), check.Handle(), &over, 1);
    HWND window = check.Handle();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(page.events, (std::vector<std::wstring>{L"StartDrag Check", L"Over enter", L"Over leave",
                                                      L"End Check none"}));
    EXPECT_FALSE(check.Checked());
}

TEST_F(PublishedPage, DockDragEndsWithoutASite) {
    auto& button = Find<TQzBmpButton>(L"BitmapButton");
    button.SetDragMode(TDragMode::dmAutomatic);
    DragOnto(button, Find<TPanel>(L"Target"));
    // No control of this layer is a dock site: the button stays where it was.
    EXPECT_EQ(page.events, (std::vector<std::wstring>{L"StartDock BitmapButton", L"End BitmapButton none"}));
    EXPECT_EQ(button.Parent(), &page);
    EXPECT_EQ(button.Left(), 96);
}

}  // namespace
