#pragma once
// List views: columns (a collection in form files) and items with sub-items
// shown in a list-view window in one of its four views.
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
    std::wstring Caption;
    int Width = 50;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool AutoSize = false;
};

struct TListItem {
    std::wstring Caption;
    std::vector<std::wstring> SubItems;
    int ImageIndex = -1;
    bool Checked = false;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TListView(TComponent* owner);
    TCollection& Columns() { return columns_; }
    TListColumn& Column(int index) const { return static_cast<TListColumn&>(*columns_.Items(index)); }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const TListItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    void AddItem(const TListItem& item);
    void ClearItems();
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

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    TCollection* ColumnsObject() const { return const_cast<TCollection*>(&columns_); }
    void ColumnsChanged(TObject*);
    void InsertColumns();
    void InsertItem(int index);
    void ApplyExtendedStyle();
    friend struct ListViewProps;

    TCollection columns_{this, &CreateCollectionItem<TListColumn>};
    std::vector<TListItem> items_;
    TViewStyle viewStyle_ = TViewStyle::vsIcon;
    bool rowSelect_ = false, gridLines_ = false, checkboxes_ = false, showColumnHeaders_ = true, readOnly_ = false;
};

}  // namespace kf
