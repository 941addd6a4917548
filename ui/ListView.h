#pragma once
// List views: columns (a collection in form files) and items with sub-items
// shown in a list-view window in one of its four views. Form files carry the
// items as the defined property "ItemData" of Items (UTF-16 texts) or, from
// older files, "Data" (8-bit texts): the 32-bit size of the whole data and
// the 32-bit item count; then each item as its image, state and overlay
// indexes, its sub-item count and a data value (32 bits each), its caption
// as a one-byte length and the text, and each sub-item's text the same way;
// at the end, optionally, a 32-bit image index for every sub-item of every
// item in turn.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "ui/Collection.h"
#include "ui/StdTypes.h"
#include "ui/WinControl.h"

namespace kf {

class TListColumn : public TCollectionItem {
    KF_CLASS_INFO
public:
    using TCollectionItem::TCollectionItem;
    std::wstring DisplayName() const override { return Caption.empty() ? TCollectionItem::DisplayName() : Caption; }
    std::wstring Caption;
    int Width = 50;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool AutoSize = false;
};

struct TListItem {
    std::wstring Caption;
    std::vector<std::wstring> SubItems;
    std::vector<int> SubItemImages;  // none, or one per sub-item
    int ImageIndex = -1, StateIndex = -1;
    bool Checked = false;
};

class TListView;

// How the icon views arrange their items, and the item groups of a list;
// read and kept, not acted on (the groups are never shown).
class TIconOptions : public TPersistent {
    KF_CLASS_INFO
};

class TListGroup : public TCollectionItem {
    KF_CLASS_INFO
public:
    using TCollectionItem::TCollectionItem;
};

class TListItems : public TPersistent {
    KF_CLASS_INFO
public:
    explicit TListItems(TListView& owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(items_.size()); }
    const TListItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    // Changes the item at Index, in the window too.
    void SetItem(int index, const TListItem& item);
    void Add(const TListItem& item);
    // Index 0..Count; the items from there move down.
    void Insert(int index, const TListItem& item);
    void Delete(int index);
    void Clear();
    void Assign(const TPersistent& source) override;
    // Reads the stream form described above; damaged data raises EReadError
    // and leaves the items as they were.
    void ReadData(std::span<const uint8_t> data, bool wide);

private:
    TListView& owner_;
    std::vector<TListItem> items_;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

inline constexpr TTypeInfo TypeLVSelectItemEvent = MethodType(L"TLVSelectItemEvent");
// Sender, the item's index, whether it is selected now.
using TLVSelectItemEvent = TEvent<TypeLVSelectItemEvent, TObject*, int, bool>;

class TListView : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TListView(TComponent* owner);
    TCollection& Columns() { return columns_; }
    TListColumn& Column(int index) const { return static_cast<TListColumn&>(*columns_.Items(index)); }
    TListItems& Items() { return items_; }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool rowSelect);
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool gridLines);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool checkboxes);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool show);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);
    // The first selected item's index, or -1.
    int Selected() const;
    // Selects and focuses the item at Index alone, scrolled into view.
    void SetSelected(int index);

    // An item was selected or deselected.
    TLVSelectItemEvent OnSelectItem;
    TIconOptions* IconOptionsObject() const { return const_cast<TIconOptions*>(&iconOptions_); }
    TCollection* GroupsObject() const { return const_cast<TCollection*>(&groups_); }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TCollection* ColumnsObject() const { return const_cast<TCollection*>(&columns_); }
    TListItems* ItemsObject() const { return const_cast<TListItems*>(&items_); }
    void ColumnsChanged(TObject*);
    void InsertColumns();
    // Adds the item at Index of Items to the window.
    void InsertItem(int index);
    void SetItemTexts(int index);
    void ApplyExtendedStyle();
    friend struct ListViewProps;
    friend class TListItems;

    TCollection columns_{this, &CreateCollectionItem<TListColumn>};
    TListItems items_{*this};
    TIconOptions iconOptions_;
    TCollection groups_{this, &CreateCollectionItem<TListGroup>};
    TViewStyle viewStyle_ = TViewStyle::vsIcon;
    bool rowSelect_ = false, gridLines_ = false, checkboxes_ = false, showColumnHeaders_ = true, readOnly_ = false,
         hideSelection_ = true;
};

}  // namespace kf
