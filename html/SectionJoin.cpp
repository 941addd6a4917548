// A text section of the tree as lines: its characters, font changes,
// images and form controls become a TSectionText laid out against the
// cell's indent manager; links are found back through source positions.
#include <algorithm>

#include "engine/Text.h"
#include "html/HTMLSubs.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPrintPage.h"
#include "html/ImageObj.h"
#include "html/SectionText.h"

namespace kf {

namespace {

// A panel or embedded object is a box of its WIDTH and HEIGHT.
constexpr int kPlaceholderSize = 16;
constexpr int kControlWidth = 150, kControlHeight = 22, kCheckSize = 13;

const TMyFont* FontOf(TProperties& style) {
    if (!style.CachedFont) style.MakeFont();
    return style.CachedFont.get();
}

int IntAttribute(const TAttributeList& attributes, Symbol symbol, int fallback) {
    const TAttribute* a = attributes.Find(symbol);
    return a && a->IntValue >= 0 ? a->IntValue : fallback;
}

int ObjectAlign(const TAttributeList& attributes, const TProperties* style) {
    TAlignKind kind;
    if (style && style->ReadFloat(kind) && (kind == ALeft || kind == ARight)) return kind;
    const TAttribute* align = attributes.Find(Symbol::AlignSy);
    const std::wstring text = align ? LowerCase(align->Text) : L"";
    if (text == L"left") return kAlignLeft;
    if (text == L"right") return kAlignRight;
    if (text == L"top") return kAlignTop;
    if (text == L"middle" || text == L"absmiddle") return kAlignMiddle;
    return kAlignBottom;
}

// An image's box as its own sizing found it.
ThtInlineObject PictureObject(const TImageObj& image) {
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

ThtInlineObject ImageObject(const TFloatingObj& image) {
    if (auto* picture = dynamic_cast<const TImageObj*>(&image)) return PictureObject(*picture);
    ThtInlineObject object;
    object.Width = IntAttribute(image.Attributes, Symbol::WidthSy, kPlaceholderSize);
    object.Height = IntAttribute(image.Attributes, Symbol::HeightSy, kPlaceholderSize);
    object.Align = ObjectAlign(image.Attributes, image.Style.get());
    object.HSpace = std::min(IntAttribute(image.Attributes, Symbol::HspaceSy, object.Floating() ? 3 : 0), 40);
    object.VSpace = std::min(IntAttribute(image.Attributes, Symbol::VspaceSy, 0), 40);
    return object;
}

ThtInlineObject ControlObject(const TFormControlObj& control) {
    ThtInlineObject object;
    object.FormControl = true;
    const TAttribute* type = control.Attributes.Find(Symbol::TypeSy);
    const std::wstring kind = type ? LowerCase(type->Text) : L"";
    const bool check = control.Kind == Symbol::InputSy && (kind == L"checkbox" || kind == L"radio");
    object.Width = check ? kCheckSize : kControlWidth;
    object.Height = check ? kCheckSize : kControlHeight;
    object.Align = check ? kAlignBaseline : kAlignBottom;
    object.HSpace = check ? 3 : 0;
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

// Where an object is drawn: a float where the arrangement put it, an
// inline object at the pen by its alignment to the line's baseline.
RECT ObjectRect(const ThtInlineObject& object, const LineRec& line, int penX, int lineTop, int dx, int dy) {
    if (object.Floating()) {
        const int x = object.X + dx, y = object.Y + dy;
        return {x, y, x + object.Width, y + object.Height};
    }
    const int x = penX + object.HSpace, baseline = lineTop + line.TextHeight - line.Descent;
    int y = baseline - object.Height - (object.FormControl ? 0 : object.VSpace);
    if (object.Align == kAlignTop) y = lineTop - line.SpaceBefore + object.VSpace;
    if (object.Align == kAlignMiddle) y = lineTop + (line.TextHeight - object.Height) / 2;
    if (object.FormControl && object.Align == kAlignBottom) y = lineTop + line.TextHeight - object.Height;
    return {x, y, x + object.Width, y + object.Height};
}

// Until form controls and panels paint themselves: a sunken field for a
// control, a raised frame for a panel.
void PaintObjectBox(HDC dc, const ThtInlineObject& object, const RECT& rect) {
    DrawControlFrame(dc, rect, !object.FormControl, false, false, object.FormControl ? clWindow : clBtnFace);
}

TImageObj* ImageOf(const TSection& section, const ThtInlineObject& object) {
    if (object.FormControl || object.Item < 0 || object.Item >= static_cast<int>(section.Images.size())) return nullptr;
    return dynamic_cast<TImageObj*>(section.Images[object.Item].get());
}

// Images size themselves for the space of each arrangement (percentages,
// and pictures that arrived since).
void SizeImages(TSection& section, TSectionText& t, int availWidth, int availHeight) {
    for (ThtInlineObject& object : t.Objects) {
        TImageObj* image = ImageOf(section, object);
        if (!image) continue;
        image->SizeObject(availWidth, availHeight, false);
        const ThtInlineObject sized = PictureObject(*image);
        object.Width = sized.Width;
        object.Height = sized.Height;
    }
}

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
        if (!image || !image->ContainsPoint(x, y, ix, iy)) continue;
        if (const TMapItem* map = image->FindMap()) {
            std::optional<TUrlTarget> area;
            if (!map->AreaAtPoint(ix, iy, area, hit.Title)) return false;
            hit.Link = std::make_shared<TUrlTarget>(*area);
            return true;
        }
        hit.Link = LinkAt(section, at);
        hit.Title = image->Title;
        return hit.Link != nullptr;
    }
    return false;
}

bool IsWhite(wchar_t ch) { return ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\f'; }

}  // namespace

TSection::~TSection() = default;

TSectionText& TSection::Lines() {
    if (lines_) return *lines_;
    lines_ = std::make_unique<TSectionText>();
    TSectionText& t = *lines_;
    t.Preformatted = dynamic_cast<const TPreFormated*>(this) != nullptr;
    t.TextAlign = AlignOf(*Style);
    t.ClearFloats = ClearOf(ClearAttr);
    t.LineHeight = Style->ReadLineHeight(FontOf(*Style)->TextHeight);
    bool percent = false;
    const int textIndent = Style->ReadTextIndent(percent);
    (percent ? t.FirstLineIndentPercent : t.FirstLineIndent) = percent ? std::min(textIndent, 90) : textIndent;
    size_t font = 0, image = 0, control = 0, opportunity = 0;
    for (size_t i = 0; i < Chars.size(); ++i) {
        for (; font < Fonts.size() && Fonts[font].Index <= static_cast<int>(i); ++font)
            t.ChangeFont(FontOf(*Fonts[font].Style));
        const int pos = i < Positions.size() ? Positions[i] : EndSource;
        wchar_t ch = Chars[i];
        if (ch == kImageMarker && image < Images.size()) {
            if (auto* picture = dynamic_cast<TImageObj*>(Images[image].get()))
                picture->SizeObject(0, 0, LinkedAt(*this, i));
            ThtInlineObject object = ImageObject(*Images[image]);
            object.Item = static_cast<int>(image++);
            t.AddObject(object, pos);
        } else if (ch == kFormControlMarker && control < Controls.size()) {
            ThtInlineObject object = ControlObject(*Controls[control]);
            object.Item = static_cast<int>(control++);
            t.AddObject(object, pos);
        } else {
            if (!t.Preformatted && IsWhite(ch)) ch = L' ';
            t.Append(std::wstring_view(&ch, 1), pos);
        }
        for (; opportunity < BreakOpportunities.size() && BreakOpportunities[opportunity] <= static_cast<int>(i);
             ++opportunity)
            if (BreakOpportunities[opportunity] == static_cast<int>(i)) t.MarkBreakOpportunity();
    }
    if (Chars.empty() && !Fonts.empty()) t.ChangeFont(FontOf(*Fonts.front().Style));
    t.FinishText(EndSource);
    return t;
}

int TSection::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                      int& caret) {
    TSectionText& t = Lines();
    SizeImages(*this, t, place.AvailWidth, place.AvailHeight);
    ArrangeX = place.X;
    FirstCaret = caret;
    const int height = t.Arrange(device, place.X, place.Y, place.AvailWidth, indent, maxWidth, caret);
    CharCount = caret - FirstCaret;
    AnchorY = ContentTop = PaintTop = place.Y;
    BoxHeight = PaintHeight = height;
    ContentBottom = PaintBottom = place.Y + height;
    for (const ThtInlineObject& object : t.Objects)
        PaintBottom = std::max(PaintBottom, object.Y + object.Height + object.VSpace);
    int* target = Document ? Document->FirstLineYTarget : nullptr;
    for (const LineRec& line : t.Lines) {
        if (!target || *target != 0 || line.CharCount == 0) continue;
        *target = line.PaintY + line.TextHeight - line.Descent;
    }
    return height;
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
    auto at = std::upper_bound(Positions.begin(), Positions.end(), source);
    const int index = static_cast<int>(at - Positions.begin()) - 1;
    std::shared_ptr<TUrlTarget> link;
    for (const TLinkChange& change : Links)
        if (change.Index <= index) link = change.Target;
    if (!link) return false;
    hit.Link = std::move(link);
    return true;
}

// Lines run by run in their fonts' colours, objects as frames. Text lies
// on the line's baseline; a run of a smaller font sits on it too.
int TSection::Paint(ThtPainter& painter, TIndentManager&, int x, int, int) {
    if (!lines_) return PaintTop + BoxHeight;
    const TSectionText& t = *lines_;
    const int dx = x - ArrangeX, dy = -painter.ScrollTop;
    if (painter.Dc) SetBkMode(painter.Dc, TRANSPARENT);
    for (const LineRec& line : t.Lines) {
        const int top = line.PaintY + dy;
        if (TPrintPage* page = painter.Print) {
            if (!PrintedLineShows(page->PageBottom, page->PageShortened, painter.Clip, painter.ScrollTop, line.PaintY,
                                  line.FullHeight, false))
                continue;
            page->FirstPageItem = false;
        } else {
            if (top > painter.Clip.bottom) break;
            if (top + line.Height() < painter.Clip.top) continue;
        }
        const int baseline = top + line.TextHeight - line.Descent;
        int cx = line.PaintX + dx;
        const int end = line.Start + line.CharCount;
        for (int i = line.Start; i < end;) {
            const TMyFont* font = nullptr;
            int runEnd = end;
            for (const ThtFontRun& run : t.Fonts) {
                if (run.Start <= i) font = run.Font;
                else if (run.Start < runEnd) runEnd = run.Start;
            }
            int j = i;
            while (j < runEnd && t.Text[j] != kImageMarker && t.Text[j] != kFormControlMarker) ++j;
            if (j > i && font) {
                std::wstring text = t.Text.substr(i, j - i);
                std::replace(text.begin(), text.end(), kLineBreakMarker, L' ');
                if (j == end && line.EndsWithHyphen) text += L'-';
                painter.Device.SelectFont(*font);
                const ThtFontMetrics m = painter.Device.Metrics();
                if (painter.Dc) SetTextColor(painter.Dc, ThemedColor(font->Color()));
                painter.Device.TextOut(cx, baseline - (m.Height - m.Descent), text);
                cx += t.MeasureRun(painter.Device, i, j - i, false);
            }
            if (j < runEnd) {
                for (const ThtInlineObject& object : t.Objects) {
                    if (object.Index != j) continue;
                    const RECT rect = ObjectRect(object, line, cx, top, dx, dy);
                    if (TImageObj* image = ImageOf(*this, object); image && painter.Dc)
                        image->Draw(painter.Dc, rect.left, rect.top, painter.ScrollTop, font ? font->Color() : clBlack);
                    else if (painter.Dc)
                        PaintObjectBox(painter.Dc, object, rect);
                    if (!object.Floating()) cx += object.OuterWidth();
                }
                ++j;
            }
            i = j;
        }
    }
    return PaintTop + BoxHeight;
}

}  // namespace kf
