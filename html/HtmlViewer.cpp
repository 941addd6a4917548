#include "html/HtmlViewer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/EngineError.h"
#include "engine/FileUtils.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "engine/TextFile.h"
#include "html/HtmlBuffer.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPaintDevice.h"
#include "ui/Canvas.h"
#include "ui/ClassRegistry.h"
#include "ui/GdiObject.h"
#include "ui/PropList.h"

namespace kf {

namespace {

constexpr int kLine = 16;    // pixels scrolled by a line step
constexpr int kColumn = 15;  // and sideways

// A notch scrolls the system's wheel lines of 16 pixels each; without a
// setting, half the wheel's delta.
int WheelDistance(int delta) {
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) || lines == 0 || lines == WHEEL_PAGESCROLL)
        return -delta / 2;
    return delta > 0 ? -kLine * static_cast<int>(lines) : kLine * static_cast<int>(lines);
}

// Where a scroll bar's notification moves a position; line and page up
// and left share their codes.
int BarTarget(WPARAM wParam, int position, int line, int page) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: return position - line;
    case SB_LINEDOWN: return position + line;
    case SB_PAGEUP: return position - page;
    case SB_PAGEDOWN: return position + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return HIWORD(wParam);
    default: return position;
    }
}

UINT CodePageOf(int charSet) {
    CHARSETINFO info{};
    if (charSet != DEFAULT_CHARSET &&
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charSet)), &info, TCI_SRCCHARSET))
        return info.ciACP;
    return CP_ACP;
}

// The text of bytes that fix their encoding themselves: a UTF-16 or UTF-8
// byte-order mark, or bytes that read as UTF-8.
bool DecodeSelfDescribing(std::string_view bytes, std::wstring& text) {
    if (bytes.starts_with("\xFF\xFE")) {
        text.assign((bytes.size() - 2) / 2, L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        return true;
    }
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    return TryUtf8ToWide(bytes, text);
}

// Other bytes are read in the code page of the character set.
std::wstring DecodeDocument(std::string_view bytes, int charSet) {
    std::wstring text;
    if (DecodeSelfDescribing(bytes, text)) return text;
    return DecodeCodePage(CodePageOf(charSet), bytes);
}

// The same for an HTML document, except that a META naming a character set
// changes the code page of the bytes that follow it.
std::unique_ptr<TBuffer> DocumentBuffer(std::string bytes, int charSet, const std::wstring& name) {
    std::wstring text;
    if (DecodeSelfDescribing(bytes, text)) return std::make_unique<TBuffer>(std::wstring_view(text), name);
    auto buffer = std::make_unique<TBuffer>(std::move(bytes), name);
    buffer->SetCodePage(static_cast<int>(CodePageOf(charSet)));
    return buffer;
}

bool IsTextFile(const std::wstring& file) { return SameText(ExtractFileExtNoDot(file), L"txt"); }

bool IsLocalDocument(const std::wstring& file) {
    std::wstring ext = ExtractFileExtNoDot(file);
    return SameText(ext, L"htm") || SameText(ext, L"html") || SameText(ext, L"txt");
}

}  // namespace

namespace {

using V = THtmlViewer;
constexpr std::array<TPropInfo, 8> PrintProps{
    Prop<&V::OnPrintHTMLFooter>(L"OnPrintHTMLFooter", TypeHtmlPagePrinted),
    Prop<&V::OnPrintHTMLHeader>(L"OnPrintHTMLHeader", TypeHtmlPagePrinted),
    Prop<&V::PrintMarginBottom>(L"PrintMarginBottom", TypeDouble),
    Prop<&V::PrintMarginLeft>(L"PrintMarginLeft", TypeDouble),
    Prop<&V::PrintMarginRight>(L"PrintMarginRight", TypeDouble),
    Prop<&V::PrintMarginTop>(L"PrintMarginTop", TypeDouble),
    Prop<&V::PrintMaxHPages>(L"PrintMaxHPages", TypeInteger, 2),
    Prop<&V::PrintScale, &V::SetPrintScale>(L"PrintScale", TypeDouble),
};

}  // namespace

