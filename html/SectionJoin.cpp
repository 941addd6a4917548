// A text section of the tree as lines: its characters, font changes,
// images and form controls become a TSectionText laid out against the
// cell's indent manager; links are found back through source positions.
#include <algorithm>
#include <optional>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPaintDevice.h"
#include "html/HtmlPrintPage.h"
#include "html/ImageObj.h"
#include "html/PanelObj.h"
#include "html/SectionPaint.h"
#include "html/SectionText.h"
#include "ui/WinControl.h"

namespace kf {

namespace {

const TMyFont* FontOf(TProperties& style) { return &style.Font(); }

// Text in a link takes the colours of the link's state: visited once the
// viewer has been at its target, hovered under the pointer.
ThtRunLink RunLink(const TProperties& style, const TUrlTarget* link) {
    if (!link || link->Url.empty() || !style.LinkFonts) return {};
    return {link, style.LinkFonts.get()};
}

// An image's or panel's box as its own sizing found it.
ThtInlineObject FloatingObject(const TFloatingObj& image) {
    ThtInlineObject object;
    object.Width = image.ImageWidth;
    object.Height = image.ImageHeight;
    object.Align = image.FloatAlign != kAlignNone  ? image.FloatAlign
                   : image.VertAlign == kAlignNone ? kAlignTop
                                                   : image.VertAlign;
    object.HSpace = std::max(image.HSpaceL, image.HSpaceR);
    object.VSpace = image.VSpaceT;
    return object;
}

// A control's box as its last sizing made it; a percentage width is a
// share of the space the line has, which the control's window takes too.
void SizeControlObject(ThtInlineObject& object, int availWidth) {
    TFormControlObj& control = *object.Control;
    object.HSpace = (control.HSpaceLeft + control.HSpaceRight) / 2;
    object.VSpace = (control.VSpaceTop + control.VSpaceBottom) / 2;
    if (control.PercentWidth && availWidth > 0)
        control.SetSize(
            std::max(10, std::min(MulDiv(control.StyleWidth, availWidth, 100), availWidth - 2 * object.HSpace)),
            control.Height);
    object.Width = control.Width;
    object.Height = control.Height;
    // One out of its line marks its place there and takes no room.
    if (control.OutOfLine) object.Width = object.Height = object.HSpace = object.VSpace = 0;
}

ThtInlineObject ControlObject(TFormControlObj& control) {
    ThtInlineObject object;
    object.FormControl = true;
    object.Control = &control;
    object.Align = control.OutOfLine ? kAlignTop
                   : control.VertAlign == kAlignTop || control.VertAlign == kAlignMiddle ? control.VertAlign
                   : control.VertAlign == kAlignBaseline                               ? kAlignBaseline
                                                                                       : kAlignBottom;
    SizeControlObject(object, 0);
    return object;
}

TTextAlign AlignOf(const TProperties& style) {
    const std::wstring align = style.Props[piTextAlign].AsText();
    if (align == L"center") return TTextAlign::Center;
    if (align == L"right") return TTextAlign::Right;
    if (align == L"justify") return TTextAlign::Justify;
    return TTextAlign::Left;
}

TClearFloats ClearOf(const std::wstring& clear) {
    const std::wstring value = LowerCase(clear);
    if (value == L"left") return TClearFloats::Left;
    if (value == L"right") return TClearFloats::Right;
    if (value == L"all" || value == L"both") return TClearFloats::Both;
    return TClearFloats::None;
}

TFloatingObj* FloatingOf(const TSection& section, const ThtInlineObject& object) {
    if (object.FormControl || object.Item < 0 || object.Item >= static_cast<int>(section.Images.size())) return nullptr;
    return section.Images[object.Item].get();
}

TImageObj* ImageOf(const TSection& section, const ThtInlineObject& object) {
    return dynamic_cast<TImageObj*>(FloatingOf(section, object));
}

TPanelObj* PanelOf(const TSection& section, const ThtInlineObject& object) {
    return dynamic_cast<TPanelObj*>(FloatingOf(section, object));
}

// Images paint themselves in the colour of the text around them; a
// control's or panel's window goes where its box is, and on a printed page
// (or without a window: no viewer) a control draws its picture there; a
// print copy paints its panels.
class TSectionObjects : public ISectionObjects {
public:
    // ToDocumentX turns a painted x into the document's (the horizontal
    // scroll), keeping the shift of relatively positioned blocks around it.
    TSectionObjects(const TSection& section, const TSectionText& text, const ThtPainter& painter, int toDocumentX)
        : section_(section), text_(text), dc_(painter.Dc), scrollTop_(painter.ScrollTop), toDocumentX_(toDocumentX),
          printing_(painter.Print != nullptr), page_(painter.Page), container_(painter.Container) {}
    void PlaceObject(const ThtInlineObject& object, int x, int y) override {
        if (object.Box) return;  // its cell paints the block
        if (object.Control) return PlaceControl(*object.Control, x, y + object.Control->DropBelowLine());
        if (TPanelObj* panel = PanelOf(section_, object)) {
            if (panel->IsCopy() && dc_) return panel->PaintCopy(dc_, x, y);
            panel->Place(x, y);
            panel->DrawXX = x + toDocumentX_;  // hit tests take document points
            panel->DrawYY = y + scrollTop_;
            return;
        }
        if (!dc_) return;
        if (TImageObj* image = ImageOf(section_, object)) {
            const TMyFont* font = text_.FontAt(object.Index);
            image->Draw(dc_, x, y, scrollTop_, font ? font->Color() : clBlack);
            image->DrawXX += toDocumentX_;  // hit tests take document points
            return;
        }
        DrawControlFrame(dc_, {x, y, x + object.Width, y + object.Height}, false, false, false, clWindow);
    }

private:
    void PlaceControl(TFormControlObj& control, int x, int y) {
        if (printing_ && control.LaidOut) return;  // its page draws it at its place
        if (control.OutOfLine) {
            const POINT at = control.PlacedAt({x, y}, control.FixedPlace ? page_ : container_);
            x = at.x, y = at.y;
        }
        const TWinControl* window = control.TheControl();
        if (printing_ || !window || !window->Parent()) {
            if (dc_ && !control.Invisible) control.DrawForPrint(dc_, x, y);
            return;
        }
        control.ShowAt(x, y);
        control.PlacedY = y + scrollTop_;
        RECT frame;
        if (dc_ && control.Active && control.FocusFrame(x, y, frame)) DrawFocusFrame(dc_, frame);
    }

