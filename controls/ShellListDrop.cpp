// Dropping onto the shell list: every step of a drag goes to the shell's own
// drop target of the item under the pointer, or of the shown folder, which
// decides by the keys what a drop does.
#include "controls/ShellList.h"

namespace kf {

// Where a step of a drag over the list goes.
struct TPTShellList::TDropSpot {
    ComPtr<IDropTarget> Target;
    int Item = -1;  // highlighted while its target takes the data
    // A right drag of this list's own items over its empty space: offered
    // to the folder as a copy.
    bool OwnSpace = false;
};

HRESULT TPTShellList::ItemDropTarget(LPCITEMIDLIST relative, ComPtr<IDropTarget>& target) {
    target.Reset();
    void** out = reinterpret_cast<void**>(target.GetAddressOf());
    HRESULT result = E_FAIL;
    if (!relative && folderIdList_) result = GetItemUIObject(OwnerWindow(), folderIdList_.get(), IID_IDropTarget, out);
    else if (relative && shellFolder_)
        result = shellFolder_->GetUIObjectOf(OwnerWindow(), 1, &relative, IID_IDropTarget, nullptr, out);
    return SUCCEEDED(result) && !target ? E_FAIL : result;
}

// Buttons is the key state that tells a right drag from a left one.
TPTShellList::TDropSpot TPTShellList::DropSpotAt(POINTL screen, DWORD buttons) {
    TDropSpot spot;
    LVHITTESTINFO hit{};
    hit.pt = {screen.x, screen.y};
    ScreenToClient(Handle(), &hit.pt);
    const int index = ListView_HitTest(Handle(), &hit);
    TPTShListData* data = (hit.flags & LVHT_ONITEM) ? ShListData(index) : nullptr;
    if (data && SUCCEEDED(ItemDropTarget(data->RelativeIdList(), spot.Target))) {
        spot.Item = index;
        return spot;
    }
    if (!data && oleDragging_) {
        if (!(buttons & MK_RBUTTON)) return spot;
        spot.OwnSpace = true;
    }
    ItemDropTarget(nullptr, spot.Target);
    return spot;
}

void TPTShellList::SetDropHighlight(int index) {
    ListView_SetItemState(Handle(), -1, 0, LVIS_DROPHILITED);
    dropHighlight_ = index;
    if (index >= 0) ListView_SetItemState(Handle(), index, LVIS_DROPHILITED, LVIS_DROPHILITED);
}

void FireOleDragEvent(const TPTShOleDragEvent& event, TObject* sender, IDataObject* data, DWORD keys, POINT point,
                      DWORD& effect, HRESULT& result) {
    try {
        event(sender, data, keys, point, effect, result);
    } catch (...) {
        Application().HandleException();
        result = E_FAIL;
    }
}

HRESULT FireOleDragLeave(const TPTShOleDragEvent& event, TObject* sender, HWND window) {
    POINT client{};
    GetCursorPos(&client);
    ScreenToClient(window, &client);
    HRESULT result = S_OK;
    DWORD effect = DROPEFFECT_NONE;
    FireOleDragEvent(event, sender, nullptr, 0, client, effect, result);
    return result;
}

bool DropOnTarget(IDropTarget& target, IDataObject* data, DWORD keys, POINTL screen, DWORD& effect,
                  const TPTShOleDragEvent& onDrop, TObject* sender, POINT eventPoint, HRESULT& result) {
    DWORD asked = effect;
    target.DragEnter(data, keys, screen, &asked);
    asked = effect;
    target.DragOver(keys, screen, &asked);
    effect &= DataObjectDropEffects(data);
    FireOleDragEvent(onDrop, sender, data, keys, eventPoint, effect, result);
    if (FAILED(result)) {
        target.DragLeave();
        effect = DROPEFFECT_NONE;
        return false;
    }
    result = target.Drop(data, keys, screen, &effect);
    return true;
}

// The shell's targets are asked afresh at every step (entered and left at
// once), as the item under the pointer may be another one each time.
HRESULT TPTShellList::DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect) {
    lastDragScrollTick_ = GetTickCount64();
    dropData_ = data;
    dropKeyState_ = keys;
    TDropSpot spot = DropSpotAt(screen, keys);
    if (spot.OwnSpace) {
        effect = DROPEFFECT_COPY;
        SetDropHighlight(-1);
        return S_OK;
    }
    HRESULT result = S_OK;
    if (spot.Target) result = ProbeDropTarget(*spot.Target.Get(), data, keys, screen, effect, false);
    if (!spot.Target || FAILED(result)) effect = DROPEFFECT_NONE;
    SetDropHighlight(effect != DROPEFFECT_NONE ? spot.Item : -1);
    FireOleDragEvent(OnOleDrag, this, data, keys, {screen.x, screen.y}, effect, result);
    return result;
}

HRESULT TPTShellList::DragOver(DWORD keys, POINTL screen, DWORD& effect) {
    TDropSpot spot = DropSpotAt(screen, keys);
    POINT client{screen.x, screen.y};
    ScreenToClient(Handle(), &client);
    HRESULT result = S_OK;
    if (spot.OwnSpace) {
        effect = DROPEFFECT_COPY;
        SetDropHighlight(-1);
        FireOleDragEvent(OnOleDrag, this, dropData_.Get(), keys, client, effect, result);
        return result;
    }
    if (spot.Target) result = ProbeDropTarget(*spot.Target.Get(), dropData_.Get(), keys, screen, effect, true);
    if (!spot.Target || FAILED(result)) effect = DROPEFFECT_NONE;
    const int before = dropHighlight_;
    SetDropHighlight(effect != DROPEFFECT_NONE ? spot.Item : -1);
    DragEdgeScroll(Handle(), client, lastDragScrollTick_);
    effect |= DROPEFFECT_SCROLL;
    if (dropHighlight_ != before) UpdateWindow(Handle());
    FireOleDragEvent(OnOleDrag, this, dropData_.Get(), keys, client, effect, result);
    return result;
}

HRESULT TPTShellList::DragLeave() {
    const HRESULT result = FireOleDragLeave(OnOleDrag, this, Handle());
    dropData_.Reset();
    SetDropHighlight(-1);
    return result;
}

// The button of the drag is gone from the key state by now: the one held
// at drag-enter goes back in, so that a right drop offers the shell's menu.
// The effect is cut to what every dragged item allows.
HRESULT TPTShellList::Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect) {
    TDropSpot spot = DropSpotAt(screen, dropKeyState_);
    HRESULT result = S_OK;
    bool dropped = false;
    if (spot.Target) {
        if (spot.OwnSpace) effect &= ~DROPEFFECT_MOVE;
        keys |= dropKeyState_ & (MK_LBUTTON | MK_RBUTTON);
        dropped = DropOnTarget(*spot.Target.Get(), data, keys, screen, effect, OnOleDrop, this, {screen.x, screen.y},
                               result);
    } else {
        effect = DROPEFFECT_NONE;
    }
    SetDropHighlight(-1);
    dropData_.Reset();
    if (dropped) RefreshItems();
    return result;
}

void TPTShellList::SetDropRegistration(bool registered) {
    if (registered) RegisterDragDrop(Handle(), &dropTarget_);
    else RevokeDragDrop(Handle());
}

ComPtr<IDropSource> TPTShellList::CreateOleDropSource(DWORD button) {
    ComPtr<IDropSource> source;
    source.Attach(new TDropSource_shlvtv(button));
    return source;
}

}  // namespace kf
