#include "html/HtmlViewer.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "html/DocumentCaret.h"
#include "html/HtmlBuffer.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlForm.h"
#include "html/HtmlPaintDevice.h"
#include "html/LocalFiles.h"
#include "html/UrlResolution.h"
#include "ui/Canvas.h"
#include "ui/ClassRegistry.h"
#include "ui/GdiObject.h"
#include "ui/MouseKeys.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr UINT kFormEventMessage = WM_USER + 0x2F0;

// A notch scrolls the system's wheel lines of 16 pixels each; without a
// setting, half the wheel's delta.
int WheelDistance(int delta) {
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) || lines == 0 || lines == WHEEL_PAGESCROLL)
        return -delta / 2;
    const int distance = THtmlViewer::kLine * static_cast<int>(lines);
    return delta > 0 ? -distance : distance;
}

// Where a scroll bar's notification moves a position; line and page up
// and left share their codes, as top and left, bottom and right do. The
// message carries the thumb's place in 16 bits: a longer bar's is read from
// the bar itself.
int BarTarget(HWND window, int bar, WPARAM wParam, int position, int line, int page) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: return position - line;
    case SB_LINEDOWN: return position + line;
    case SB_PAGEUP: return position - page;
    case SB_PAGEDOWN: return position + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return INT_MAX;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof(info), info.fMask = SIF_RANGE | SIF_TRACKPOS;
        return GetScrollInfo(window, bar, &info) && info.nMax > 0xFFFF ? info.nTrackPos : HIWORD(wParam);
    }
    default: return position;
    }
}

// A mouse message's point; negative while the mouse is captured outside.
int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

UINT CodePageOf(int charSet) {
    CHARSETINFO info{};
    if (charSet != DEFAULT_CHARSET &&
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charSet)), &info, TCI_SRCCHARSET))
        return info.ciACP;
    return CP_ACP;
}

// The text of bytes that fix their encoding themselves: a byte-order mark,
// or bytes that read as UTF-8.
bool DecodeSelfDescribing(std::string_view bytes, std::wstring& text) {
    const std::optional<TTextEncoding> encoding = SelfDescribedTextEncoding(bytes);
    if (encoding) text = DecodeText(bytes, *encoding);
    return encoding.has_value();
}

// The whole of Stream from its start; false when it cannot be read or holds
// more than MaxSize bytes.
bool ReadStreamBytes(std::istream& stream, std::string& bytes, size_t maxSize) {
    stream.clear();
    if (!stream.seekg(0)) return false;
    char chunk[65536];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        if (bytes.size() + static_cast<size_t>(stream.gcount()) > maxSize) return false;
        bytes.append(chunk, static_cast<size_t>(stream.gcount()));
    }
    return !stream.bad();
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

constexpr std::array<TPropInfo, 2> ImageEventProps{
    Prop<&V::OnImageRequest>(L"OnImageRequest", TypeGetImageEvent),
    Prop<&V::OnImageRequested>(L"OnImageRequested", TypeGetImageEvent),
};

constexpr std::array<TPropInfo, 6> FormEventProps{
    Prop<&V::OnFormSubmit>(L"OnFormSubmit", TypeFormSubmitEvent),
    Prop<&V::OnObjectClick>(L"OnObjectClick", TypeObjectClickEvent),
    Prop<&V::OnObjectFocus>(L"OnObjectFocus", TypehtObjectEvent),
    Prop<&V::OnObjectBlur>(L"OnObjectBlur", TypehtObjectEvent),
    Prop<&V::OnObjectChange>(L"OnObjectChange", TypehtObjectEvent),
    Prop<&V::OnFileBrowse>(L"OnFileBrowse", TypeFileBrowseEvent),
};

}  // namespace