    const TSection& section_;
    const TSectionText& text_;
    HDC dc_;
    int scrollTop_, toDocumentX_;
    bool printing_;
    RECT page_, container_;
};

// Images and panels size themselves for the space of each arrangement
// (percentages, and pictures that arrived since).
void SizeImages(TSection& section, TSectionText& t, int availWidth, int availHeight) {
    for (ThtInlineObject& object : t.Objects) {
        TFloatingObj* floating = FloatingOf(section, object);
        if (auto* image = dynamic_cast<TImageObj*>(floating)) image->SizeObject(availWidth, availHeight, false);
        else if (auto* panel = dynamic_cast<TPanelObj*>(floating)) panel->SizeObject(availWidth, availHeight);
        else continue;
        const ThtInlineObject sized = FloatingObject(*floating);
        object.Width = sized.Width;
        object.Height = sized.Height;
    }
}

// The section's floated blocks laid out where its lines reach them, with
// the place and caret count of the section's own arrangement; a block the
// lines did not reach (a preformatted line) goes below the text.
class TSectionBoxes : public IFloatedBoxes {
public:
    TSectionBoxes(TSection& section, IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& caret)
        : section_(section), device_(device), place_(place), indent_(indent), caret_(caret),
          placed_(section.Images.size(), false) {}

    void Place(ThtInlineObject& object, int y, int used) override {
        TBlock& block = static_cast<TFloatedBlockObj&>(*section_.Images[object.Item]).Block;
        placed_[object.Item] = true;
        ThtPlace at = place_;
        at.Y = y;
        at.LineUsed = used;
        int width = 0;
        block.Arrange(device_, at, indent_, width, caret_);
        MaxWidth = std::max(MaxWidth, width);
        object.HSpace = object.VSpace = 0;
        object.Y = block.FloatTop;
        object.X = block.ArrangeX + block.Indent - block.LeftSide();
        const bool floated = block.Floated() && !block.OutOfFlow() && !block.DisplayNone();
        object.Width = floated ? block.NewWidth + block.LeftSide() + block.RightSide() : 0;
        object.Height = floated ? block.ContentBottom - block.FloatTop : 0;
    }

