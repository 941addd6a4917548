#include "designer/ItemTreeForm.h"

#include <commctrl.h>

#include <array>
#include <span>

#include "designer/ComponentGrid.h"
#include "designer/WindowDC.h"
#include "ui/Application.h"
#include "ui/Buttons.h"

namespace kf {

namespace {

constexpr TFormButton ItemTreeButtons[] = {
    {.Name = L"btnNewItem", .Caption = L"New Item", .Left = 2, .Top = 4, .Width = 73, .OnClick = L"btnAddItemClick",
     .Tag = 1},
    {.Name = L"btnNewSubitem", .Caption = L"New Subitem", .Left = 78, .Top = 4, .Width = 85,
     .OnClick = L"btnAddItemClick", .Tag = 2},
    {.Name = L"btnDeleteItem", .Caption = L"Delete Item", .Left = 166, .Top = 4, .Width = 73,
     .OnClick = L"btnDeleteItemClick"},
};

constexpr int EdgeZone = 5;
constexpr DWORD ScrollPause = 50;

// The drop markers, 16 x 16 arrows pointing at the target's text: to its
// top edge, to its middle, to its bottom edge.
constexpr POINT AboveArrow[] = {{0, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 8}, {4, 8}, {4, 4}, {0, 4}};
constexpr POINT OntoArrow[] = {{0, 3}, {6, 0}, {6, 2}, {14, 2}, {14, 5}, {6, 5}, {6, 7}};
constexpr POINT BelowArrow[] = {{4, 0}, {6, 0}, {6, 4}, {10, 4}, {10, 8}, {0, 8}, {0, 4}, {4, 4}};

std::span<const POINT> MarkerShape(TDropPosition position) {
    switch (position) {
    case TDropPosition::dpAbove: return AboveArrow;
    case TDropPosition::dpOnto: return OntoArrow;
    default: return BelowArrow;
    }
}

// Inverts what lies under the shape, so that drawing it twice erases it.
void InvertShape(HDC dc, std::span<const POINT> shape, POINT at) {
    std::array<POINT, 8> points{};
    for (size_t i = 0; i < shape.size(); ++i) points[i] = {shape[i].x + at.x, shape[i].y + at.y};
    int mode = SetROP2(dc, R2_NOT);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, points.data(), static_cast<int>(shape.size()));
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    SetROP2(dc, mode);
}

TTreeNode* NodeAt(HWND tree, POINT at) {
    TVHITTESTINFO hit{};
    hit.pt = at;
    TreeView_HitTest(tree, &hit);
    if (!hit.hItem) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = hit.hItem;
    TreeView_GetItem(tree, &item);
    return reinterpret_cast<TTreeNode*>(item.lParam);
}

TTreeNode* NextSibling(const TTreeNode& node, const std::vector<std::unique_ptr<TTreeNode>>& siblings) {
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == &node) return siblings[i + 1].get();
    return nullptr;
}

}  // namespace