const TClassInfo& THtmlViewer::StaticClassInfo() {
    using V = THtmlViewer;
    static constexpr auto props = JoinProps(JoinProps(JoinProps(JoinProps(CommonWinControlProps, std::array<TPropInfo, 11>{
        Prop<&V::CharSet, &V::SetCharSet>(L"CharSet", TypeFontCharset),
        Prop<&V::HistoryMaxCount, &V::SetHistoryMaxCount>(L"HistoryMaxCount", TypeInteger),
        Prop<&V::NoSelect, &V::SetNoSelect>(L"NoSelect", TypeBoolean),
        Prop<&V::ServerRoot, &V::SetServerRoot>(L"ServerRoot", TypeString),
        Prop<&V::VisitedMaxCount, &V::SetVisitedMaxCount>(L"VisitedMaxCount", TypeInteger, 50),
        Prop<&V::OnHistoryChange>(L"OnHistoryChange", TypeNotifyEvent),
        Prop<&V::OnHotSpotClick>(L"OnHotSpotClick", TypeHotSpotClickEvent),
        Prop<&V::OnHotSpotCovered>(L"OnHotSpotCovered", TypeHotSpotEvent),
        Prop<&V::OnMetaRefresh>(L"OnMetaRefresh", TypeMetaRefreshEvent),
        Prop<&V::OnMouseDouble>(L"OnMouseDouble", TypeMouseEvent),
        Prop<&V::OnRightClick>(L"OnRightClick", TypeRightClickEvent),
    }), PrintProps), ImageEventProps), FormEventProps);
    static const TClassInfo info{L"THtmlViewer", &THtmlViewerBase::StaticClassInfo(), &Construct<THtmlViewer>, props};
    return info;
}

THtmlViewer::THtmlViewer(TComponent* owner) : THtmlViewerBase(owner) {
    SetBounds(0, 0, 150, 150);
    SetTabStop(true);
    imageCache_->SetCacheLimit(ImageCacheCount());
}

THtmlViewer::TReadDocument THtmlViewer::ReadDocument(const std::wstring& path, THtmlDocType docType) {
    std::string bytes;
    switch (ReadLocalFile(path, bytes, kMaxHtmlLength * 4)) {
    case TLocalRead::Read: return ReadBytes(std::move(bytes), path, docType);
    case TLocalRead::NotLocal:
        throw EEngineError(L"The document \"" + path + L"\" is not on one of this computer's drives.");
    case TLocalRead::Unreadable: break;
    }
    throw EEngineError(L"The document \"" + path + L"\" cannot be read.");
}

THtmlViewer::TReadDocument THtmlViewer::ReadBytes(std::string bytes, const std::wstring& path, THtmlDocType docType) {
    if (docType == TextType) return ReadText(DecodeDocument(bytes, charSet_));
    if (docType == HTMLType) return ReadHtml(DocumentBuffer(std::move(bytes), charSet_, path), path);
    THtmlParseSettings again = ParseSettings(charSet_, false);
    AddPanelHooks(again, true);
    auto image = [html = L"<img src=\"" + path + L"\">", again] {
        THtmlDocument document;
        ParseHtml(html, document, again);
        return document;
    };
    return {image(), image};
}

THtmlViewer::TReadDocument THtmlViewer::ReadHtml(std::unique_ptr<TBuffer> source, const std::wstring& path) {
    THtmlParseSettings again = ParseSettings(charSet_, false);
    AddPanelHooks(again, true);
    OnParseBegin(this, source);
    if (!source) throw EEngineError(L"The document \"" + path + L"\" was taken away before it was read.");
    // Printing reads again what was parsed, a replacement included.
    auto readAgain = [copy = std::make_shared<const TBuffer>(*source), again] {
        THtmlDocument document;
        TBuffer buffer = *copy;
        ParseHtml(buffer, document, again);
        return document;
    };
    THtmlDocument document;
    THtmlParseSettings settings = ParseSettings(charSet_, true);
    AddPanelHooks(settings, false);
    THtmlParseResult result = ParseHtml(*source, document, settings);
    if (!result.Ok)
        throw EEngineError(L"The document \"" + path + L"\" cannot be shown: " + result.Error + L" (character " +
                           std::to_wstring(result.ErrorOffset + 1) + L")");
    OnParseEnd(this);
    return {std::move(document), std::move(readAgain)};
}

THtmlViewer::TReadDocument THtmlViewer::ReadText(const std::wstring& text) {
    auto read = [text, defaults = StyleDefaults()] { return PlainTextDocument(text, defaults); };
    return {read(), read};
}

void THtmlViewer::LoadTextFromString(const std::wstring& text) { LoadStringDocument(text, L"", TextType); }