const TClassInfo& THtmlViewer::StaticClassInfo() {
    using V = THtmlViewer;
    static constexpr auto props = JoinProps(JoinProps(CommonWinControlProps, std::array<TPropInfo, 3>{
        Prop<&V::CharSet, &V::SetCharSet>(L"CharSet", TypeInteger, 1),
        Prop<&V::OnHotSpotClick>(L"OnHotSpotClick", TypeHotSpotClickEvent),
        Prop<&V::OnMetaRefresh>(L"OnMetaRefresh", TypeMetaRefreshEvent),
    }), PrintProps);
    static const TClassInfo info{L"THtmlViewer", &TWinControl::StaticClassInfo(), &Construct<THtmlViewer>, props};
    return info;
}

THtmlViewer::THtmlViewer(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 150);
    SetTabStop(true);
    SetColor(clWindow);
}

void THtmlViewer::LoadFromFile(const std::wstring& fileName) {
    std::wstring path = ExpandFileName(fileName);
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxHtmlLength * 4))
        throw EEngineError(L"The document \"" + path + L"\" cannot be read.");
    if (IsTextFile(path)) return ShowText(DecodeDocument(bytes, charSet_), path);
    THtmlDocument document;
    auto readAgain = [bytes, charSet = charSet_, path] {
        THtmlDocument again;
        ParseHtml(*DocumentBuffer(bytes, charSet, path), again);
        return again;
    };
    THtmlParseResult result = ParseHtml(*DocumentBuffer(std::move(bytes), charSet_, path), document);
    if (!result.Ok)
        throw EEngineError(L"The document \"" + path + L"\" cannot be shown: " + result.Error + L" (character " +
                           std::to_wstring(result.ErrorOffset + 1) + L")");
    Show(std::move(document), path);
    readAgain_ = std::move(readAgain);
}

void THtmlViewer::LoadTextFromString(const std::wstring& text) { ShowText(text, L""); }

void THtmlViewer::ShowText(const std::wstring& text, const std::wstring& file) {
    Show(PlainTextDocument(text), file);
    readAgain_ = [text] { return PlainTextDocument(text); };
}

void THtmlViewer::Show(THtmlDocument document, const std::wstring& file) {
    imageCache_->AgeAndPurge();
    ThtDocumentImages& images = *document.Tree->ImageHost;
    images.Cache = imageCache_;
    images.ExpandSourceName = [this](const std::wstring& name) { return ExpandLinkFileName(name); };
    document_ = std::move(document);
    currentFile_ = file;
    scroll_ = hscroll_ = 0;
    Relayout();
    if (document_.Refresh) OnMetaRefresh(this, document_.Refresh->Delay, document_.Refresh->Url);
}

std::wstring THtmlViewer::ExpandLinkFileName(const std::wstring& fileName) const {
    std::wstring name = ReplaceAll(fileName, L"/", L"\\", false);
    bool absolute = (name.size() >= 2 && name[1] == L':') || name.starts_with(L"\\");
    if (absolute || currentFile_.empty()) return name;
    return ExpandFileName(ExtractFilePath(currentFile_) + name);
}

void THtmlViewer::FollowLink(const std::wstring& href) {
    bool handled = false;
    OnHotSpotClick(this, href, handled);
    if (handled) return;
    std::wstring file = href.substr(0, href.find(L'#'));
    size_t colon = file.find(L':');
    if (file.empty() || (colon != std::wstring::npos && colon != 1) || !IsLocalDocument(file)) return;
    try {
        LoadFromFile(ExpandLinkFileName(file));
    } catch (const EEngineError& error) {
        LoadTextFromString(error.Message());
    }
}

void THtmlViewer::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

TScrollMark THtmlViewer::GetScrollMark() const {
    int top = 0, index = 0;
    if (document_.Tree->FindSectionAtPosition(scroll_, top, index)) return {index, scroll_ - top};
    return {-1, scroll_};
}

void THtmlViewer::RestoreScrollMark(const TScrollMark& mark) {
    const auto& sections = document_.Tree->PositionList;
    if (mark.Section < 0) ScrollTo(mark.Offset);
    else if (mark.Section < static_cast<int>(sections.size())) ScrollTo(sections[mark.Section]->AnchorY + mark.Offset);
}

