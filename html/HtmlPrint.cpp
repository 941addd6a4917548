#include "html/HtmlPrint.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "html/FormControls.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlErrors.h"
#include "html/HtmlPaintDevice.h"
#include "html/HtmlPrintPage.h"
#include "html/HtmlPrinter.h"
#include "html/StyleValues.h"
#include "ui/Application.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// Measures through a device and draws nothing: pages are only counted.
class TCountingDevice : public IHtmlPaintDevice {
public:
    explicit TCountingDevice(IHtmlPaintDevice& device) : device_(device) {}
    void SelectFont(const TMyFont& font) override { device_.SelectFont(font); }
    ThtFontMetrics Metrics() override { return device_.Metrics(); }
    int TextWidth(std::wstring_view text) override { return device_.TextWidth(text); }
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        return device_.FitText(text, maxExtent, size);
    }
    void TextOut(int, int, std::wstring_view) override {}
    void PaintText(const ThtTextOut&) override {}
    void FillRect(const RECT&, TColor) override {}
    void FocusRect(const RECT&) override {}
    void Border(const RECT&, const RECT&, const TBorderColors&, const TBorderStyles&, TColor) override {}
    void TileImage(const ThtTiles&) override {}
    int ColorCount() override { return device_.ColorCount(); }

private:
    IHtmlPaintDevice& device_;
};

// The pictures of the form controls placed by their offsets whose top is
// from Top to Bottom (document points), the document scrolled to ScrollTop
// and starting at X.
void DrawControlsPlacedIn(ThtDocument& document, HDC dc, int x, int scrollTop, int top, int bottom) {
    for (TFormControlObj* control : document.FormControls) {
        const POINT at = control->LaidOutAt;
        if (control->LaidOut && !control->Invisible && !control->Hidden() && at.y >= top && at.y < bottom)
            control->DrawForPrint(dc, x + at.x, at.y - scrollTop);
    }
}

int Trunc(double value) { return static_cast<int>(value); }

// Value × Numerator / Denominator, truncated.
int Scaled(int value, int numerator, int denominator) {
    return static_cast<int>(static_cast<long long>(value) * numerator / denominator);
}

int CentimetresToDots(double cm, int pixelsPerInch) { return Trunc(cm / 2.54 * pixelsPerInch); }

class TPageLoop {
public:
    TPageLoop(THtmlDocument& copy, THtmlPrinter& printer, int fromPage, int toPage, TPrintMode mode,
              THtmlPrintSettings& settings, const THtmlPrintEvents& events, IHtmlPaintDevice* device)
        : copy_(copy), printer_(printer), from_(fromPage), to_(toPage), mode_(mode), settings_(settings),
          events_(events), device_(device), startMarginTop_(settings.MarginTop) {}

    int Run();

private:
    void Progress(int page) {
        if (events_.OnPrintProgress) events_.OnPrintProgress(page, stop_);
    }
    void Measure();
    int Arrange();
    void SetMapping(HDC dc) const;
    int ToDevice(int y) const { return MulDiv(y, printer_.PixelsPerInchY, scaledPpi_); }
    void SelectClip(HDC dc, const RECT& deviceRect);
    void MakeTextClip();
    void PrintColumn(int column);
    void PaintDocument(HDC dc, const RECT& rect, int x, int scrollTop);
    void DrawParts(HDC dc, int x, int hOrg);
    void DrawPlacedControls(HDC dc, int x);
    void BlankMargins(HDC dc, int bottom, int hOrg);
    void DrawBackground(HDC dc, int hOrg);
    void HeadersAndFooters(HDC dc, int hOrg);
    void PrintHtmlPart(HDC dc, const THtmlPartEvent& event, bool header);
    void FollowMarginTop();
    void Finish();

    THtmlDocument& copy_;
    THtmlPrinter& printer_;
    const int from_, to_;
    const TPrintMode mode_;
    THtmlPrintSettings& settings_;
    const THtmlPrintEvents& events_;
    IHtmlPaintDevice* const device_;
    const double startMarginTop_;
    double seenMarginTop_ = 0;
    bool stop_ = false;
    int page_ = 0;
    TPrintPage state_;