void THtmlViewer::LoadStreamDocument(const std::wstring& name, std::istream& stream, THtmlDocType docType) {
    if (IsProcessing()) return;
    std::wstring file, anchor;
    SplitAnchor(name, file, anchor);
    std::string bytes;
    if (!ReadStreamBytes(stream, bytes, kMaxHtmlLength * 4))
        throw EEngineError(L"The document \"" + file + L"\" cannot be read.");
    if (docType == HTMLType || docType == TextType) {
        Load([&] { return ReadBytes(std::move(bytes), file, docType); }, file, docType, anchor);
        return;
    }
    pendingImage_ = std::make_shared<const std::string>(std::move(bytes));
    struct TPendingEnds {
        std::shared_ptr<const std::string>& Image;
        ~TPendingEnds() { Image.reset(); }
    } ends{pendingImage_};
    Load([&] { return ReadBytes({}, file, docType); }, file, HTMLType, anchor);
}

void THtmlViewer::LoadStringDocument(const std::wstring& text, const std::wstring& name, THtmlDocType docType) {
    if (IsProcessing()) return;
    if (docType == ImgType) throw EEngineError(L"LoadDocument with DocType = 'ImgType' not supported.");
    std::wstring file, anchor;
    SplitAnchor(name, file, anchor);
    if (docType == HTMLType)
        Load([&] { return ReadHtml(std::make_unique<TBuffer>(std::wstring_view(text), file), file); }, file, docType,
             anchor);
    else
        Load([&] { return ReadText(text); }, file, docType, anchor);
}

void THtmlViewer::ClearDocument() {
    if (IsProcessing()) return;
    auto empty = [defaults = StyleDefaults()] { return PlainTextDocument(L"", defaults); };
    scroll_ = hscroll_ = 0;
    Show({empty(), empty}, currentFile_, currentFileType_, L"");
    imageCache_->Clear();
    Invalidate();
}

std::vector<std::vector<std::wstring>> THtmlViewer::CollectFormData() const {
    std::vector<std::vector<std::wstring>> data;
    for (const auto& form : document_.Tree->Forms) data.push_back(form->FormData());
    return data;
}

bool THtmlViewer::Load(const std::function<TReadDocument()>& read, const std::wstring& file, THtmlDocType docType,
                       const std::wstring& anchor) {
    if (IsProcessing()) return false;
    {
        TProcessing processing(*this);
        Show(read(), file, docType, anchor);
    }
    if (document_.Refresh) OnMetaRefresh(this, document_.Refresh->Delay, document_.Refresh->Url);
    return true;
}

void THtmlViewer::Show(TReadDocument document, const std::wstring& file, THtmlDocType docType,
                       const std::wstring& anchor) {
    const std::wstring oldFile = currentFile_;
    // A background sound of the document left stops.
    OnSoundRequest(this, L"", 0, true);
    imageCache_->AgeAndPurge();
    AttachImages(document.Document);
    document_ = std::move(document.Document);
    readAgain_ = std::move(document.ReadAgain);
    ++documentSerial_;
    formEvents_.clear();
    currentFile_ = file;
    currentFileType_ = docType;
    caretPos_ = 0;
    mouseDownPos_ = -1;
    hoverImage_ = nullptr;
    const bool sameFile = !file.empty() && file == oldFile;
    if (!sameFile) scroll_ = hscroll_ = 0;
    if (HasOption(htOverLinksActive)) document_.Tree->LinksActive = true;
    AttachForms();
    AttachPanels();
    // The first layout finishes the load's progress; later ones report none.
    document_.Tree->ReportProgress = [this](int percent) { ReportProgress(percent); };
    Relayout();
    document_.Tree->ReportProgress = nullptr;
    RedrawBorder();  // a hidden frame takes the new page's colour
    auto links = DocumentLinks(*document_.Tree);
    if (document_.Tree->NoLinkTabStops) links.clear();
    linkFocus_.Rebuild(*this, *this, std::move(links));
    MarkVisitedLinks();
    ScrollToAnchor(anchor);
}

