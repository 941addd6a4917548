// The designer's control rules (locked, protected, transparent) and its
// selection of controls.
#include "designer/ComponentContainer.h"
#include "designer/FormDesigner.h"
#include "designer/GrabHandles.h"
#include "designer/WindowDC.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

bool LeavesItToLists(TEditBehaviour b) { return b == TEditBehaviour::ebDefault || b == TEditBehaviour::ebDefaultRuntime; }

}  // namespace

bool TCustomFormDesigner::IsDesignableControl(const TControl* control) const {
    auto* windowed = dynamic_cast<const TWinControl*>(control);
    return windowed && windowed->HandleAllocated() &&
           !dynamic_cast<const TGrabHandle*>(control);
}

bool TCustomFormDesigner::NameListed(const TStringList& names, const TControl* control) const {
    if (!IsDesignableControl(control)) return false;
    const TComponent* named = control;
    if (auto* container = dynamic_cast<const TComponentContainer*>(control); container && container->Component())
        named = container->Component();
    std::wstring name = named->Name();
    if (names.IndexOf(name) >= 0) return true;
    for (const TComponent* owner = named->Owner(); owner; owner = owner->Owner()) {
        name = owner->Name() + L"." + name;
        if (names.IndexOf(name) >= 0) return true;
    }
    return false;
}

bool TCustomFormDesigner::RuleHolds(const TControlRule& rule, const TControl* control) const {
    bool listed = NameListed(rule.Names, control);
    if (!listed && rule.Children == TChildrenMode::cmNormal) listed = NameListed(rule.Names, control->Parent());
    if (rule.Children == TChildrenMode::cmRecurse)
        for (const TControl* c = control->Parent(); !listed && c && c != DesignedForm() && IsDesignableControl(c);
             c = c->Parent())
            listed = NameListed(rule.Names, c);
    return listed != rule.Inverse;
}

bool TCustomFormDesigner::IsLocked(const TControl* control) const {
    if (!IsDesignableControl(control)) return false;
    if (control == DesignedForm()) return true;
    TEditBehaviour b = const_cast<TCustomFormDesigner*>(this)->GetEditBehaviour(const_cast<TControl*>(control));
    if (LeavesItToLists(b)) return RuleHolds(Locked, control);
    return b == TEditBehaviour::ebLocked || b == TEditBehaviour::ebLockedRuntime;
}

bool TCustomFormDesigner::IsProtected(const TControl* control) const {
    if (!IsDesignableControl(control)) return false;
    TEditBehaviour b = const_cast<TCustomFormDesigner*>(this)->GetEditBehaviour(const_cast<TControl*>(control));
    if (!LeavesItToLists(b)) return b == TEditBehaviour::ebProtected;
    if (designControl_) {
        for (const TControl* c = control->Parent(); c; c = c->Parent())
            if (c == designControl_) return false;
        return true;
    }
    const TControl* owned = control;
    while (owned && owned->Owner() != DesignedForm()) owned = owned->Parent();
    if (!owned || owned == DesignedForm()) return true;
    return RuleHolds(Protected, owned);
}

bool TCustomFormDesigner::IsTransparent(const TControl* control) const {
    if (!IsDesignableControl(control)) return false;
    TEditBehaviour b = const_cast<TCustomFormDesigner*>(this)->GetEditBehaviour(const_cast<TControl*>(control));
    if (LeavesItToLists(b)) return control == DesignedForm() || RuleHolds(Transparent, control);
    return b == TEditBehaviour::ebTransparent || b == TEditBehaviour::ebTransparentRuntime;
}

void TCustomFormDesigner::RuleListChanged(TObject*) {
    if (!active_) return;
    if (TControl* primary = SelectedControl(); primary && (IsLocked(primary) || IsProtected(primary))) {
        ClearSelection();
        return;
    }
    try {
        UpdateSelectionView();
    } catch (const EEngineError&) {
        // A refresh of the view may fail while the lists are being edited;
        // the next change refreshes it again.
    }
}

int TCustomFormDesigner::IndexOfSelected(const TComponent* component) const {
    for (size_t i = 0; i < selection_.size(); ++i)
        if (selection_[i] == component) return static_cast<int>(i);
    return -1;
}

void TCustomFormDesigner::Select(TControl* control) {
    if (control == DesignedForm()) control = nullptr;
    if (control && !DoValidateSelection(control)) return;
    if (control == SelectedControl() && (control || selection_.empty())) return;
    if (control && (IsTransparent(control) || IsProtected(control))) return;
    while (!selection_.empty()) RemoveFromSelection(selection_.front());
    if (control) AddToSelection(control);
    if (grabs_) grabs_->Update();
    if (IsDesignableControl(SelectedControl())) ClearFocusedControl();
    else OnSelectControl(this, SelectedControl());
}

void TCustomFormDesigner::SelectComponent(TComponent* component) {
    auto* control = dynamic_cast<TControl*>(component);
    Select(control ? control : FindContainer(component));
    DoSelectionChange();
}

TComponent* TCustomFormDesigner::SelectedComponent() const {
    auto* container = dynamic_cast<TComponentContainer*>(SelectedControl());
    return container ? container->Component() : SelectedControl();
}

void TCustomFormDesigner::SetProtectMode(TProtectMode mode) {
    bool unselect = mode == TProtectMode::pmUnselect && protectMode_ != mode;
    protectMode_ = mode;
    TCustomForm* form = DesignedForm();
    if (!unselect || !active_ || !form || !form->HandleAllocated()) return;
    HWND focus = GetFocus();
    if (focus && IsChild(form->Handle(), focus)) ClearSelection();
}