    int scaledPpi_ = 96;
    int marginLeft_ = 0, wDots_ = 0, marginTop_ = 0, hDots_ = 0;
    int xOrg_ = 0, wLog_ = 0, topLog_ = 0, hLog_ = 0, pageWLog_ = 0, pageHLog_ = 0;
    int startMarginTopDots_ = 0, startTopLog_ = 0, startHDots_ = 0, startHLog_ = 0;
    int hPages_ = 1;
    int documentHeight_ = 0;
    int topPos_ = 0;
    RECT r_{};
    TGdiObject<HRGN> textClip_, pageClip_, partClip_;
};

void TPageLoop::Measure() {
    const THtmlPrinter& p = printer_;
    scaledPpi_ = std::max(1, static_cast<int>(std::nearbyint(ScreenPixelsPerInch() * settings_.Scale)));
    marginLeft_ = CentimetresToDots(settings_.MarginLeft, p.PixelsPerInchX) - p.OffsetX;
    const int rightWaste = std::max(p.PaperWidth - p.PageWidth - p.OffsetX, 0);
    const int marginRight = CentimetresToDots(settings_.MarginRight, p.PixelsPerInchX) - rightWaste;
    wDots_ = p.PageWidth - (marginLeft_ + marginRight);
    marginTop_ = CentimetresToDots(settings_.MarginTop, p.PixelsPerInchY) - p.OffsetY;
    const int bottomWaste = std::max(p.PaperHeight - p.PageHeight - p.OffsetY, 0);
    const int marginBottom = CentimetresToDots(settings_.MarginBottom, p.PixelsPerInchY) - bottomWaste;
    hDots_ = p.PageHeight - (marginTop_ + marginBottom);
    xOrg_ = Scaled(marginLeft_, scaledPpi_, p.PixelsPerInchX);
    wLog_ = Scaled(wDots_, scaledPpi_, p.PixelsPerInchX);
    topLog_ = Scaled(marginTop_, scaledPpi_, p.PixelsPerInchY);
    hLog_ = Scaled(hDots_, scaledPpi_, p.PixelsPerInchY);
    pageWLog_ = Scaled(p.PageWidth, scaledPpi_, p.PixelsPerInchX);
    pageHLog_ = Scaled(p.PageHeight, scaledPpi_, p.PixelsPerInchY);
    // Without room between the margins nothing could be laid out or paged.
    if (wLog_ <= 0 || hLog_ <= 0) throw EIllegalArgument(L"The print margins leave no room on the page.");
    startMarginTopDots_ = marginTop_, startTopLog_ = topLog_, startHDots_ = hDots_, startHLog_ = hLog_;
}

void TPageLoop::SetMapping(HDC dc) const {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, scaledPpi_, scaledPpi_, nullptr);
    SetViewportExtEx(dc, printer_.PixelsPerInchX, printer_.PixelsPerInchY, nullptr);
}

int TPageLoop::Arrange() {
    HDC dc = printer_.Canvas();
    SetMapping(dc);
    TCanvas canvas(dc);
    ThtGdiPaintDevice gdi(canvas);
    int contentWidth = 0;
    documentHeight_ = copy_.Tree->ArrangeDocument(device_ ? *device_ : gdi, wLog_, hLog_, contentWidth);
    const int columns = (std::max(contentWidth, 1) + wLog_ - 1) / wLog_;
    return std::clamp(columns, 1, std::max(settings_.MaxHPages, 1));
}

