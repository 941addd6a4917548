#pragma once
// List and combo boxes: TListBox, TCheckListBox (an owner-drawn list box
// with a check box per item) and TComboBox. Their items are kept in the
// object and mirrored into the window whenever it exists.
#include "ui/StringList.h"
#include "ui/WinControl.h"

namespace kf {

// Messages of the list window kind: list box or combo box.
struct TListMessages {
    UINT ResetContent, AddString, InsertString, DeleteString, SetCurSel, GetCurSel, SetItemData;
};

// Items of a list or combo box, each with an object of its caller's (the
// window's item data). Sorted lists keep their items in the order that the
// window sorts them in (without regard to case). Deleting an item with an
// object tells the control by the reflected WM_DELETEITEM whether or not its
// window exists, so that whoever owns the objects frees them in one place.
class TListBoxStrings : public TStrings {
public:
    TListBoxStrings(TWinControl& control, const TListMessages& messages) : control_(control), messages_(messages) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    std::wstring Get(int index) const override;
    void Put(int index, const std::wstring& text) override;
    void Insert(int index, const std::wstring& text) override;
    void Delete(int index) override;
    void Clear() override;
    TObject* Objects(int index) const;
    void PutObject(int index, TObject* object);
    int AddObject(const std::wstring& text, TObject* object);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    // Fills a new window with the items.
    void FillWindow();
    // Takes the objects out of the window, which then reports no deletions
    // when it goes: the items keep them for the next window.
    void KeepObjectsFromWindow();

protected:
    void SetUpdateState(bool updating) override;

private:
    struct TItem {
        std::wstring Text;
        TObject* Object = nullptr;
    };
    int SortedPosition(const std::wstring& text) const;
    void AddToWindow(int index, const TItem& item);
    // Without a window nobody else reports the deletion.
    void ReportDeleted(int index, const TItem& item);

    TWinControl& control_;
    const TListMessages& messages_;
    std::vector<TItem> items_;
    bool sorted_ = false;
    bool redrawHeld_ = false;  // drawing is off until the update ends
};

class TCustomListControl : public TWinControl {
    KF_CLASS_INFO
public:
    TCustomListControl(TComponent* owner, const TListMessages& messages);
    TStrings& Items() { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return items_.Sorted(); }
    void SetSorted(bool sorted) { items_.SetSorted(sorted); }
    TNotifyEvent OnChange;

protected:
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    TStrings* ItemsObject() const { return const_cast<TListBoxStrings*>(&items_); }
    friend struct ListProps;

    TListBoxStrings items_;
    int itemIndex_ = -1;
    const TListMessages& messages_;
};

class TListBox : public TCustomListControl {
    KF_CLASS_INFO
public:
    explicit TListBox(TComponent* owner);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }
    // Whether item Index is chosen. A box without MultiSelect has one
    // chosen item, its ItemIndex: choosing another moves it there.
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // What a list adds when the user changed the selection (ItemIndex is
    // kept already; Click follows): OnChange unless a list says otherwise.
    virtual void SelectionChanged() { OnChange(this); }
    // A double click on the line Index (-1 off the lines).
    virtual void LineDoubleClicked(int index) {}

private:
    bool multiSelect_ = false;
    int itemHeight_ = 13;
    // A MultiSelect box's choices while it has no window; a window made
    // again shows them.
    std::vector<bool> selected_;
};

// Check boxes of the items: the defined property "Checked"-less stream
// form keeps them all clear; they are set by index.
class TCheckListBox : public TListBox {
    KF_CLASS_INFO
public:
    using TListBox::TListBox;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    TNotifyEvent OnClickCheck;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void ToggleAt(int x, int y);

    std::vector<bool> checked_;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TCustomListControl {
    KF_CLASS_INFO
public:
    explicit TComboBox(TComponent* owner);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = count; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    // The height of the lines of an owner-drawn box.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    bool OwnerDrawn() const {
        return style_ == TComboBoxStyle::csOwnerDrawFixed || style_ == TComboBoxStyle::csOwnerDrawVariable;
    }
    TNotifyEvent OnDropDown, OnCloseUp;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list is about to open: sizes it to DropDownCount lines.
    virtual void DropDown();

private:
    TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    int itemHeight_ = 16;
};

extern const TListMessages ListBoxMessages;
extern const TListMessages ComboBoxMessages;

}  // namespace kf
