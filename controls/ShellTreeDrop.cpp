// Dropping onto the shell tree: every step of a drag goes to the shell's own
// drop target of the folder node under the pointer, which decides by the
// keys what a drop does. Near an edge the tree scrolls; resting on a closed
// folder opens it.
#include "controls/ShellTree.h"

namespace kf {

HRESULT TPTShellTree::NodeDropTarget(TTreeNode& node, ComPtr<IDropTarget>& target) {
    target.Reset();
    TPTShTreeData* data = ShTreeData(node);
    if (!data) return E_FAIL;
    HRESULT result = GetItemUIObject(TopFormHandle(Handle()), data->AbsoluteIdList(), IID_IDropTarget,
                                     reinterpret_cast<void**>(target.GetAddressOf()));
    return SUCCEEDED(result) && !target ? E_FAIL : result;
}

ComPtr<IDropTarget> TPTShellTree::DropTargetAt(TTreeNode* node, bool root) {
    ComPtr<IDropTarget> target;
    if (node && ShTreeData(*node) && (root || node->Parent)) NodeDropTarget(*node, target);
    return target;
}

void TPTShellTree::SetDropHighlight(TTreeNode* node) {
    dropHighlight_ = node;
    if (HandleAllocated()) TreeView_SelectDropTarget(Handle(), node ? node->Item : nullptr);
}

void TPTShellTree::DragAutoScroll(POINT client) {
    if (DragEdgeScroll(Handle(), client, lastDragScrollTick_, DragScrollInterval)) hoverTick_ = DragClock();
    HoverExpand(client);
}

// The hover area reaches further right and down than up and left, where
// the pointer's own image covers less of the node.
void TPTShellTree::HoverExpand(POINT client) {
    const TMouseHover& hover = SystemMouseHover();
    const RECT area{hoverPoint_.x - hover.Width / 2, hoverPoint_.y - hover.Height / 2, hoverPoint_.x + hover.Width,
                    hoverPoint_.y + hover.Height};
    const ULONGLONG now = DragClock();
    if (!PtInRect(&area, client)) {
        hoverPoint_ = client;
        hoverTick_ = now;
        return;
    }
    if (now - hoverTick_ <= DragHoverTime) return;
    TTreeNode* node = NodeAt(hoverPoint_);
    if (!node || !node->HasChildren || !node->Children.empty()) return;
    try {
        TNoCriticalErrors quiet;
        PopulateNode(*node);
        Expand(*node);
    } catch (...) {
        SetNodeHasChildren(*node, false);
    }
}

HRESULT TPTShellTree::DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect) {
    lastDragScrollTick_ = GetTickCount64();
    dropData_ = data;
    dropKeyState_ = keys;
    POINT client{screen.x, screen.y};
    ScreenToClient(Handle(), &client);
    TTreeNode* node = NodeAt(client);
    HRESULT result = S_OK;
    if (node && node->Parent && ShTreeData(*node)) {
        SetDropHighlight(node);
        ComPtr<IDropTarget> target = DropTargetAt(node, false);
        if (target) result = ProbeDropTarget(*target.Get(), data, keys, screen, effect, false);
        else effect = DROPEFFECT_NONE;
    } else {
        SetDropHighlight(dragSource_);
        effect = DROPEFFECT_NONE;
    }
    FireOleDragEvent(OnOleDrag, this, data, keys, client, effect, result);
    return result;
}

// Over the root the shell's target is asked too, though entering on it
// offers nothing.
HRESULT TPTShellTree::DragOver(DWORD keys, POINTL screen, DWORD& effect) {
    POINT client{screen.x, screen.y};
    ScreenToClient(Handle(), &client);
    TTreeNode* node = NodeAt(client);
    TTreeNode* const before = dropHighlight_;
    HRESULT result = S_OK;
    if (node && ShTreeData(*node)) {
        SetDropHighlight(node);
        ComPtr<IDropTarget> target = DropTargetAt(node, true);
        if (target) result = ProbeDropTarget(*target.Get(), dropData_.Get(), keys, screen, effect, true);
        else effect = DROPEFFECT_NONE;
    } else {
        SetDropHighlight(dragSource_);
        effect = DROPEFFECT_NONE;
    }
    DragAutoScroll(client);
    effect |= DROPEFFECT_SCROLL;
    if (dropHighlight_ != before) UpdateWindow(Handle());
    FireOleDragEvent(OnOleDrag, this, dropData_.Get(), keys, client, effect, result);
    return result;
}

HRESULT TPTShellTree::DragLeave() {
    const HRESULT result = FireOleDragLeave(OnOleDrag, this, Handle());
    dropData_.Reset();
    SetDropHighlight(nullptr);
    return result;
}

// The button of the drag is gone from the key state by now: the one held
// at drag-enter goes back in, so that a right drop offers the shell's menu.
HRESULT TPTShellTree::Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect) {
    POINT client{screen.x, screen.y};
    ScreenToClient(Handle(), &client);
    ComPtr<IDropTarget> target = DropTargetAt(NodeAt(client), true);
    HRESULT result = S_OK;
    if (target) {
        keys |= dropKeyState_ & (MK_LBUTTON | MK_RBUTTON);
        const HCURSOR old = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        DropOnTarget(*target.Get(), data, keys, screen, effect, OnOleDrop, this, client, result);
        ::SetCursor(old);
    } else {
        effect = DROPEFFECT_NONE;
    }
    SetDropHighlight(nullptr);
    dropData_.Reset();
    if (target) RefreshTree();
    return result;
}

void TPTShellTree::SetDropRegistration(bool registered) {
    if (registered) RegisterDragDrop(Handle(), &dropTarget_);
    else RevokeDragDrop(Handle());
}

}  // namespace kf