// Clip regions are in device units.
void TPageLoop::SelectClip(HDC dc, const RECT& r) {
    partClip_.Reset(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    SelectClipRgn(dc, partClip_.Get());
}

void TPageLoop::MakeTextClip() {
    const THtmlPrinter& p = printer_;
    textClip_.Reset(CreateRectRgn(marginLeft_, std::max(marginTop_, 0), std::min(wDots_ + marginLeft_ + 2, p.PageWidth),
                                  std::min(marginTop_ + hDots_, p.PageHeight)));
    r_ = {xOrg_, topLog_, xOrg_ + wLog_, topLog_ + hLog_};
    state_.PageHeight = hLog_;
}

void TPageLoop::PaintDocument(HDC dc, const RECT& rect, int x, int scrollTop) {
    state_.StartPaint(scrollTop, rect);
    state_.Backgrounds = settings_.PrintBackground;
    state_.TableBackgrounds = settings_.PrintTableBackground;
    state_.MonochromeBlack = settings_.PrintMonochromeBlack;
    TCanvas canvas(dc);
    ThtGdiPaintDevice gdi(canvas);
    IHtmlPaintDevice& device = device_ ? *device_ : gdi;
    TCountingDevice counting(device);
    const bool count = state_.NoOutput;
    ThtPainter painter{count ? counting : device, count ? nullptr : dc, rect, scrollTop, &state_};
    copy_.Tree->PaintDocument(painter, x);
}

// The document, or the table part its printing table asks for next: the
// head at the top of the page, the body below it, the foot at its end.
// A page has at most a head, two body paints and a foot; the bound keeps a
// table that stops answering from holding the loop.
void TPageLoop::DrawParts(HDC dc, int x, int hOrg) {
    int scrollTop = topPos_ - topLog_;
    for (int pass = 0; pass < 8; ++pass) {
        TTablePartRec* part = state_.PartInUse;
        switch (part ? part->TablePart : tpNormal) {
        case tpNormal:
            PaintDocument(dc, r_, x, scrollTop);
            BlankMargins(dc, state_.PageBottom - scrollTop, hOrg);
            break;
        case tpHead: {
            scrollTop = part->PartStart - topLog_;
            RECT r2 = r_;
            r2.bottom = r_.top + part->PartHeight;
            SelectClip(dc, {marginLeft_, marginTop_, wDots_ + marginLeft_ + 2, ToDevice(r2.bottom)});
            PaintDocument(dc, r2, x, scrollTop);
            break;
        }
        case tpFirstBody:
        case tpBodyAfterFoot: {
            RECT r2 = r_;
            r2.top = state_.PageBottom - 1 - scrollTop;
            scrollTop = part->PartStart - r2.top;
            PaintDocument(dc, r2, x + 3 * wLog_, scrollTop);  // out of sight: the table places its rows
            part->TablePart = tpSecondBody;
            r2.bottom = state_.PageBottom - scrollTop + 1;
            SelectClip(dc, {marginLeft_, ToDevice(r2.top), wDots_ + marginLeft_ + 2, ToDevice(r2.bottom)});
            PaintDocument(dc, r2, x, scrollTop);
            if (state_.PartInUse && state_.PartInUse->TablePart != tpNormal)
                BlankMargins(dc, state_.PageBottom - scrollTop, hOrg);
            break;
        }
        case tpFoot: {
            const int saved = state_.PageBottom;
            RECT r2 = r_;
            r2.top = saved - scrollTop;
            r2.bottom = r2.top + part->PartHeight;
            SelectClip(dc, {marginLeft_, ToDevice(r2.top), wDots_ + marginLeft_ + 2, ToDevice(r2.bottom)});
            scrollTop = part->PartStart - r2.top;
            PaintDocument(dc, r2, x, scrollTop);
            state_.PageBottom = saved;
            break;
        }
        default: return;
        }
        const int next = state_.PartInUse ? state_.PartInUse->TablePart : tpNormal;
        if (next != tpFirstBody && next != tpFoot) return;
    }
}

// The form controls placed by their offsets stand where their layout put
// them: each on the page its top falls on, over what is printed there,
// whatever page its line is on.
void TPageLoop::DrawPlacedControls(HDC dc, int x) {
    if (state_.NoOutput) return;
    SelectClipRgn(dc, textClip_.Get());
    // The first page also takes what stands above it.
    const int top = topPos_ == 0 ? INT_MIN : topPos_;
    DrawControlsPlacedIn(*copy_.Tree, dc, x, topPos_ - topLog_, top, state_.PageBottom);
}

// White over the top margin and below the page end (what a tall line or
// the rest of a table drew there), then the background again there.
void TPageLoop::BlankMargins(HDC dc, int bottom, int hOrg) {
    if (state_.NoOutput) return;
    const int left = xOrg_ + hOrg, right = left + wLog_ + 1;
    FillSolidRect(dc, {left, 0, right, topLog_ - 2}, clWhite);
    FillSolidRect(dc, {left, bottom, right, topLog_ + hLog_ + 1}, clWhite);
    if (settings_.PrintBackground && bottom - topLog_ < hLog_) {
        SelectClip(dc, {marginLeft_, Scaled(bottom, printer_.PixelsPerInchY, scaledPpi_) + 2, marginLeft_ + wDots_,
                        marginTop_ + hDots_});
        DrawBackground(dc, hOrg);
    }
}

// The colour, and the page's picture from the text area's corner.
void TPageLoop::DrawBackground(HDC dc, int hOrg) {
    const RECT area{xOrg_ + hOrg, topLog_, xOrg_ + hOrg + wLog_, topLog_ + hLog_};
    FillSolidRect(dc, area, settings_.Background);
    TCanvas canvas(dc);
    ThtGdiPaintDevice device(canvas);
    copy_.Tree->PaintPageBackground(device, area, area, {}, {});
}

void TPageLoop::HeadersAndFooters(HDC dc, int hOrg) {
    if (!events_.OnPrintHeader && !events_.OnPrintFooter && !events_.OnPrintHTMLHeader && !events_.OnPrintHTMLFooter)
        return;
    SelectClipRgn(dc, pageClip_.Get());
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (events_.OnPrintHeader) {
        SetWindowOrgEx(dc, hOrg, 0, nullptr);
        events_.OnPrintHeader(dc, page_, pageWLog_, topLog_, stop_);
    }
    if (events_.OnPrintFooter) {
        SetWindowOrgEx(dc, hOrg, -(topLog_ + hLog_), nullptr);
        events_.OnPrintFooter(dc, page_, pageWLog_, pageHLog_ - (topLog_ + hLog_), stop_);
    }
    PrintHtmlPart(dc, events_.OnPrintHTMLHeader, true);
    PrintHtmlPart(dc, events_.OnPrintHTMLFooter, false);
    SetTextAlign(dc, oldAlign);
    SelectClipRgn(dc, nullptr);
}

// A header or footer in HTML, laid out for its span with up to 300 pixels
// of height. One that fails leaves the page without it.
void TPageLoop::PrintHtmlPart(HDC dc, const THtmlPartEvent& event, bool header) {
    if (!event) return;
    try {
        int xl = xOrg_, xr = xOrg_ + wLog_;
        THtmlDocument part;
        event(part, page_, state_.PageBottom > documentHeight_, xl, xr, stop_);
        if (part.Tree->Sections().empty() || xr <= xl) return;
        TCanvas canvas(dc);
        ThtGdiPaintDevice gdi(canvas);
        IHtmlPaintDevice& device = device_ ? *device_ : gdi;
        int width = 0;
        const int height = part.Tree->ArrangeDocument(device, xr - xl, 300, width);
        SetWindowOrgEx(dc, 0, header ? 0 : -(topLog_ + hLog_), nullptr);
        const int visible = header ? topLog_ : std::min(height, pageHLog_ - (topLog_ + hLog_));
        const int scroll = header ? height - topLog_ : 0;
        if (part.Tree->Background != clWindow && !state_.NoOutput)
            FillSolidRect(dc, {xl, -scroll, xr, height - scroll}, part.Tree->Background);
        TPrintPage page;
        page.NoOutput = state_.NoOutput;
        const RECT rect{xl, 0, xr, visible};
        page.StartPaint(scroll, rect);
        TCountingDevice counting(device);
        ThtPainter painter{page.NoOutput ? counting : device, page.NoOutput ? nullptr : dc, rect, scroll, &page};
        part.Tree->PaintDocument(painter, xl);
        if (!page.NoOutput) DrawControlsPlacedIn(*part.Tree, dc, xl, scroll, INT_MIN, INT_MAX);
    } catch (const std::exception&) {
    }
}

// A header or footer that changed the top margin moves the text area of
// the pages after it.
void TPageLoop::FollowMarginTop() {
    if (settings_.MarginTop == seenMarginTop_) return;
    seenMarginTop_ = settings_.MarginTop;
    const double difference = settings_.MarginTop - startMarginTop_;
    const int dots = CentimetresToDots(difference, printer_.PixelsPerInchY);
    const int logical = CentimetresToDots(difference, scaledPpi_);
    marginTop_ = startMarginTopDots_ + dots;
    topLog_ = startTopLog_ + logical;
    hDots_ = startHDots_ - dots;
    hLog_ = startHLog_ - logical;
    MakeTextClip();
}

void TPageLoop::PrintColumn(int column) {
    const int hOrg = column * wLog_;
    HDC dc = printer_.Canvas();
    const int saved = SaveDC(dc);
    SetMapping(dc);
    SetWindowOrgEx(dc, hOrg, 0, nullptr);
    SelectClipRgn(dc, textClip_.Get());
    int x = xOrg_;
    if (page_ < from_) x += 3 * wLog_;  // counted, drawn out of sight
    else if (settings_.PrintBackground && !state_.NoOutput) DrawBackground(dc, hOrg);
    DrawParts(dc, x, hOrg);
    DrawPlacedControls(dc, x);
    SelectClipRgn(dc, nullptr);
    if (page_ <= to_) HeadersAndFooters(dc, hOrg);
    RestoreDC(dc, saved);
    FollowMarginTop();
    if (column < hPages_ - 1) {
        printer_.NewPage();
        ++page_;
    }
}

int TPageLoop::Run() {
    Progress(0);
    if (copy_.Tree->Sections().empty()) return 0;
    page_ = 1;
    seenMarginTop_ = settings_.MarginTop;
    state_.NoOutput = mode_ == TPrintMode::Count;
    Measure();
    if (!copy_.Title.empty()) printer_.Title = copy_.Title;
    if (!printer_.Printing) printer_.BeginDoc();
    else printer_.NewPage();
    try {
        hPages_ = Arrange();
        MakeTextClip();
        pageClip_.Reset(CreateRectRgn(0, 0, printer_.PageWidth, printer_.PageHeight));
        Application().ProcessMessages();
        Progress(1);
        int lastTopPos = 0;
        while (page_ <= to_ && !stop_) {
            for (int column = 0; column < hPages_; ++column) PrintColumn(column);
            topPos_ = state_.PageBottom;
            Application().ProcessMessages();
            Progress(page_);
            if (topPos_ >= documentHeight_ - settings_.MarginHeight || topPos_ <= lastTopPos) stop_ = true;
            lastTopPos = topPos_;
            if (!stop_ && from_ <= page_ && page_ < to_) printer_.NewPage();
            ++page_;
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return page_;
}

void TPageLoop::Finish() {
    switch (mode_) {
    case TPrintMode::Count:
    case TPrintMode::Preview: printer_.EndDoc(); break;
    case TPrintMode::PrintRange:
        if (page_ < from_) printer_.Abort();
        else printer_.EndDoc();
        break;
    default: break;  // the caller closes the document
    }
    --page_;
    settings_.MarginTop = startMarginTop_;
}

}  // namespace

int PrintPages(THtmlDocument& copy, THtmlPrinter* printer, int fromPage, int toPage, TPrintMode mode,
               THtmlPrintSettings& settings, const THtmlPrintEvents& events, IHtmlPaintDevice* device) {
    if (!printer) throw EIllegalArgument(L"No printer to print or preview to.");
    if (mode == TPrintMode::Print) mode = printer->RecordsPages() ? TPrintMode::Preview : TPrintMode::PrintOther;
    if (mode == TPrintMode::Count && !printer->RecordsPages())
        throw EIllegalArgument(
            L"Getting the total number of pages to print requires a printer based on TMetaFilePrinter but not a " +
            printer->ClassName());
    if (mode == TPrintMode::Preview && !printer->RecordsPages())
        throw EIllegalArgument(L"Previewing a print requires a printer based on TMetaFilePrinter but not a " +
                               printer->ClassName());
    return TPageLoop(copy, *printer, fromPage, toPage, mode, settings, events, device).Run();
}

}  // namespace kf