// The place shown stays at the same section when the width changes.
void THtmlViewer::Relayout() {
    if (!HandleAllocated() || arranging_) return;
    document_.Tree->ImageHost->PaintPanel = Handle();
    const TScrollMark mark = GetScrollMark();
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    ThtGdiDevice device(canvas);
    TLaidOutSize laidOut;
    arranging_ = true;
    try {
        const TViewArea area = LayoutForBars(
            Geometry(),
            [&](int width, int height) {
                TLaidOutSize size;
                size.Height = document_.Tree->ArrangeDocument(device, std::max(1, width), height, size.ScrollWidth);
                return size;
            },
            laidOut);
        contentHeight_ = laidOut.Height;
        scrollWidth_ = laidOut.ScrollWidth;
        ArrangeScrollBars(area);
    } catch (...) {
        arranging_ = false;
        throw;
    }
    arranging_ = false;
    RestoreScrollMark(mark);
    ScrollToX(hscroll_);
}

TViewGeometry THtmlViewer::Geometry() {
    RECT window{}, frame{};
    GetWindowRect(Handle(), &window);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)) & ~(WS_VSCROLL | WS_HSCROLL);
    AdjustWindowRectEx(&frame, style, FALSE, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    return {.Width = static_cast<int>(window.right - window.left),
            .Height = static_cast<int>(window.bottom - window.top),
            .BorderTotal = static_cast<int>(frame.right - frame.left),
            .BarWidth = GetSystemMetrics(SM_CXVSCROLL),
            .Bars = scrollBars_,
            .ShowVScroll = showVScroll_};
}

// A shown bar that has nothing to scroll is disabled.
void THtmlViewer::ArrangeScrollBars(const TViewArea& area) {
    ShowScrollBar(Handle(), SB_VERT, area.VertBar);
    ShowScrollBar(Handle(), SB_HORZ, area.HorzBar);
    const auto range = [&](int bar, int page, int extent) {
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, std::max(extent - 1, 0),
                        static_cast<UINT>(std::max(page, 0)), 0, 0};
        SetScrollInfo(Handle(), bar, &info, TRUE);
    };
    if (area.VertBar) range(SB_VERT, area.Height, contentHeight_);
    if (area.HorzBar) range(SB_HORZ, area.Width, scrollWidth_);
}

void THtmlViewer::ScrollTo(int position) {
    RECT client = ClientRect();
    scroll_ = std::clamp(position, 0, std::max(0, contentHeight_ - static_cast<int>(client.bottom)));
    SetScrollPos(Handle(), SB_VERT, scroll_, TRUE);
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

void THtmlViewer::ScrollToX(int position) {
    RECT client = ClientRect();
    hscroll_ = std::clamp(position, 0, std::max(0, scrollWidth_ - static_cast<int>(client.right)));
    SetScrollPos(Handle(), SB_HORZ, hscroll_, TRUE);
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

// Drawn in a memory bitmap and copied in one go, so that nothing flickers.
void THtmlViewer::Paint(HDC dc) {
    RECT clip{};
    if (GetClipBox(dc, &clip) == ERROR || IsRectEmpty(&clip)) clip = ClientRect();
    const int width = clip.right - clip.left, height = clip.bottom - clip.top;
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, width, height));
    TMemoryDC memory;
    if (!bitmap || !memory.Get()) throw EEngineError(L"Out of Resources");
    TSelectObject select(memory.Get(), bitmap.Get());
    SetWindowOrgEx(memory.Get(), clip.left, clip.top, nullptr);
    const TColor background = document_.Tree->Background == clWindow ? Color() : document_.Tree->Background;
    FillSolidRect(memory.Get(), clip, ThemedColor(background));
    {
        TCanvas canvas(memory.Get());
        ThtGdiPaintDevice device(canvas);
        ThtPainter painter{device, memory.Get(), clip, scroll_};
        document_.Tree->PaintDocument(painter, -hscroll_);
    }
    BitBlt(dc, clip.left, clip.top, width, height, memory.Get(), clip.left, clip.top, SRCCOPY);
}