// The shown document and its print copies share the cache and find images
// against the current file's folder.
void THtmlViewer::AttachImages(THtmlDocument& document) {
    ThtDocumentImages& images = *document.Tree->ImageHost;
    images.Cache = imageCache_;
    images.ViewImages = ViewImages();
    images.ExpandSourceName = [this](const std::wstring& name) { return ExpandSourceName(name); };
    if (OnBitmapRequest)
        images.BitmapRequest = [this](const std::wstring& source, TBitmap*& bitmap, TColor& transparent) {
            OnBitmapRequest(this, source, bitmap, transparent);
        };
    if (pendingImage_)
        images.ImageRequest = [picture = pendingImage_](const std::wstring&, TImageRequest& answer) {
            answer.Kind = TImageRequest::Data;
            answer.Bytes = *picture;
        };
    else if (OnImageRequest)
        images.ImageRequest = [this](const std::wstring& source, TImageRequest& answer) {
            OnImageRequest(this, source, answer);
        };
    if (OnImageRequested)
        images.ImageRequested = [this](const std::wstring& source, TImageRequest& answer) {
            OnImageRequested(this, source, answer);
        };
}

void THtmlViewer::InsertImage(const std::wstring& source, std::span<const uint8_t> data) {
    if (document_.Tree->ImageHost->InsertImage(source, data)) Relayout();
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void THtmlViewer::AttachForms() {
    TFormHooks& hooks = document_.Tree->FormHooks;
    hooks.SubmitForm = [this](const TFormSubmission& s) {
        QueueFormEvent([this, s] { OnFormSubmit(this, s.Action, s.Target, s.EncType, s.Method, s.Results); });
    };
    hooks.ObjectClick = [this](TFormControlObj& c, const std::wstring& text) {
        QueueFormEvent([this, c = &c, text] { OnObjectClick(this, c, text); });
    };
    auto objectEvent = [this](ThtObjectEvent THtmlViewer::*event) {
        return [this, event](TFormControlObj& c, const std::wstring& text) {
            QueueFormEvent([this, event, c = &c, text] { (this->*event)(this, c, text); });
        };
    };
    hooks.ObjectFocus = objectEvent(&THtmlViewer::OnObjectFocus);
    hooks.ObjectBlur = objectEvent(&THtmlViewer::OnObjectBlur);
    hooks.ObjectChange = objectEvent(&THtmlViewer::OnObjectChange);
    hooks.FileBrowse = [this](TFormControlObj& c, std::wstring& name) { OnFileBrowse(this, &c, name); };
    hooks.ControlEnter = [this](TFormControlObj& c) { ScrollIntoView(c); };
    hooks.ViewerKey = [this](uint16_t key) { ScrollByKey(key); };
    for (TFormControlObj* control : document_.Tree->FormControls) control->Attach(*this);
}

void THtmlViewer::QueueFormEvent(std::function<void()> event) {
    formEvents_.push_back(std::move(event));
    if (formEvents_.size() == 1 && HandleAllocated()) PostMessageW(Handle(), kFormEventMessage, 0, 0);
}

void THtmlViewer::DeliverFormEvents() {
    std::vector<std::function<void()>> events;
    events.swap(formEvents_);
    const unsigned serial = documentSerial_;
    for (const auto& event : events) {
        if (documentSerial_ != serial) return;
        event();
    }
}

void THtmlViewer::ScrollIntoView(const TFormControlObj& control) {
    const RECT client = ClientRect();
    if (control.PlacedY < scroll_ || control.PlacedY > scroll_ + client.bottom - 20) {
        ScrollTo(control.PlacedY - client.bottom / 2);
        UpdateWindow(Handle());  // the paint moves the control's window where it now shows
    }
    const TWinControl* window = control.TheControl();
    if (!window || window->Left() == kParkedLeft) return;
    if (window->Left() < 0 || window->Left() + control.Width > client.right)
        ScrollToX(hscroll_ + window->Left() - client.right / 3);
}

void THtmlViewer::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN | (BorderRoom() ? WS_BORDER : 0);
}

void THtmlViewer::FrameChanged() {
    UpdateBorderRoom();
    Relayout();
    RedrawBorder();
}

