// The shell list's columns, display texts and sorting.
#include <shlwapi.h>

#include <cstdlib>

#include "controls/ShellList.h"

namespace kf {

namespace {

constexpr int DefaultWidths[] = {200, 60, 100, 120};
constexpr std::wstring_view DefaultCaptions[] = {L"Name", L"Size", L"Type", L"Modified"};

std::vector<int>& SavedColumnWidths() {
    static std::vector<int> widths;
    return widths;
}

TAlignment AlignmentOf(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return TAlignment::taRightJustify;
    case LVCFMT_CENTER: return TAlignment::taCenter;
    default: return TAlignment::taLeftJustify;
    }
}

void AddColumn(TCollection& columns, const std::wstring& caption, TAlignment alignment, int width) {
    auto& column = static_cast<TListColumn&>(*columns.Add());
    column.Caption = caption;
    column.Alignment = alignment;
    column.Width = width;
}

}  // namespace

// The folder's own details, when it answers for column 0; else a details
// object it offers.
void TPTShellList::FindDetailsProvider() {
    folder2_.Reset();
    shellDetails_.Reset();
    SHELLDETAILS column{};
    ComPtr<IShellFolder2> folder2;
    if (SUCCEEDED(shellFolder_.As(&folder2)) && SUCCEEDED(folder2->GetDetailsOf(nullptr, 0, &column))) {
        folder2_ = folder2;
        if (column.str.uType == STRRET_WSTR) CoTaskMemFree(column.str.pOleStr);
        return;
    }
    auto details = reinterpret_cast<void**>(shellDetails_.ReleaseAndGetAddressOf());
    if (FAILED(shellFolder_->QueryInterface(IID_IShellDetails, details)))
        shellFolder_->CreateViewObject(nullptr, IID_IShellDetails, details);
}

// Only the columns a folder shows by default are offered.
HRESULT TPTShellList::DetailsOf(LPCITEMIDLIST relative, int column, SHELLDETAILS& details) {
    if (folder2_) {
        SHCOLSTATEF state = 0;
        if (SUCCEEDED(folder2_->GetDefaultColumnState(static_cast<UINT>(column), &state)) &&
            !(state & SHCOLSTATE_ONBYDEFAULT))
            return E_INVALIDARG;
        return folder2_->GetDetailsOf(relative, static_cast<UINT>(column), &details);
    }
    return shellDetails_ ? shellDetails_->GetDetailsOf(relative, static_cast<UINT>(column), &details) : E_NOINTERFACE;
}

void TPTShellList::SetupColumns() {
    if (Columns().Count() > 0 && keepColumnWidths_) SaveColumnWidths();
    FindDetailsProvider();
    Columns().BeginUpdate();
    Columns().Clear();
    detailColumns_ = (folder2_ || shellDetails_) && SetupDetailColumns();
    if (!detailColumns_) SetupDefaultColumns();
    Columns().EndUpdate();
    UpdateHeaderSortArrows();
    SortByColumn(Columns().Count() < std::abs(sortColumn_) ? 1 : sortColumn_);
}

bool TPTShellList::SetupDetailColumns() {
    const bool fileSystem = !IdListToPath(folderIdList_.get()).empty();
    for (int column = 0;; ++column) {
        SHELLDETAILS details{};
        details.str.uType = STRRET_CSTR;
        if (FAILED(DetailsOf(nullptr, column, details))) break;
        AddColumn(Columns(), StrRetText(details.str, nullptr), AlignmentOf(details.fmt), 7 * details.cxChar);
    }
    if (Columns().Count() == 0) return false;
    if (fileSystem) RestoreColumnWidths();
    keepColumnWidths_ = fileSystem;
    return true;
}

void TPTShellList::SetupDefaultColumns() {
    for (size_t i = 0; i < std::size(DefaultCaptions); ++i)
        AddColumn(Columns(), std::wstring(DefaultCaptions[i]),
                  i == 1 ? TAlignment::taRightJustify : TAlignment::taLeftJustify, DefaultWidths[i]);
    RestoreColumnWidths();
    keepColumnWidths_ = true;
}

// Only the report view has column widths on screen: the other views answer
// 0, which would hide every later list's names.
void TPTShellList::SaveColumnWidths() {
    std::vector<int>& widths = SavedColumnWidths();
    widths.clear();
    const bool shown = HandleAllocated() && viewStyle_ == TPTShellViewStyle::svsReport;
    for (int i = 0; i < Columns().Count(); ++i)
        widths.push_back(shown ? ListView_GetColumnWidth(Handle(), i) : Column(i).Width);
}

void TPTShellList::RestoreColumnWidths() {
    const std::vector<int>& widths = SavedColumnWidths();
    for (int i = 0; i < Columns().Count() && static_cast<size_t>(i) < widths.size(); ++i)
        Column(i).Width = widths[static_cast<size_t>(i)];
}

void TPTShellList::SortByColumn(int value) {
    const bool changed = value != sortColumn_;
    sortColumn_ = value;
    UpdateHeaderSortArrows();
    if (changed) SortItems();
}

void TPTShellList::SortItems() {
    if (sortColumn_ != 0 && HandleAllocated())
        ListView_SortItems(Handle(), &TPTShellList::CompareItems, reinterpret_cast<LPARAM>(this));
}

int CALLBACK TPTShellList::CompareItems(LPARAM a, LPARAM b, LPARAM list) {
    auto& self = *reinterpret_cast<TPTShellList*>(list);
    auto *first = reinterpret_cast<TPTShListData*>(a), *second = reinterpret_cast<TPTShListData*>(b);
    if (!first || !second) return 0;
    int order = CompareInFolder(self.shellFolder_.Get(), std::abs(self.sortColumn_) - 1, first->RelativeIdList(),
                                second->RelativeIdList());
    return self.sortColumn_ < 0 ? -order : order;
}

// A click on the column sorted ascending sorts it descending; any other
// click sorts its column ascending.
void TPTShellList::ColumnClicked(int column) {
    SortByColumn(sortColumn_ == column + 1 ? -(column + 1) : column + 1);
}

void TPTShellList::GetDisplayInfo(NMLVDISPINFOW& info) {
    auto* data = reinterpret_cast<TPTShListData*>(info.item.lParam);
    if (!data) return;
    LVITEMW& item = info.item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        std::wstring text = item.iSubItem == 0 ? data->DisplayName() : data->ColText(item.iSubItem);
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    }
    if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0) {
        item.iImage = ItemImage(*data);
        item.mask |= LVIF_DI_SETITEM;
    }
    if ((item.mask & LVIF_STATE) && item.iSubItem == 0 && (options_ & ptsloIconOverlays)) {
        item.state |= INDEXTOOVERLAYMASK(GetOverlayIndex(shellFolder_.Get(), data->RelativeIdList()));
        item.stateMask |= LVIS_OVERLAYMASK;
    }
}

}  // namespace kf