const TClassInfo& TItemTreeForm::StaticClassInfo() {
    using F = TItemTreeForm;
    static const TMethodInfo methods[] = {
        PublishedMethod<TCloseEvent, &F::FormClose>(L"FormClose"),
        PublishedMethod<TTVChangedEvent, &F::trvItemsChange>(L"trvItemsChange"),
        PublishedMethod<TStartDragEvent, &F::trvItemsStartDrag>(L"trvItemsStartDrag"),
        PublishedMethod<TNotifyEvent, &F::btnAddItemClick>(L"btnAddItemClick"),
        PublishedMethod<TNotifyEvent, &F::btnDeleteItemClick>(L"btnDeleteItemClick"),
    };
    static const TClassInfo info{L"TItemTreeForm", &TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TItemTreeForm::TItemTreeForm() : TEditorForm({413, 200}) {
    drag_.Over = [this](POINT at) { trvItemsDragOver(at); };
    drag_.Drop = [this](POINT at) { trvItemsDragDrop(at); };
    drag_.Cancel = [this] {
        if (markerShown_) ToggleMarker();
    };
}

std::wstring TItemTreeForm::FormText(std::wstring_view name, std::wstring_view caption, std::wstring_view inspector) {
    return ItemEditorText({
        .Name = name,
        .Caption = caption,
        .ClientWidth = 500,
        .List = L"trvItems: TTreeView",
        .ListWidth = 277,
        .ListProperties = L"    HideSelection = False\n    ReadOnly = True\n    TabOrder = 0\n"
                          L"    OnChange = trvItemsChange\n    OnStartDrag = trvItemsStartDrag\n",
        .Inspector = inspector,
        .Buttons = ItemTreeButtons,
    });
}

TComponentInspector& TItemTreeForm::Inspector() const { return Part<TComponentInspector>(L"cinItemProperties"); }

void TItemTreeForm::FormClose(TObject*, TCloseAction&) {
    if (ModalResult() == 1) Inspector().ApplyEdit();
}

void TItemTreeForm::btnAddItemClick(TObject* sender) {
    TTreeNode* selected = Tree().Selected();
    TTreeNode* parent = static_cast<TComponent*>(sender)->Tag() == 2 ? selected : selected ? selected->Parent : nullptr;
    Tree().SetSelected(&AddItem(parent));
}

void TItemTreeForm::DeleteSubtree(TTreeNode& node) {
    for (const auto& child : node.Children) DeleteSubtree(*child);
    DeletingItem(node);
}

void TItemTreeForm::btnDeleteItemClick(TObject*) {
    TTreeNode* selected = Tree().Selected();
    if (!selected) return;
    DeleteSubtree(*selected);
    Tree().Items().Delete(*selected);
}

void TItemTreeForm::trvItemsStartDrag(TObject*, TObject*&) {
    target_ = nullptr;
    position_ = TDropPosition::dpNone;
    drag_.Begin(Tree().Handle());
}

void TItemTreeForm::ScrollNearEdges() {
    HWND tree = Tree().Handle();
    auto scroll = [&](int bar, UINT message, WPARAM step, auto nearEdge) {
        for (;;) {
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(tree, &at);
            SCROLLINFO info{};
            info.cbSize = sizeof info, info.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
            if (!nearEdge(at) || !GetScrollInfo(tree, bar, &info)) return;
            bool atEnd = step == SB_LINEUP ? info.nPos <= info.nMin
                                           : info.nPos >= info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
            if (atEnd) return;
            SendMessageW(tree, message, step, 0);
            SCROLLINFO after{};
            after.cbSize = sizeof after, after.fMask = SIF_POS;
            if (!GetScrollInfo(tree, bar, &after) || after.nPos == info.nPos) return;
            Sleep(ScrollPause);
        }
    };
    RECT client;
    GetClientRect(tree, &client);
    scroll(SB_VERT, WM_VSCROLL, SB_LINEUP, [](POINT at) { return std::abs(at.y) <= EdgeZone; });
    scroll(SB_VERT, WM_VSCROLL, SB_LINEDOWN, [&](POINT at) { return std::abs(client.bottom - at.y) <= EdgeZone; });
    scroll(SB_HORZ, WM_HSCROLL, SB_LINEUP, [](POINT at) { return std::abs(at.x) <= EdgeZone; });
    scroll(SB_HORZ, WM_HSCROLL, SB_LINEDOWN, [&](POINT at) { return std::abs(client.right - at.x) <= EdgeZone; });
}

void TItemTreeForm::trvItemsDragOver(POINT at) {
    if (markerShown_) ToggleMarker();
    ScrollNearEdges();
    HWND tree = Tree().Handle();
    target_ = NodeAt(tree, at);
    if (!target_) return;
    RECT r{};
    TreeView_GetItemRect(tree, target_->Item, &r, TRUE);
    bool expanded = TreeView_GetItemState(tree, target_->Item, TVIS_EXPANDED) & TVIS_EXPANDED;
    if (at.x < r.left - 2 && !expanded && !target_->Children.empty()) {
        Tree().Expand(*target_);
        Application().ProcessMessages();
    }
    int h = r.bottom - r.top;
    position_ = at.y < r.top + h / 3           ? TDropPosition::dpAbove
                : at.y > r.top + 2 * h / 3     ? TDropPosition::dpBelow
                                               : TDropPosition::dpOnto;
    int y = position_ == TDropPosition::dpAbove  ? r.top
            : position_ == TDropPosition::dpOnto ? r.top + (h - 6) / 2
                                                 : r.bottom - 7;
    markerAt_ = {r.right + 6, y};
    ToggleMarker();
}

void TItemTreeForm::ToggleMarker() {
    TWindowDC dc(Tree().Handle(), 0);
    InvertShape(dc.Get(), MarkerShape(position_), markerAt_);
    markerShown_ = !markerShown_;
}

void TItemTreeForm::trvItemsDragDrop(POINT) {
    if (markerShown_) ToggleMarker();
    TTreeNode* selected = Tree().Selected();
    // A node cannot go into its own subtree.
    if (!target_ || !selected || TTreeView::IsInSubtree(target_, *selected)) return;
    MoveSelected();
}

void TItemTreeForm::MoveSelected() {
    TTreeNode& moved = *Tree().Selected();
    TTreeNodes& nodes = Tree().Items();
    TTreeNode* parent = target_->Parent;
    switch (position_) {
    case TDropPosition::dpAbove: nodes.Move(moved, parent, target_); break;
    case TDropPosition::dpOnto: nodes.Move(moved, target_, nullptr); break;
    default: {
        const auto& siblings = parent ? parent->Children : nodes.Roots();
        TTreeNode* next = NextSibling(*target_, siblings);
        // Placed after the target, where it already is.
        if (next == &moved) next = NextSibling(moved, siblings);
        nodes.Move(moved, parent, next);
    }
    }
    Tree().SetSelected(&moved);
}

}  // namespace kf