TColor THtmlViewer::PageColor() const {
    return document_.Tree->Background == clWindow ? Color() : document_.Tree->Background;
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
    ThtScreenDevice device;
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
            .Bars = ScrollBars(),
            .ShowVScroll = HasOption(htShowVScroll)};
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
    if (!HandleAllocated()) {
        scroll_ = std::max(position, 0);
        return;
    }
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
    FillSolidRect(memory.Get(), clip, ThemedColor(PageColor()));
    // A load's layout may let the window paint: a document half laid out shows as its page.
    if (arranging_) {
        BitBlt(dc, clip.left, clip.top, width, height, memory.Get(), clip.left, clip.top, SRCCOPY);
        return;
    }
    // Only a paint of the whole window knows which controls are out of view.
    const RECT client = ClientRect();
    const bool whole = clip.top <= 0 && clip.bottom >= client.bottom;
    if (whole) ClearPlacedControls(*document_.Tree), ClearShownPanels(*document_.Tree);
    {
        TCanvas canvas(memory.Get());
        ThtGdiPaintDevice device(canvas);
        document_.Tree->PaintPageBackground(device, clip, ClientRect(), {hscroll_, scroll_},
                                            {scrollWidth_, contentHeight_});
        ThtPainter painter{device, memory.Get(), clip, scroll_};
        document_.Tree->PaintDocument(painter, -hscroll_);
    }
    if (whole) ParkUnplacedControls(*document_.Tree, hscroll_, scroll_), HidePanelsNotShown(*document_.Tree);
    BitBlt(dc, clip.left, clip.top, width, height, memory.Get(), clip.left, clip.top, SRCCOPY);
}

LRESULT THtmlViewer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (KeyEventTakes(message, wParam)) return 0;
    const LRESULT result = ViewerMessage(message, wParam, lParam);
    RaiseWindowEvent(message, wParam, lParam);
    return result;
}

LRESULT THtmlViewer::ViewerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: Relayout(); break;
    case WM_NCPAINT: {
        const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        PaintHiddenBorder();
        return result;
    }
    case kFormEventMessage: DeliverFormEvents(); return 0;
    case WM_LBUTTONDOWN: MouseDown(MouseShift(wParam), PointX(lParam), PointY(lParam)); return 0;
    case WM_MOUSEMOVE: MouseMove(MouseShift(wParam), PointX(lParam), PointY(lParam)); return 0;
    case WM_LBUTTONUP: MouseUp(MouseShift(wParam), PointX(lParam), PointY(lParam)); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(MouseShift(wParam), PointX(lParam), PointY(lParam)); return 0;
    case WM_MOUSELEAVE: MouseLeave(); return 0;
    case kFollowLinkMessage: FollowCurrentLink(); return 0;
    case WM_RBUTTONDOWN: StopPanning(); break;
    case WM_RBUTTONUP: ButtonUp(TMouseButton::mbRight, MouseShift(wParam), PointX(lParam), PointY(lParam)); break;
    case WM_MBUTTONDOWN: MiddleDown(PointY(lParam)); return 0;
    case WM_MBUTTONUP: MiddleUp(MouseShift(wParam), PointX(lParam), PointY(lParam)); return 0;
    case WM_TIMER:
        if (wParam != kAutoScrollTimer) break;
        AutoScrollStep();
        return 0;
    case WM_MOUSEWHEEL:
        if (WheelEventTakes(wParam, lParam)) return 0;
        if (HasOption(htNoWheelMouse)) break;
        ScrollTo(scroll_ + WheelDistance(GET_WHEEL_DELTA_WPARAM(wParam)));
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (panning_) {  // a key only ends panning
            StopPanning();
            return 0;
        }
        if (ScrollByKey(static_cast<UINT>(wParam)) || CopyKey(static_cast<UINT>(wParam))) return 0;
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && cursor_) {
            ::SetCursor(cursor_);
            return TRUE;
        }
        break;
    case WM_VSCROLL: ScrollTo(BarTarget(Handle(), SB_VERT, wParam, scroll_, kLine, ClientRect().bottom)); return 0;
    case WM_HSCROLL:
        ScrollToX(BarTarget(Handle(), SB_HORZ, wParam, hscroll_, kColumn, ClientRect().right));
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