    void PlaceRest(TSectionText& t, int y) {
        for (ThtInlineObject& object : t.Objects)
            if (object.Box && !placed_[object.Item]) Place(object, y, 0);
    }

    int MaxWidth = 0;

private:
    TSection& section_;
    IHtmlDevice& device_;
    const ThtPlace& place_;
    TIndentManager& indent_;
    int& caret_;
    std::vector<bool> placed_;
};

std::shared_ptr<TUrlTarget> LinkAt(const TSection& section, size_t index) {
    std::shared_ptr<TUrlTarget> link;
    for (const TLinkChange& change : section.Links)
        if (change.Index <= static_cast<int>(index)) link = change.Target;
    return link;
}

bool LinkedAt(const TSection& section, size_t index) {
    auto link = LinkAt(section, index);
    return link && !link->Url.empty();
}

// An image under the point: the area of its client-side map there, or the
// link it sits in, with the image's title.
bool ImageLinkAtPoint(const TSection& section, int x, int y, ThtLinkHit& hit) {
    size_t marker = 0;
    for (const auto& object : section.Images) {
        marker = section.Chars.find(kImageMarker, marker);
        const size_t at = marker == std::wstring::npos ? section.Chars.size() : marker++;
        auto* image = dynamic_cast<const TImageObj*>(object.get());
        int ix = 0, iy = 0;
        // Pictures are hit where they were painted, moved with their blocks.
        if (!image || !image->ContainsPoint(x + hit.ContentShiftX, y, ix, iy)) continue;
        if (TImageFormControlObj* input = image->FormControl) {
            input->PendingX = ix, input->PendingY = iy;
            hit.FormControl = input;
            hit.Title = image->Title;
            return true;
        }
        if (const TMapItem* map = image->FindMap()) {
            std::optional<TUrlTarget> area;
            if (!map->AreaAtPoint(ix, iy, area, hit.Title)) return false;
            hit.Link = std::make_shared<TUrlTarget>(*area);
            return true;
        }
        hit.Link = LinkAt(section, at);
        hit.Title = image->Title;
        if (!hit.Link) return false;
        // A server-side map is told the point on its picture.
        if (image->IsMap) {
            hit.Link = std::make_shared<TUrlTarget>(*hit.Link);
            hit.Link->Url += L"?" + std::to_wstring(ix) + L"," + std::to_wstring(iy);
        }
        return true;
    }
    return false;
}

bool IsWhiteButSpace(wchar_t ch) { return ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\f'; }

}  // namespace

TSection::~TSection() = default;

TSectionText& TSection::Lines() {
    if (lines_) return *lines_;
    lines_ = std::make_unique<TSectionText>();
    TSectionText& t = *lines_;
    t.Reserve(Chars.size());
    t.Preformatted = dynamic_cast<const TPreFormated*>(this) != nullptr;
    t.TextAlign = AlignOf(*Style);
    t.ClearFloats = ClearOf(ClearAttr);
    t.LineHeight = Style->ReadLineHeight(FontOf(*Style)->TextHeight);
    bool percent = false;
    const int textIndent = Style->ReadTextIndent(percent);
    (percent ? t.FirstLineIndentPercent : t.FirstLineIndent) = percent ? std::min(textIndent, 90) : textIndent;
    size_t font = 0, link = 0, image = 0, control = 0, opportunity = 0;
    TProperties* style = nullptr;
    const TUrlTarget* target = nullptr;
    size_t run = 0;
    for (size_t i = 0, next = 1; i < Chars.size(); i = next) {
        next = i + 1;
        const size_t fontsBefore = font, linksBefore = link;
        for (; font < Fonts.size() && Fonts[font].Index <= static_cast<int>(i); ++font) style = Fonts[font].Style.get();
        for (; link < Links.size() && Links[link].Index <= static_cast<int>(i); ++link)
            target = Links[link].Target.get();
        if (style && (font != fontsBefore || link != linksBefore)) t.ChangeFont(FontOf(*style), RunLink(*style, target));
        const int index = static_cast<int>(i);
        const int pos = index < Positions.Count() ? Positions.At(index, run) : EndSource;
        wchar_t ch = Chars[i];
        if (ch == kImageMarker && image < Images.size()) {
            if (auto* picture = dynamic_cast<TImageObj*>(Images[image].get()))
                picture->SizeObject(0, 0, LinkedAt(*this, i));
            else if (auto* panel = dynamic_cast<TPanelObj*>(Images[image].get()))
                panel->SizeObject(0, 0);
            ThtInlineObject object = FloatingObject(*Images[image]);
            object.Box = dynamic_cast<const TFloatedBlockObj*>(Images[image].get()) != nullptr;
            object.Item = static_cast<int>(image++);
            t.AddObject(object, pos);
        } else if (ch == kFormControlMarker && control < Controls.size()) {
            ThtInlineObject object = ControlObject(*Controls[control]);
            object.Item = static_cast<int>(control++);
            t.AddObject(object, pos);
        } else if (index < Positions.Count()) {
            // The characters up to the next font or link change, object or
            // break opportunity go in one piece.
            size_t end = std::min(Chars.size(), static_cast<size_t>(Positions.Count()));
            if (font < Fonts.size()) end = std::min(end, static_cast<size_t>(Fonts[font].Index));
            if (link < Links.size()) end = std::min(end, static_cast<size_t>(Links[link].Index));
            if (opportunity < BreakOpportunities.size())
                end = std::min(end, static_cast<size_t>(BreakOpportunities[opportunity]) + 1);
            next = std::find_if(Chars.begin() + static_cast<long>(i) + 1, Chars.begin() + static_cast<long>(end),
                                [](wchar_t c) { return c == kImageMarker || c == kFormControlMarker; }) -
                   Chars.begin();
            const size_t at = t.Text.size();
            t.Append(std::wstring_view(Chars).substr(i, next - i), Positions, index);
            if (!t.Preformatted)
                std::replace_if(t.Text.begin() + static_cast<long>(at), t.Text.end(), IsWhiteButSpace, L' ');
        } else {
            if (!t.Preformatted && IsWhiteButSpace(ch)) ch = L' ';
            t.Append(std::wstring_view(&ch, 1), pos);
        }
        for (; opportunity < BreakOpportunities.size() && BreakOpportunities[opportunity] < static_cast<int>(next);
             ++opportunity)
            if (BreakOpportunities[opportunity] == static_cast<int>(next) - 1) t.MarkBreakOpportunity();
    }
    if (Chars.empty() && !Fonts.empty()) t.ChangeFont(FontOf(*Fonts.front().Style));
    t.FinishText(EndSource);
    return t;
}

int TSection::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                      int& caret) {
    TSectionText& t = Lines();
    SizeImages(*this, t, place.AvailWidth, place.AvailHeight);
    painter_.reset();
    for (ThtInlineObject& object : t.Objects)
        if (object.Control) SizeControlObject(object, place.AvailWidth);
    ArrangeX = place.X;
    FirstCaret = caret;
    TSectionBoxes boxes(*this, device, place, indent, caret);
    const int height = t.Arrange(device, place.X, place.Y, place.AvailWidth, indent, maxWidth, caret, &boxes);
    CharCount = static_cast<int>(t.Text.size());
    boxes.PlaceRest(t, place.Y + height);
    maxWidth = std::max(maxWidth, boxes.MaxWidth);
    AnchorY = ContentTop = PaintTop = place.Y;
    BoxHeight = PaintHeight = height;
    ContentBottom = PaintBottom = place.Y + height;
    for (const ThtInlineObject& object : t.Objects)
        PaintBottom = std::max(PaintBottom, object.Y + object.Height + object.VSpace);
    LayOutControls(device, t, place);
    int* target = Document ? Document->FirstLineYTarget : nullptr;
    for (const LineRec& line : t.Lines) {
        if (!target || *target != 0 || line.CharCount == 0) continue;
        *target = line.PaintY + line.TextHeight - line.Descent;
    }
    ReportLayoutProgress();
    return height;
}

// A control's y until a paint places it is the top of its line; one
// placed by its offsets is placed now. Lines and objects both run in text
// order: one pass over each.
void TSection::LayOutControls(IHtmlDevice& device, const TSectionText& t, const ThtPlace& place) {
    const RECT page{0, 0, Document ? Document->ArrangedWidth : place.AvailWidth, 0};
    auto line = t.Lines.begin();
    std::optional<TLineCursor> cursor;
    for (const ThtInlineObject& object : t.Objects) {
        if (!object.Control) continue;
        for (; line != t.Lines.end() && object.Index >= line->Start + line->CharCount; ++line) cursor.reset();
        if (line == t.Lines.end()) return;
        if (object.Index < line->Start) continue;
        TFormControlObj& control = *object.Control;
        control.PlacedY = line->PaintY;
        if (!control.PlacedByOffsets()) continue;
        if (!cursor) cursor.emplace(t, device, *line);
        control.LayOut(place.Container, page, {cursor->XAt(object.Index), line->PaintY});
    }
}

void TSection::ReportLayoutProgress() {
    ThtDocument* document = Document;
    if (!document || ProgressPass == document->ArrangeCount) return;
    ProgressPass = document->ArrangeCount;
    if (SectionNumber == 0 || SectionNumber % 50 != 0 || document->TextSectionCount <= 0 ||
        !document->ReportProgress)
        return;
    const int base = document->ProgressBase;
    document->ReportProgress(static_cast<int>(static_cast<long long>(100 - base) * SectionNumber /
                                              document->TextSectionCount + base));
}

void TSection::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    Lines().MeasureWidths(device, minWidth, maxWidth);
}