// The keyboard focus leaves the controls being edited for the form itself,
// so that no control of the form takes keys meant for the designer.
void TCustomFormDesigner::ClearFocusedControl() {
    TCustomForm* form = DesignedForm();
    if (!form || !form->HandleAllocated()) return;
    HWND focus = GetFocus();
    if (focus && IsChild(form->Handle(), focus)) SetFocus(form->Handle());
}

TWinControl* TCustomFormDesigner::FindControlByHandle(HWND window) const {
    struct Search {
        const TCustomFormDesigner& designer;
        HWND window;
        TWinControl* In(const TComponent& owner) const {
            for (int i = owner.ComponentCount() - 1; i >= 0; --i) {
                TComponent* c = owner.Components(i);
                if (auto* w = dynamic_cast<TWinControl*>(c);
                    w && w->ExistingHandle() == window && designer.IsDesignableControl(w->Parent()))
                    return w;
                if (TWinControl* found = In(*c)) return found;
            }
            return nullptr;
        }
    };
    TCustomForm* form = DesignedForm();
    return form && window ? Search{*this, window}.In(*form) : nullptr;
}

bool TCustomFormDesigner::IsFormWindow(HWND window) const {
    TCustomForm* form = DesignedForm();
    if (!form || !window) return false;
    if (form->ExistingHandle() == window) return true;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(form->Components(i)); w && w->ExistingHandle() == window) return true;
    return false;
}

void TCustomFormDesigner::ClearSelection() {
    Select(nullptr);
    DoSelectionChange();
}

void TCustomFormDesigner::AddToSelection(TControl* control) {
    if (!IsDesignableControl(control)) return;
    bool added = IndexOfSelected(control) < 0;
    if (added) {
        selection_.push_back(control);
        control->FreeNotification(this);
        DoAddControl(control);
        DoSelectControl(control);
    }
    UpdateSelectionView();
}

void TCustomFormDesigner::RemoveFromSelection(TControl* control) {
    if (IndexOfSelected(control) < 0) return;
    std::erase(selection_, control);
    Unlink(control);
    if (TWinControl* parent = control->Parent(); parent && parent->HandleAllocated())
        RedrawWindow(parent->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (grabs_) grabs_->Update();
    DoDeleteControl(control);
}

bool TCustomFormDesigner::KeepSiblingSelection(TControl* control, bool dropLocked) {
    bool lastLocked = false;
    for (TControl* c : std::vector(selection_)) {
        bool locked = dropLocked && IsLocked(c);
        if (c->Parent() == control->Parent() && !locked) continue;
        RemoveFromSelection(c);
        c->Invalidate();
        lastLocked = locked;
    }
    if (selection_.size() == 1) selection_.front()->Invalidate();
    return lastLocked;
}

POINT TCustomFormDesigner::SelectionOrigin() const {
    if (selection_.empty()) return {0, 0};
    POINT origin{selection_.front()->Left(), selection_.front()->Top()};
    if (selection_.size() == 1) return origin;
    for (const TControl* c : selection_) origin = {std::min<LONG>(origin.x, c->Left()), std::min<LONG>(origin.y, c->Top())};
    return origin;
}

TControl* TCustomFormDesigner::FindNextControl(bool forward) const {
    TCustomForm* form = DesignedForm();
    TControl* primary = SelectedControl();
    if (!primary) return form && form->ControlCount() > 0 ? form->Controls(0) : nullptr;
    const TComponent* owner = primary->Owner();
    if (!owner || owner->ComponentCount() == 0) return nullptr;
    int count = owner->ComponentCount();
    int start = IsDesignableControl(primary) ? primary->ComponentIndex() : (forward ? count - 1 : 0);
    auto candidate = [&](TComponent* c) {
        auto* control = dynamic_cast<TControl*>(c);
        if (!control || control == primary || !control->Visible() || dynamic_cast<TGrabHandle*>(control)) return false;
        for (const TControl* p = control->Parent(); p && p != form; p = p->Parent())
            if (!IsDesignableControl(p) || !p->Visible()) return false;
        return IsDesignableControl(control) && !IsTransparent(control) && !IsProtected(control);
    };
    for (int i = (start + (forward ? 1 : count - 1)) % count; i != start; i = (i + (forward ? 1 : count - 1)) % count)
        if (candidate(owner->Components(i))) return static_cast<TControl*>(owner->Components(i));
    return nullptr;
}

void TCustomFormDesigner::DrawSelectionMarkers() {
    if (selection_.size() < 2) return;
    for (TControl* control : selection_) DrawSelectionMarker(control);
}

// Four corner marks inside the control, in the multi-selection image.
void TCustomFormDesigner::DrawSelectionMarker(TControl* control) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (!IsDesignableControl(control) || !control->Parent()) return;
    UpdateWindow(windowed->Handle());
    TWindowDC dc(windowed->Handle(), DCX_CLIPSIBLINGS);
    RECT client;
    GetClientRect(windowed->Handle(), &client);
    int s = grabSize_;
    const TBitmap& glyph = glyphs_[1];
    TCanvas canvas(dc.Get());
    int w = std::min(s, glyph.Width()), h = std::min(s, glyph.Height());
    for (POINT p : {POINT{0, 0}, POINT{0, client.bottom - s}, POINT{client.right - s, 0},
                    POINT{client.right - s, client.bottom - s}}) {
        if (useGrabGlyphs_ && !glyph.Empty())
            glyph.DrawKeyed(canvas, RECT{p.x, p.y, p.x + w, p.y + h}, RECT{0, 0, w, h}, ColorToRGB(grabsTransparentColor_));
        else
            DrawGrab(dc.Get(), RECT{p.x, p.y, p.x + s, p.y + s}, 1);
    }
}

}  // namespace kf