bool THtmlViewer::ScrollByKey(UINT key) {
    const int page = static_cast<int>(ClientRect().bottom);
    const TShiftState shift = KeyboardShiftState();
    const bool ctrlAlone = shift == 1u << ssCtrl;
    switch (key) {
    case VK_SPACE:
        if (shift == 0) ScrollTo(scroll_ + page);
        else if (shift == 1u << ssShift) ScrollTo(scroll_ - page);
        return shift == 0 || shift == 1u << ssShift;
    case VK_UP: ScrollTo(scroll_ - kLine); return true;
    case VK_DOWN: ScrollTo(scroll_ + kLine); return true;
    case VK_PRIOR: ScrollTo(scroll_ - page); return true;
    case VK_NEXT: ScrollTo(scroll_ + page); return true;
    case VK_HOME: if (ctrlAlone) ScrollTo(0); return ctrlAlone;
    case VK_END: if (ctrlAlone) ScrollTo(contentHeight_); return ctrlAlone;
    case VK_LEFT: ScrollToX(hscroll_ - kColumn); return true;
    case VK_RIGHT: ScrollToX(hscroll_ + kColumn); return true;
    }
    return false;
}

void THtmlViewer::ViewImagesChanged() {
    document_.Tree->ImageHost->ViewImages = ViewImages();
    Relayout();
    Invalidate();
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
    AttachImages(copy);
    copy.Tree->ImageHost->CopyPictures(*document_.Tree->ImageHost);
    THtmlPrintSettings settings{PrintMarginLeft, PrintMarginRight, PrintMarginTop, PrintMarginBottom, printScale_,
                                PrintMaxHPages};
    settings.PrintBackground = HasOption(htPrintBackground);
    settings.PrintTableBackground = HasOption(htPrintTableBackground) || settings.PrintBackground;
    settings.PrintMonochromeBlack = HasOption(htPrintMonochromeBlack);
    settings.MarginHeight = Default<&TStyleDefaults::MarginHeight>();
    THtmlViewer header(nullptr), footer(nullptr);
    const THtmlPrintEvents events = PageEvents(settings, header, footer);
    // A handler may move the text area of the following pages by
    // PrintMarginTop; the run gives it its value back.
    const double marginTop = PrintMarginTop;
    int last = 0;
    try {
        last = kf::PrintPages(copy, printer, fromPage, toPage, mode, settings, events);
    } catch (...) {
        PrintMarginTop = marginTop;
        throw;
    }
    PrintMarginTop = marginTop;
    OnPrinted(this);
    return last;
}

// After each event the print routine follows PrintMarginTop.
THtmlPrintEvents THtmlViewer::PageEvents(THtmlPrintSettings& settings, THtmlViewer& header, THtmlViewer& footer) {
    const auto follow = [this, &settings] { settings.MarginTop = PrintMarginTop; };
    const auto page = [this, follow](const TPagePrinted& event) -> TPrintPageEvent {
        if (!event) return {};
        return [this, follow, &event](HDC canvas, int number, int width, int height, bool& stop) {
            event(this, canvas, number, width, height, stop);
            follow();
        };
    };
    const auto part = [this, follow](const ThtmlPagePrinted& event, THtmlViewer& viewer) -> THtmlPartEvent {
        if (!event) return {};
        viewer.SetCharSet(charSet_);
        return [this, follow, &event, &viewer](THtmlDocument& document, int number, bool last, int& xl, int& xr,
                                               bool& stop) {
            event(this, &viewer, number, last, xl, xr, stop);
            follow();
            if (viewer.readAgain_) document = viewer.readAgain_();
        };
    };
    THtmlPrintEvents events;
    events.OnPrintHeader = page(OnPrintHeader);
    events.OnPrintFooter = page(OnPrintFooter);
    events.OnPrintHTMLHeader = part(OnPrintHTMLHeader, header);
    events.OnPrintHTMLFooter = part(OnPrintHTMLFooter, footer);
    events.OnPrintProgress = [this, follow](int number, bool& stop) {
        OnPrinting(this, stop);
        OnPrintProgress(this, number, stop);
        follow();
    };
    return events;
}

void RegisterHtmlViewerClass() { RegisterClasses({&THtmlViewer::StaticClassInfo()}); }

}  // namespace kf