LRESULT THtmlViewer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: Relayout(); break;
    case WM_LBUTTONDOWN: SetFocus(Handle()); break;
    case WM_LBUTTONUP: {
        POINT client{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        std::wstring href = HrefAt(client);
        if (!href.empty()) FollowLink(href);
        return 0;
    }
    case WM_MOUSEWHEEL: ScrollTo(scroll_ + WheelDistance(GET_WHEEL_DELTA_WPARAM(wParam))); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (ScrollByKey(static_cast<UINT>(wParam))) return 0;
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && !HrefUnderCursor().empty()) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_VSCROLL: ScrollTo(BarTarget(wParam, scroll_, kLine, ClientRect().bottom)); return 0;
    case WM_HSCROLL: ScrollToX(BarTarget(wParam, hscroll_, kColumn, ClientRect().right)); return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

std::wstring THtmlViewer::HrefAt(POINT client) {
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    ThtGdiDevice device(canvas);
    ThtLinkHit hit;
    if (!document_.Tree->LinkAtPoint(device, client.x + hscroll_, client.y + scroll_, hit) || !hit.Link) return L"";
    return hit.Link->Url;
}

std::wstring THtmlViewer::HrefUnderCursor() {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(Handle(), &point);
    return HrefAt(point);
}

bool THtmlViewer::ScrollByKey(UINT key) {
    const int page = static_cast<int>(ClientRect().bottom);
    switch (key) {
    case VK_UP: ScrollTo(scroll_ - kLine); return true;
    case VK_DOWN: ScrollTo(scroll_ + kLine); return true;
    case VK_PRIOR: ScrollTo(scroll_ - page); return true;
    case VK_NEXT: ScrollTo(scroll_ + page); return true;
    case VK_HOME: ScrollTo(0); return true;
    case VK_END: ScrollTo(contentHeight_); return true;
    case VK_LEFT: ScrollToX(hscroll_ - kColumn); return true;
    case VK_RIGHT: ScrollToX(hscroll_ + kColumn); return true;
    }
    return false;
}

void THtmlViewer::SetPrintScale(double scale) { printScale_ = std::clamp(scale, 0.125, 8.0); }

int THtmlViewer::PrintOrCount(THtmlPrinter* printer, bool countOnly, int fromPage, int toPage) {
    return PrintPages(printer, fromPage, toPage, countOnly ? TPrintMode::Count : TPrintMode::Preview);
}

int THtmlViewer::Print(THtmlPrinter* printer, int fromPage, int toPage) {
    return PrintPages(printer, fromPage, toPage, TPrintMode::Print);
}

int THtmlViewer::PrintPages(THtmlPrinter* printer, int fromPage, int toPage, TPrintMode mode) {
    THtmlDocument copy = readAgain_ ? readAgain_() : THtmlDocument{};
    THtmlPrintSettings settings{PrintMarginLeft, PrintMarginRight, PrintMarginTop, PrintMarginBottom, printScale_,
                                PrintMaxHPages};
    THtmlPrintEvents events = PrintEvents;
    THtmlViewer header(nullptr), footer(nullptr);
    const auto part = [this](const ThtmlPagePrinted& event, THtmlViewer& viewer) -> THtmlPartEvent {
        if (!event) return {};
        viewer.SetCharSet(charSet_);
        return [this, &event, &viewer](THtmlDocument& document, int page, bool last, int& xl, int& xr, bool& stop) {
            event(this, &viewer, page, last, xl, xr, stop);
            if (viewer.readAgain_) document = viewer.readAgain_();
        };
    };
    events.OnPrintHTMLHeader = part(OnPrintHTMLHeader, header);
    events.OnPrintHTMLFooter = part(OnPrintHTMLFooter, footer);
    return kf::PrintPages(copy, printer, fromPage, toPage, mode, settings, events);
}

void RegisterHtmlViewerClass() { RegisterClasses({&THtmlViewer::StaticClassInfo()}); }

}  // namespace kf