bool TSection::LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) {
    if (ImageLinkAtPoint(*this, x, y, hit)) return true;
    if (Links.empty() || !lines_) return false;
    int xr = 0, yr = 0, height = 0;
    bool inText = false;
    const int caret = lines_->PointToCaret(device, x, y, xr, yr, height, inText);
    if (caret < 0 || !inText) return false;
    const int source = lines_->CaretToSource(caret);
    const int index = Positions.LastAtOrBefore(source);
    std::shared_ptr<TUrlTarget> link;
    for (const TLinkChange& change : Links)
        if (change.Index <= index) link = change.Target;
    if (!link) return false;
    hit.Link = std::move(link);
    return true;
}

std::vector<ThtInlineBox> TSection::FindInlineBoxes() const {
    std::vector<ThtInlineBox> boxes;
    if (!Document || !lines_ || lines_->SourceIndex.Empty()) return boxes;
    const TSectionText& t = *lines_;
    const int first = t.SourceIndex.Runs().front().Source;
    for (const InlineRec& rec : Document->InlineList) {
        if (rec.EndBDoc >= 0 && rec.EndBDoc <= first) continue;
        const int start = t.SourceToCaret(rec.StartBDoc);
        if (start < 0) continue;
        const int end = rec.EndBDoc < 0 ? -1 : t.SourceToCaret(rec.EndBDoc);
        // An element without characters still shows its box around the one before it.
        boxes.push_back({end == start ? start - 1 : start, end, rec.MargArray});
    }
    return boxes;
}

