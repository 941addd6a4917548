#include "ui/Menus.h"

#include <algorithm>

namespace kf {

namespace {

// A menu command id is the item's address folded to the id's width; the
// lookup walks the items, so a collision can only pick a wrong item of the
// same menu, never a freed one.
UINT CommandId(const TMenuItem* item) {
    auto bits = reinterpret_cast<uintptr_t>(item);
    return static_cast<UINT>((bits >> 4) & 0x7FFF) | 1;
}

TMenuItem* FindById(TMenuItem& item, UINT id) {
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* child = item.Items(i);
        if (child->Count() == 0 && CommandId(child) == id) return child;
        if (TMenuItem* found = FindById(*child, id)) return found;
    }
    return nullptr;
}

TMenuItem* FindByShortCut(TMenuItem& item, TShortCut shortCut) {
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem* child = item.Items(i);
        if (!child->Visible || !child->Enabled) continue;
        if (child->Count() == 0 && child->ShortCut == shortCut) return child;
        if (TMenuItem* found = FindByShortCut(*child, shortCut)) return found;
    }
    return nullptr;
}

}  // namespace

const TClassInfo& TMenuItem::StaticClassInfo() {
    using M = TMenuItem;
    static const TPropInfo props[] = {
        Prop<&M::Caption, &M::SetCaption>(L"Caption", TypeString),
        Prop<&M::Checked>(L"Checked", TypeBoolean, 0),
        Prop<&M::Enabled>(L"Enabled", TypeBoolean, 1),
        Prop<&M::Visible>(L"Visible", TypeBoolean, 1),
        Prop<&M::RadioItem>(L"RadioItem", TypeBoolean, 0),
        Prop<&M::Default>(L"Default", TypeBoolean, 0),
        Prop<&M::ShortCut>(L"ShortCut", TypeShortCut, 0),
        Prop<&M::GroupIndex>(L"GroupIndex", TypeInteger, 0),
        Prop<&M::ImageIndex>(L"ImageIndex", TypeInteger, -1),
        Prop<&M::Hint>(L"Hint", TypeString),
        Prop<&M::OnClick>(L"OnClick", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TMenuItem", &TComponent::StaticClassInfo(), &Construct<TMenuItem>, props};
    return info;
}

TMenuItem::~TMenuItem() {
    Destroying();
    while (!items_.empty()) delete items_.back();  // each removes itself
    if (parent_) parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
    if (item->parent_) item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    std::erase(items_, item);
    if (item->parent_ == this) item->parent_ = nullptr;
}

TComponent* TMenuItem::GetParentComponent() const {
    // A top item's parent is the menu's own root item, which stands for the menu.
    if (parent_ && !parent_->parent_)
        if (auto* menu = dynamic_cast<TMenu*>(parent_->Owner()); menu && &menu->Items() == parent_) return menu;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items().Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

HMENU TMenuItem::BuildMenu(bool popup) const {
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    for (const TMenuItem* item : items_) {
        if (!item->Visible) continue;
        if (item->caption_ == L"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = item->caption_;
        if (std::wstring keys = ShortCutToText(item->ShortCut); !keys.empty()) text += L"\t" + keys;
        UINT flags = MF_STRING | (item->Checked ? MF_CHECKED : 0) | (item->Enabled ? 0 : MF_GRAYED);
        if (item->Count() > 0)
            AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(item->BuildMenu(true)), text.c_str());
        else AppendMenuW(menu, flags, CommandId(item), text.c_str());
    }
    return menu;
}

const TClassInfo& TMenu::StaticClassInfo() {
    static constexpr TTypeInfo TypeMenuItem = ClassTypeInfo(L"TMenuItem", &TMenuItem::StaticClassInfo);
    // The items are written as the menu's children, not as a property.
    static const TPropInfo props[] = {ReadOnlyProp<&TMenu::ItemsObject>(L"Items", TypeMenuItem)};
    static const TClassInfo info{L"TMenu", &TComponent::StaticClassInfo(), nullptr, props};
    return info;
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

TMenuItem* TMenu::FindItem(UINT id) { return FindById(*items_, id); }

bool TMenu::IsShortCut(TShortCut shortCut) {
    TMenuItem* item = shortCut ? FindByShortCut(*items_, shortCut) : nullptr;
    if (item) item->Click();
    return item != nullptr;
}

const TClassInfo& TMainMenu::StaticClassInfo() {
    static const TClassInfo info{L"TMainMenu", &TMenu::StaticClassInfo(), &Construct<TMainMenu>};
    return info;
}

const TClassInfo& TPopupMenu::StaticClassInfo() {
    static const TClassInfo info{L"TPopupMenu", &TMenu::StaticClassInfo(), &Construct<TPopupMenu>};
    return info;
}

void TPopupMenu::Popup(int x, int y, HWND owner) {
    HMENU menu = Items().BuildMenu(true);
    UINT id = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (TMenuItem* item = id ? FindItem(id) : nullptr) item->Click();
}

}  // namespace kf
