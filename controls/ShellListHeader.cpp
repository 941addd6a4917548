// The shell list's header: which column is sorted and in which direction,
// shown by the header's own arrows or by items the list draws itself.
#include <shlwapi.h>

#include <cstdlib>

#include "controls/ShellList.h"
#include "controls/ShellTexts.h"

namespace kf {

namespace {

constexpr DWORD ComCtl470 = 0x40046, ComCtl600 = 0x60000;

// The arrow's square: side s + 1 with s = (top + bottom) / 2 - 1 of Rect,
// centred vertically at its left or right end.
RECT SortArrowSquare(const RECT& rect, bool atRight) {
    const int side = (rect.top + rect.bottom) / 2;
    const int top = (rect.top + rect.bottom - side) / 2;
    const int left = atRight ? rect.right - side : rect.left;
    return {left, top, left + side, top + side};
}

UINT AlignmentFormat(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::taRightJustify: return DT_RIGHT;
    case TAlignment::taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

void DrawLine(HDC dc, int fromX, int fromY, int toX, int toY) {
    MoveToEx(dc, fromX, fromY, nullptr);
    LineTo(dc, toX, toY);
}

}  // namespace

DWORD TPTShellList::ComCtlVersion() {
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    auto getVersion = comctl ? reinterpret_cast<DLLGETVERSIONPROC>(
                                   reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")))
                             : nullptr;
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    if (!getVersion || FAILED(getVersion(&info))) return 0x40000;
    return MAKELONG(info.dwMinorVersion, info.dwMajorVersion);
}

HWND TPTShellList::HeaderHandle() {
    return HandleAllocated() ? ListView_GetHeader(Handle()) : nullptr;
}

void TPTShellList::SetHeaderSortDisplayMode(TPTLvHeaderSortDisplayMode mode) {
    headerSortMode_ = ComCtlVersion() >= ComCtl470 ? mode : TPTLvHeaderSortDisplayMode::ptlvNone;
    UpdateHeaderSortArrows();
}

bool TPTShellList::HeaderOwnerDrawn() {
    using enum TPTLvHeaderSortDisplayMode;
    if (headerSortMode_ == ptlvNone) return false;
    return headerSortMode_ != ptlvRightOfText || ComCtlVersion() < ComCtl600;
}

// Each item keeps its alignment and is either drawn by the list or shows
// the header's own arrow on the sort column.
void TPTShellList::UpdateHeaderSortArrows() {
    HWND header = HeaderHandle();
    if (!header || viewStyle_ != TPTShellViewStyle::svsReport || headerUpdating_ > 0) return;
    ++headerUpdating_;
    const bool ownerDrawn = HeaderOwnerDrawn();
    // ptlvNone shows no arrow at all, not even the header's own.
    const bool arrows = headerSortMode_ != TPTLvHeaderSortDisplayMode::ptlvNone;
    for (int i = Header_GetItemCount(header) - 1; i >= 0; --i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        item.fmt &= HDF_JUSTIFYMASK;
        if (ownerDrawn)
            item.fmt |= HDF_OWNERDRAW;
        else if (item.fmt |= HDF_STRING; arrows && i == std::abs(sortColumn_) - 1)
            item.fmt |= sortColumn_ < 0 ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    --headerUpdating_;
    ::InvalidateRect(header, nullptr, TRUE);
}

bool TPTShellList::HeaderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND header = HeaderHandle();
    if (!header) return false;
    if (message == WM_DRAWITEM) {
        auto& draw = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (draw.hwndItem != header) return false;
        const int saved = SaveDC(draw.hDC);
        SelectObject(draw.hDC, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
        SetTextColor(draw.hDC, GetSysColor(COLOR_WINDOWTEXT));
        SetBkMode(draw.hDC, TRANSPARENT);
        RECT rect = draw.rcItem;
        InflateRect(&rect, -2, -2);
        DrawHeaderItem(draw.hDC, static_cast<int>(draw.itemID), rect);
        RestoreDC(draw.hDC, saved);
        result = 1;
        return true;
    }
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->hwndFrom != header) return false;
    switch (reinterpret_cast<NMHDR*>(lParam)->code) {
    case HDN_BEGINTRACKW:
    case HDN_ENDTRACKW:
    case HDN_ITEMCHANGEDW:
        result = TListView::WndProc(message, wParam, lParam);
        UpdateHeaderSortArrows();
        return true;
    case HDN_ITEMCLICKW:
        result = TListView::WndProc(message, wParam, lParam);
        ::InvalidateRect(header, nullptr, TRUE);
        return true;
    }
    return false;
}

// The caption is kept UTF-7 encoded; it is drawn on one line, cut with an
// ellipsis, 4 pixels inside its room.
void TPTShellList::DrawHeaderItem(HDC dc, int index, RECT rect) {
    using enum TPTLvHeaderSortDisplayMode;
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    if (index < 0 || index >= Columns().Count()) return;
    std::wstring caption = Utf7ToWide(Column(index).Caption);
    const TAlignment alignment = Column(index).Alignment;
    const bool sorted = index == std::abs(sortColumn_) - 1;
    RECT text{rect.left + 4, rect.top, rect.right - 4, rect.bottom};
    const bool atRight = headerSortMode_ == ptlvRightAlign ||
                         (headerSortMode_ == ptlvRightOfText && alignment == TAlignment::taRightJustify);
    RECT square = SortArrowSquare(rect, atRight);
    if (sorted && headerSortMode_ == ptlvLeftAlign && rect.right - rect.left > 15)
        text.left = square.right + 5;
    else if (sorted && atRight)
        text.right = square.left - 4;
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | AlignmentFormat(alignment);
    if (text.right > text.left) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, text.left, text.top, text.right, text.bottom);
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
        RestoreDC(dc, saved);
    }
    if (headerSortMode_ == ptlvNone || !sorted) return;
    if (headerSortMode_ == ptlvRightOfText && !atRight) {
        RECT measured = text;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, format | DT_CALCRECT);
        const int width = std::min(measured.right - measured.left, text.right - text.left);
        const int end = alignment == TAlignment::taCenter ? (text.left + text.right + width) / 2 : text.left + width;
        OffsetRect(&square, end + 5 - square.left, 0);
    }
    DrawSortArrow(dc, index, square);
}

// A raised arrow on a button-face square: up for ascending, down for
// descending.
void TPTShellList::DrawSortArrow(HDC dc, int index, RECT square) {
    HWND header = HeaderHandle();
    RECT column{};
    if (index != std::abs(sortColumn_) - 1 || !header || !Header_GetItemRect(header, index, &column) ||
        2 * (square.right - square.left) >= column.right - column.left)
        return;
    FillRect(dc, &square, GetSysColorBrush(COLOR_BTNFACE));
    const int saved = SaveDC(dc);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const int left = square.left, right = square.right - 1, top = square.top, bottom = square.bottom - 1;
    const int middle = (left + right) / 2;
    if (sortColumn_ > 0) {
        SelectObject(dc, shadow);
        DrawLine(dc, middle, top, left, bottom);
        SelectObject(dc, light);
        DrawLine(dc, middle, top, right, bottom);
        DrawLine(dc, left, bottom, right + 1, bottom);
    } else {
        SelectObject(dc, shadow);
        DrawLine(dc, left, top, right + 1, top);
        DrawLine(dc, left, top, middle, bottom);
        SelectObject(dc, light);
        DrawLine(dc, right, top, middle, bottom);
    }
    RestoreDC(dc, saved);
    DeleteObject(light);
    DeleteObject(shadow);
}

}  // namespace kf
