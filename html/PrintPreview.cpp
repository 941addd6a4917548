#include "html/PrintPreview.h"

#include <algorithm>

#include "html/HtmlDraw.h"
#include "html/StyleValues.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr int kDesk = 12;    // grey around the page
constexpr int kShadow = 4;   // the page's shadow
constexpr int kLine = 20;    // pixels per scroll line

}  // namespace

const TClassInfo& TPrintPreview::StaticClassInfo() {
    static const TClassInfo info{L"TPrintPreview", &TWinControl::StaticClassInfo(), &Construct<TPrintPreview>,
                                 CommonWinControlProps};
    return info;
}

TPrintPreview::TPrintPreview(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 300, 400);
    SetTabStop(true);
    SetColor(SystemColor(COLOR_APPWORKSPACE));
    SetDoubleBuffered(true);
}

void TPrintPreview::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= WS_VSCROLL | WS_HSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TPrintPreview::SetPrinter(const TMetaFilePrinter* printer) {
    printer_ = printer;
    page_ = PageCount() > 0 ? 1 : 0;
    Changed();
}

void TPrintPreview::SetCurrentPage(int page) {
    page = std::clamp(page, std::min(1, PageCount()), PageCount());
    if (page == page_) return;
    page_ = page;
    ScrollTo(scroll_.x, 0);
    OnPageChange(this);
}

void TPrintPreview::SetZoomMode(TPreviewZoomMode mode) {
    mode_ = mode;
    Changed();
}

void TPrintPreview::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 10, 800);
    mode_ = zmPercent;
    Changed();
}

SIZE TPrintPreview::PaperOnScreen() const {
    if (!printer_) return {0, 0};
    const int ppi = ScreenPixelsPerInch();
    return {MulDiv(printer_->PaperWidth, ppi, printer_->PixelsPerInchX),
            MulDiv(printer_->PaperHeight, ppi, printer_->PixelsPerInchY)};
}

int TPrintPreview::Zoom() {
    const SIZE paper = PaperOnScreen();
    if (mode_ == zmPercent || !HandleAllocated() || paper.cx <= 0 || paper.cy <= 0) return zoom_;
    const RECT client = ClientRect();
    const int byWidth = MulDiv(client.right - 2 * kDesk - kShadow, 100, paper.cx);
    const int byHeight = MulDiv(client.bottom - 2 * kDesk - kShadow, 100, paper.cy);
    return std::clamp(mode_ == zmFitWidth ? byWidth : std::min(byWidth, byHeight), 10, 800);
}

SIZE TPrintPreview::ShownPage() {
    const SIZE paper = PaperOnScreen();
    const int zoom = Zoom();
    return {MulDiv(paper.cx, zoom, 100), MulDiv(paper.cy, zoom, 100)};
}

// The scroll ranges follow the page's size.
void TPrintPreview::Changed() {
    if (!HandleAllocated()) return;
    const SIZE page = ShownPage();
    const RECT client = ClientRect();
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, static_cast<int>(page.cx + 2 * kDesk + kShadow),
                    static_cast<UINT>(client.right + 1), 0, 0};
    SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
    info.nMax = page.cy + 2 * kDesk + kShadow;
    info.nPage = static_cast<UINT>(client.bottom + 1);
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
    ScrollTo(scroll_.x, scroll_.y);
}

void TPrintPreview::ScrollTo(int x, int y) {
    if (!HandleAllocated()) return;
    const SIZE page = ShownPage();
    const RECT client = ClientRect();
    const int extra = 2 * kDesk + kShadow;
    scroll_.x = std::clamp(x, 0, std::max(0, static_cast<int>(page.cx - client.right) + extra));
    scroll_.y = std::clamp(y, 0, std::max(0, static_cast<int>(page.cy - client.bottom) + extra));
    SetScrollPos(Handle(), SB_HORZ, scroll_.x, TRUE);
    SetScrollPos(Handle(), SB_VERT, scroll_.y, TRUE);
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

// The page is centred while it is narrower or lower than the window.
void TPrintPreview::Paint(HDC dc) {
    const RECT client = ClientRect();
    FillSolidRect(dc, client, ThemedColor(Color()));
    if (page_ <= 0) return;
    const SIZE page = ShownPage();
    const int left = std::max(kDesk, static_cast<int>(client.right - page.cx) / 2) - scroll_.x;
    const int top = std::max(kDesk, static_cast<int>(client.bottom - page.cy) / 2) - scroll_.y;
    const RECT paper{left, top, left + page.cx, top + page.cy};
    FillSolidRect(dc, {paper.left + kShadow, paper.top + kShadow, paper.right + kShadow, paper.bottom + kShadow},
                  clBlack);
    printer_->DrawPage(page_ - 1, dc, paper);
}

bool TPrintPreview::Key(UINT key) {
    switch (key) {
    case VK_PRIOR: PriorPage(); return true;
    case VK_NEXT: NextPage(); return true;
    case VK_HOME: FirstPage(); return true;
    case VK_END: LastPage(); return true;
    case VK_UP: ScrollTo(scroll_.x, scroll_.y - kLine); return true;
    case VK_DOWN: ScrollTo(scroll_.x, scroll_.y + kLine); return true;
    case VK_LEFT: ScrollTo(scroll_.x - kLine, scroll_.y); return true;
    case VK_RIGHT: ScrollTo(scroll_.x + kLine, scroll_.y); return true;
    case VK_ADD: case VK_OEM_PLUS: SetZoom(Zoom() * 5 / 4); return true;
    case VK_SUBTRACT: case VK_OEM_MINUS: SetZoom(Zoom() * 4 / 5); return true;
    }
    return false;
}

void TPrintPreview::ScrollMessage(int bar, WORD code) {
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Handle(), bar, &info);
    const int page = static_cast<int>(info.nPage);
    int position = bar == SB_VERT ? scroll_.y : scroll_.x;
    switch (code) {
    case SB_LINEUP: position -= kLine; break;
    case SB_LINEDOWN: position += kLine; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    default: return;
    }
    if (bar == SB_VERT) ScrollTo(scroll_.x, position);
    else ScrollTo(position, scroll_.y);
}

LRESULT TPrintPreview::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: Changed(); break;
    case WM_LBUTTONDOWN: SetFocus(Handle()); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (Key(static_cast<UINT>(wParam))) return 0;
        break;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) delta > 0 ? PriorPage() : NextPage();
        else ScrollTo(scroll_.x, scroll_.y - delta / 2);
        return 0;
    }
    case WM_VSCROLL: ScrollMessage(SB_VERT, LOWORD(wParam)); return 0;
    case WM_HSCROLL: ScrollMessage(SB_HORZ, LOWORD(wParam)); return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace kf