int TSection::Paint(ThtPainter& painter, TIndentManager&, int x, int, int) {
    if (!lines_) return PaintTop + BoxHeight;
    if (!painter_) {
        painter_ = std::make_unique<TSectionPainter>();
        inlineBoxes_ = FindInlineBoxes();
    }
    TSectionObjects objects(*this, *lines_, painter, lines_->X - x + painter.ShiftX);
    ThtSectionPaintContext ctx;
    ctx.ScrollTop = painter.ScrollTop;
    if (Document) {
        ctx.SelStart = Document->SelStart, ctx.SelEnd = Document->SelEnd;
        ctx.FocusStart = Document->FocusStart, ctx.FocusEnd = Document->FocusEnd;
        ctx.ViewerFocused = Document->FocusStart >= 0;
        ctx.HoverLink = Document->HoverLink;
    }
    ctx.InlineBoxes = inlineBoxes_;
    ctx.Objects = &objects;
    TPrintPage* page = painter.Print;
    if (page) {
        ctx.Printing = true, ctx.NoOutput = page->NoOutput;
        ctx.PageBottom = page->PageBottom, ctx.PageShortened = page->PageShortened;
        ctx.FirstPageItem = page->FirstPageItem;
        ctx.PrintTableBackground = page->TableBackgrounds;
        ctx.PrintMonochromeBlack = page->MonochromeBlack;
    }
    painter_->Paint(*lines_, painter.Device, painter.Clip, x, ctx);
    if (page) page->PageBottom = ctx.PageBottom, page->FirstPageItem = ctx.FirstPageItem;
    return PaintTop + BoxHeight;
}

}  // namespace kf
