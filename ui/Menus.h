#pragma once
// Menus: TMenuItem trees under a TMainMenu or a TPopupMenu, built into a
// Windows menu when shown. A popup menu runs the chosen item's OnClick.
#include <windows.h>

#include <vector>

#include "ui/Component.h"
#include "ui/ShortCuts.h"

namespace kf {

class TMenuItem : public TComponent {
    KF_CLASS_INFO
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    ~TMenuItem() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption) { caption_ = caption; }
    bool Checked = false, Enabled = true, Visible = true, RadioItem = false, Default = false;
    TShortCut ShortCut = 0;
    int GroupIndex = 0, ImageIndex = -1;
    std::wstring Hint;
    TNotifyEvent OnClick;

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* ParentItem() const { return parent_; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void Click() { OnClick(this); }
    // The item's Windows menu: a popup of its items, filled now.
    HMENU BuildMenu(bool popup) const;

private:
    std::wstring caption_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
};

class TMenu : public TComponent {
    KF_CLASS_INFO
public:
    explicit TMenu(TComponent* owner);
    // The invisible top item whose items are the menu's.
    TMenuItem& Items() { return *items_; }
    TMenuItem* ItemsObject() const { return items_; }
    // The item with menu command Id while a menu built from this one exists.
    TMenuItem* FindItem(UINT id);
    // Clicks the visible, enabled item (under visible, enabled items) whose
    // ShortCut this is; false when there is none.
    bool IsShortCut(TShortCut shortCut);

private:
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
    KF_CLASS_INFO
public:
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
    KF_CLASS_INFO
public:
    using TMenu::TMenu;
    // Shows the menu at screen point X, Y over Owner's window and runs the
    // chosen item's OnClick.
    void Popup(int x, int y, HWND owner);
};

}  // namespace kf
