#pragma once
// The document tree the parser builds: the document and the cells (lists of
// sections) that every container holds, blocks, list items, fieldsets,
// rules, page breaks, tables with rows and cells, and text sections with
// their characters, font changes, links, images and form controls. Each
// node keeps the source position it came from, its tag's attributes and the
// style values of the element it was made under.
// Every section lays itself out against the device and the indent manager
// of its container (Arrange) and paints itself at a place (Paint); y values
// are document coordinates, painting subtracts the scroll position.
#include <windows.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "html/BackgroundImage.h"
#include "html/BoxValues.h"
#include "html/DocumentBasics.h"
#include "html/DocumentImages.h"
#include "html/FormControls.h"
#include "html/IndentManager.h"
#include "html/MapItem.h"
#include "html/SectionPaint.h"
#include "html/SourceRuns.h"
#include "html/StyleList.h"
#include "html/TablePrintParts.h"
#include "html/TableWidths.h"

namespace kf {

class ThtDocument;
class TBlock;
class TSection;
class TSectionText;
class IHtmlDevice;
class IHtmlPaintDevice;
class TPanelObj;
struct TPanelHooks;

// Where a container lays a section out: its x and y, the origin of
// positioned boxes (XRef, YRef) and the space it has.
struct ThtPlace {
    int X = 0, Y = 0;
    int XRef = 0, YRef = 0;
    int AvailWidth = 0, AvailHeight = 0;
    int BlockHeight = 0;
    // For a float placed beside a line of text: the room the line's text
    // before it takes.
    int LineUsed = 0;
    // What out-of-line form controls count their offsets from, in document
    // points: the padding box of the positioned block around them (its
    // bottom unused); null for the page.
    const RECT* Container = nullptr;
};

// What a section paints on: the device for text, the context for the
// rest (none in layout tests), the clip rectangle in window coordinates
// and the document y shown at the window's top.
struct ThtPainter {
    IHtmlPaintDevice& Device;
    HDC Dc = nullptr;
    RECT Clip{};
    int ScrollTop = 0;
    // The page while the document is printed; null on screen.
    TPrintPage* Print = nullptr;
    // How far the relatively positioned blocks being painted move their
    // content sideways from where it was laid out.
    int ShiftX = 0;
    // What out-of-line form controls count their offsets from, in window
    // points: the padding box of the positioned block being painted
    // (Container), and the page as it shows at its start.
    RECT Page{}, Container{};
};

// The link, and the title, under a point; or the image input there, with
// the point within its image written to it as the click position.
struct ThtLinkHit {
    std::shared_ptr<TUrlTarget> Link;
    std::wstring Title;
    TImageFormControlObj* FormControl = nullptr;
    // How far the relatively positioned blocks around the point painted
    // their content from where it was laid out: the point asked of their
    // text is moved back by it, the painted pictures are not.
    int ContentShiftX = 0;
};

class TSectionBase : public TIDObject {
public:
    static constexpr int kNotArranged = 999999999;

    TSectionBase(ThtDocument* document, TPropsPtr style) : Document(document), Style(std::move(style)) {}
    // The node's name in a tree dump ("block", "section" ...).
    virtual std::wstring KindName() const = 0;
    bool DisplayNone() const;

    // Lays the section out; returns the height it takes in the flow.
    virtual int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                        int& caret);
    // Paints at X (the container's x as at Arrange); returns the bottom.
    virtual int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef);
    virtual void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth);
    // The link or title at a document point; false when none.
    virtual bool LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit);
    // Adds the sections that anchors and scroll marks find by y.
    virtual void RegisterPositions(std::vector<TSectionBase*>& list) { list.push_back(this); }

    ThtDocument* Document;
    TPropsPtr Style;
    int SourcePos = -1;
    // From the last Arrange; Paint's X less ArrangeX is how far the
    // section is painted from where it was laid out.
    int ArrangeX = 0;
    int FirstCaret = 0, CharCount = 0, ZIndex = 0;
    int PaintTop = 0, ContentTop = 0, AnchorY = kNotArranged, ContentBottom = 0, PaintBottom = 0;
    int BoxHeight = 0, PaintHeight = 0;
};

using TSectionPtr = std::unique_ptr<TSectionBase>;

// True when the section's painted extent meets the painter's clip.
bool MeetsClip(const ThtPainter& painter, const TSectionBase& section);
// True when a point at document Y may lie on the section: within its
// extent, or anywhere for a positioned block, which is painted away from
// its place in the flow.
bool MayHit(const TSectionBase& section, int y);

// The background picture of a box: its style's background-image, else the
// first BACKGROUND of Attributes, placed as the style says; null when none.
std::unique_ptr<TBackgroundImage> LoadBoxBackground(ThtDocument* document, const TProperties& style,
                                                    std::initializer_list<const TAttributeList*> attributes,
                                                    TBackgroundPlacement& placement);
// Image's tiles over Box within Clip, unless a page prints without
// backgrounds; nothing without an image.
void PaintBoxPicture(ThtPainter& painter, const TBackgroundImage* image, const TBackgroundPlacement& placement,
                     const RECT& box, const RECT& clip);

class TCellBasic;
// Box values of the blocks and the grids of the tables in Cell, in
// document order; the document does it before its first layout.
void PrepareCellLayout(const TCellBasic& cell);

// The sections of a container in order; it owns them.
class TCellBasic {
public:
    TCellBasic(ThtDocument* document, TBlock* ownerBlock) : Document(document), OwnerBlock(ownerBlock) {}
    virtual ~TCellBasic() = default;
    TCellBasic(const TCellBasic&) = delete;
    TCellBasic& operator=(const TCellBasic&) = delete;

    // Appends Section at SourcePos; a text section is finished there first
    // and an empty one without a clear setting or keep mark is dropped.
    // Null is ignored.
    void AddSection(TSectionPtr section, int sourcePos);
    // The last block (not a list item's content) gives up an automatic
    // bottom margin: true when it had one.
    bool DropLastBottomMargin();
    // Takes Section out; null when it is not here.
    TSectionPtr Remove(const TSectionBase* section);
    const std::vector<TSectionPtr>& Sections() const { return sections_; }

    // The sections one below the other from Place.Y with Indent; returns
    // the sum of their heights.
    int ArrangeBlockCell(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                         int& caret);
    // A cell that keeps its floats: its own indent manager for the space
    // from X to X + Width; as tall as its floats at least.
    // Container: what out-of-line form controls inside count their offsets
    // from (ThtPlace); null for the page.
    int ArrangeCell(IHtmlDevice& device, int x, int y, int width, int availHeight, int& maxWidth, int& caret,
                    const RECT* container = nullptr);
    // Paints the sections at X; returns the last bottom (Y when empty).
    int PaintCell(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef);
    // Paints a cell laid out by ArrangeCell with its own manager; X is its
    // x at ArrangeCell moved as far as the cell is.
    int PaintOwnCell(ThtPainter& painter, int x);
    // The widest of the minimum and of the maximum widths.
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth);
    bool LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit);
    // The manager of ArrangeCell; null before it.
    TIndentManager* OwnIndent() const { return ownIndent_.get(); }

    ThtDocument* Document;
    TBlock* OwnerBlock;
    int FirstCaret = 0, CharCount = 0;
    int StartY = 0, ContentTop = 0, ContentBottom = 0, PaintBottom = 0;
    int TextWidth = 0, ContentHeight = 0;

private:
    std::vector<TSectionPtr>::iterator FloatsOfText(const TSectionBase* section);

    std::vector<TSectionPtr> sections_;
    std::unique_ptr<TIndentManager> ownIndent_;
};

// The space a floating object keeps free beside the text when its page
// gives none, and the most an HSPACE or VSPACE gives it.
inline constexpr int kFloatSpace = 3, kMaxFloatSpace = 40;

// An inline object at a character of a text section (image, panel): its
// box in the flow (border included), the space kept free around it, and
// where its picture was last painted, in the document.
struct TFloatingObj : TIDObject {
    TFloatingObj(Symbol kind, TAttributeList attributes, TPropsPtr style, int sourcePos)
        : Kind(kind), Attributes(std::move(attributes)), Style(std::move(style)), SourcePos(sourcePos) {}
    Symbol Kind;  // ImgSy, PanelSy or ObjectSy
    TAttributeList Attributes;
    TPropsPtr Style;
    int SourcePos = -1;
    int ImageWidth = 0, ImageHeight = 0;
    int FloatAlign = kAlignNone;  // kAlignLeft or kAlignRight: the object floats
    int VertAlign = kAlignBottom;
    int HSpaceL = 0, HSpaceR = 0, VSpaceT = 0, VSpaceB = 0;
    int SpecWidth = -1, SpecHeight = -1;  // -1: not given
    bool PercentWidth = false, PercentHeight = false;
    std::wstring Title, Alt;
    bool SizeKnown = false;
    bool NoBorder = false;
    int BorderWidth = 0;
    int DrawXX = 0, DrawYY = 0;

    // ALT without its trailing line breaks.
    void SetAlt(const std::wstring& text);
    // The element's style over what its attributes gave: vertical-align,
    // float, margins as the space around the box, width and height.
    void ApplyStyle(const TProperties& style);
};

// A floated inline element's block at its place in the text: the text's
// line arranger lays the block out when it reaches it, beside the line it
// stands in. The block itself is in the cell, after the section.
struct TFloatedBlockObj : TFloatingObj {
    TFloatedBlockObj(Symbol kind, TBlock& block, int floatAlign, int sourcePos);
    TBlock& Block;
};

// Where a font or link state changes in a section's characters.
struct TFontChange {
    int Index;
    TPropsPtr Style;
};

// The link is shared by every section it spans; null: no link from here on.
struct TLinkChange {
    int Index;
    std::shared_ptr<TUrlTarget> Target;
};

class TSection : public TSectionBase {
public:
    TSection(ThtDocument* document, TPropsPtr style, std::shared_ptr<TUrlTarget> link);
    ~TSection() override;
    std::wstring KindName() const override { return L"section"; }
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    bool LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) override;
    // The characters in lines, made from the section on first use.
    TSectionText& Lines();

    // Chars[i] came from Positions[i].
    void AppendChars(std::wstring_view chars, std::span<const int> positions);
    void AppendChar(wchar_t ch, int sourcePos);
    void ChangeFont(TPropsPtr style);
    void SetLinkState(std::shared_ptr<TUrlTarget> target);
    // A line may break after the last character.
    void MarkBreakOpportunity();
    void AddImage(Symbol kind, const TAttributeList& attributes, TPropsPtr style, int sourcePos);
    // An OBJECT's panel, made before the application took it.
    void AddPanel(std::unique_ptr<TPanelObj> panel);
    // Block floats to the side FloatAlign here in the text (see TFloatedBlockObj).
    void AddFloatedBlock(Symbol kind, TBlock& block, int floatAlign);
    // The controls Kind makes join Form; those the text shows get a marker.
    TFormControlObj& AddFormControl(Symbol kind, const TAttributeList& attributes, TPropsPtr style, int sourcePos,
                                    ThtmlForm& form);
    void Finish(int endSource);

    std::wstring Chars;
    TSourceRuns Positions;
    std::vector<TFontChange> Fonts;
    std::vector<TLinkChange> Links;
    std::vector<int> BreakOpportunities;
    std::vector<std::unique_ptr<TFloatingObj>> Images;
    std::vector<TFormControlObj*> Controls;  // owned by their forms
    std::wstring ClearAttr;  // a BR's CLEAR value
    bool KeepEmpty = false;
    bool Finished = false;
    int EndSource = -1;
    // 1-based among the document's sections with text; 0 for none.
    int SectionNumber = 0;
    // The layout pass that last reported progress from here.
    int ProgressPass = -1;

private:
    // The inline boxes that meet the section, as caret ranges.
    std::vector<ThtInlineBox> FindInlineBoxes() const;
    void LayOutControls(IHtmlDevice& device, const TSectionText& text, const ThtPlace& place);
    void ReportLayoutProgress();

    std::unique_ptr<TSectionText> lines_;
    // Made at the first paint after an arrangement.
    std::unique_ptr<TSectionPainter> painter_;
    std::vector<ThtInlineBox> inlineBoxes_;
};

// One source line of preformatted text.
class TPreFormated : public TSection {
public:
    TPreFormated(ThtDocument* document, TPropsPtr style, std::shared_ptr<TUrlTarget> link, bool indent)
        : TSection(document, std::move(style), std::move(link)), Indent(indent) {}
    std::wstring KindName() const override { return L"pre"; }
    bool Indent;
};

class TPage : public TSectionBase {
public:
    using TSectionBase::TSectionBase;
    std::wstring KindName() const override { return L"page"; }
    int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
};

class THorzLine : public TSectionBase {
public:
    THorzLine(ThtDocument* document, TPropsPtr style, TAttributeList attributes)
        : TSectionBase(document, std::move(style)), Attributes(std::move(attributes)) {}
    std::wstring KindName() const override { return L"rule"; }
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    TAttributeList Attributes;
    int RuleX = 0, RuleWidth = 0;  // from the last Arrange
};

enum TPositioning { posStatic, posRelative, posAbsolute, posFixed };

class TBlock : public TSectionBase {
public:
    TBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell, TPropsPtr style);
    ~TBlock() override;
    std::wstring KindName() const override { return L"block"; }

    // Box values from the style and the collapsing of the top margin with
    // the block before; once, in document order, before the first Arrange.
    virtual void PrepareLayout();
    // The section before this one in its cell that takes place in the flow;
    // set just before PrepareLayout.
    const TSectionBase* FlowPrevious = nullptr;
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    bool LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) override;
    void RegisterPositions(std::vector<TSectionBase*>& list) override;

    virtual int DefaultBorderWidth() const { return 1; }
    virtual void MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth);
    virtual void ConvertMargins(int baseWidth, int baseHeight, int& autoCount);
    // The content width for the space available.
    virtual int FindWidth(IHtmlDevice& device, int availWidth, int availHeight, int autoCount);
    // Tables keep clear of floats: they take the room beside them, or go below.
    virtual bool AvoidsFloats() const { return false; }
    void FitBesideFloats(IHtmlDevice& device, TIndentManager& indent, const ThtPlace& place, int& availWidth);
    // The block where Paint places it, once it shows on the page.
    virtual void PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef);
    // The box and its content at a resolved place.
    void DrawBlock(ThtPainter& painter, TIndentManager& indent, int x, int y, int xRef, int yRef);
    virtual void PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner);
    bool Floated() const { return FloatKind != 0; }
    bool OutOfFlow() const { return Positioning == posAbsolute || Positioning == posFixed; }
    int LeftSide() const;
    int RightSide() const;

    TAttributeList Attributes;
    TCellBasic* OwnerCell;
    std::unique_ptr<TCellBasic> BlockCell;
    // The bottom margin the parser fixed (0 before a table, 14 when it took
    // over an inner automatic margin); UnsetMargin leaves it to the style.
    static constexpr int UnsetMargin = -12345678;
    int MarginBottom = UnsetMargin;
    // The bottom margin is the automatic paragraph margin (the style layer
    // sets it for paragraph-like elements).
    bool BottomAutoMargin = false;

    // Layout values.
    TVMarginArray MargArrayV{};
    TMarginArray MargArray{};
    std::wstring TagClass;  // tag.class#id
    std::wstring Title;
    int EmSize = 0, ExSize = 0;
    bool HasBorderStyle = false;
    int FloatKind = 0;  // kAlignLeft or kAlignRight
    // A float that its text section lays out beside its line: the cell
    // passes it over.
    bool InText = false;
    int FloatTop = 0;  // where a float's margin box begins, from the last Arrange
    int ClearKind = 0;  // 1 left, 2 right, 3 both
    int Positioning = posStatic;
    bool Hidden = false;
    bool HideOverflow = false;
    int Justify = 1;  // 1 left, 2 centre, 3 right
    int NewWidth = 0, ClearAddon = 0, Indent = 0, TopP = 0, LeftP = 0, InnerBottom = 0;
    int FloatShift = 0;  // how far floats on the left moved a block that avoids them
    RECT BorderRect{};  // as last painted, window coordinates
    RECT PaddingBox{};  // of a positioned block as last laid out, document points
    std::vector<TSectionBase*> PaintOrder;
    // The background picture, null when none.
    std::unique_ptr<TBackgroundImage> BgImage;
    TBackgroundPlacement BgPlacement;

protected:
    // False when a printed page ends above the block: it waits for the next.
    bool ShowsOnPage(ThtPainter& painter);
    void LoadBackground();
    void CollapseTopMargin(bool topAuto);
    void BuildPaintOrder();
    // The content, clipped when the block hides its overflow.
    void PaintContent(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef, const RECT& inner);
    void PaintBackground(ThtPainter& painter, const RECT& inner);

    std::unique_ptr<TIndentManager> ownIndent_;
    bool prepared_ = false;
};

class TBodyBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"body"; }
    void PrepareLayout() override;
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    void PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
};

class TBlockLI : public TBlock {
public:
    TBlockLI(ThtDocument* document, TAttributeList attributes, int level, int itemNumber, wchar_t typeLetter,
             bool plain, Symbol listSymbol, TCellBasic* ownerCell, TPropsPtr style)
        : TBlock(document, std::move(attributes), ownerCell, std::move(style)), ListLevel(level),
          ItemNumber(itemNumber), TypeLetter(typeLetter), Plain(plain), ListSymbol(listSymbol) {}
    std::wstring KindName() const override { return L"item"; }
    void PrepareLayout() override;
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    void PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    // The marker text ("3.", "c.", "iv."); empty for a drawn or no marker.
    std::wstring MarkerText() const;
    int ListLevel;
    int ItemNumber;
    wchar_t TypeLetter;
    bool Plain;
    Symbol ListSymbol;
    int ListType = 4;  // 1 ordered, 2 unordered, 3 definitions, 4 outside a list
    int ListStyleType = lbBlank;
    int FirstLineY = 0;  // baseline of the first line; 0 when there is none
    std::unique_ptr<TBackgroundImage> ListImage;  // list-style-image; null when none
};

class TFieldsetBlock : public TBlock {
public:
    TFieldsetBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell, TPropsPtr style);
    std::wstring KindName() const override { return L"fieldset"; }
    void PrepareLayout() override;
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    void PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    void MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    void ConvertMargins(int baseWidth, int baseHeight, int& autoCount) override;
    void PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner) override;
    std::unique_ptr<TCellBasic> LegendCell;

private:
    int marginTop_ = 0;  // as collapsed with the block before, the legend's top
    int legendTextX_ = 0;  // where the legend's text starts in its cell, as aligned
};

class THRBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"hrblock"; }
    int FindWidth(IHtmlDevice& device, int availWidth, int availHeight, int autoCount) override;
    std::wstring Align;
};

// The most columns or rows one COL, COLGROUP or cell spans: a hostile span
// must not make the table allocate without bound.
inline constexpr int kMaxSpan = 1000;

// The attribute Symbol (WIDTH or HEIGHT) of a table's part, replaced by
// the CSS size in pixels or in percent of the container's size.
TWidthSpec StyleSizeSpec(const TProperties& style, TPropIndex css, const TAttributeList& attributes, Symbol symbol);

struct TColSpec {
    TWidthSpec Width;
    std::wstring Align;
    int VAlign = 0;
    bool operator==(const TColSpec&) const = default;
};

class TCellObj {
public:
    TCellObj(ThtDocument* document, TPropsPtr style, TAttributeList attributes, int vAlign);
    TAttributeList Attributes;
    TPropsPtr Style;
    int VAlign;
    int ColSpan = 1;
    int RowSpan = 1;
    int SpecWd = 0;  // an absolute WIDTH in pixels, 0 when none
    TWidthSpec SpecHt;  // HEIGHT, or its row's where that wins
    std::unique_ptr<TCellBasic> Cell;
    // Layout: grid place, size given by the table (one cell spacing
    // included), content height and its offset for the vertical alignment.
    int Column = 0, Row = 0;
    int Wd = 0, Ht = 0, ContentHt = 0, VSize = 0;
    int ContentX = 0;  // where the content was laid out
    TColor Background = clNone;
    std::unique_ptr<TBackgroundImage> BgImage;
    TBackgroundPlacement BgPlacement;
    // HREF and TARGET make the whole cell a link, under the links of its
    // content; TITLE is its tip where the content names none.
    std::shared_ptr<TUrlTarget> Link;
    std::wstring Title;
    bool ShowEmptyCells = true;  // an empty cell is framed unless empty-cells is hide
    // Paddings, border widths, colours and styles.
    TMarginArray Box{};
    int HzSpace() const;
    int VrSpace() const;
};

// One table row; RowGroup 0 head, 1 body, 2 foot.
class TCellList {
public:
    TCellList(TAttributeList attributes, TPropsPtr style) : Attributes(std::move(attributes)), Style(std::move(style)) {}
    TAttributeList Attributes;
    TPropsPtr Style;
    int RowGroup = 1;
    std::vector<std::unique_ptr<TCellObj>> Cells;
    // Page breaks before, after or not inside the row, its own wishes and its cells'.
    bool BreakBefore = false, BreakAfter = false, KeepIntact = false;
};

class THtmlTable : public TSectionBase {
public:
    THtmlTable(ThtDocument* document, TPropsPtr style, TAttributeList attributes)
        : TSectionBase(document, std::move(style)), Attributes(std::move(attributes)) {}
    std::wstring KindName() const override { return L"table"; }
    void AddColSpec(int span, TColSpec spec);
    // The grid, spacing, padding and borders; once, before the first layout.
    void Initialize();
    // Lays the table out at exactly Place.AvailWidth (its block chose it).
    int Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                int& caret) override;
    int Paint(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) override;
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    bool LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) override;
    void RegisterPositions(std::vector<TSectionBase*>& list) override;
    // Each laid-out cell in row order.
    template <class F> void ForEachCell(F&& f) const {
        for (const auto& row : Rows)
            for (const auto& cell : row->Cells) f(*cell);
    }

    TAttributeList Attributes;
    std::vector<std::unique_ptr<TCellList>> Rows;
    std::vector<TColSpec> ColSpecs;
    int CellSpacing = 2, CellPadding = 1, BorderWidth = 0;
    // The frame the table draws around its cells: BORDER's width, or 0
    // where the table's CSS border style has its block draw the frame.
    int FrameWidth = 0;
    TColor BorderColor = clNone;  // BORDERCOLOR: solid borders in it
    // The 3-D frame's colours: lit on the top and left, shaded on the right and bottom.
    TColor BorderColorLight = kButtonHighlight, BorderColorDark = kButtonShadow;
    static constexpr TColor kButtonHighlight = SystemColor(COLOR_BTNHIGHLIGHT), kButtonShadow = SystemColor(COLOR_BTNSHADOW);
    // BORDER clamped to 0..100, 1 without a value; none when absent or
    // when the table's CSS gives border widths, which replace it.
    std::optional<int> BorderAttribute() const;
    // Colour of the 3-D frame as painted: the system's button colours
    // resolved, the highlight silver where it would vanish (on paper, on a
    // white page), black on a black-and-white printer that asks for it.
    TColor FrameShade(const ThtPainter& painter, TColor color) const;
    int NumCols = 0;
    std::vector<int> ColWidths, RowHeights;
    int TableWidth = 0, TableX = 0;
    int SpecifiedWidth = 0;  // the width the table's block asks for; 0 for none
    int ColumnPercents = 0;  // the columns' percentages added, in tenths, as last measured
    // The head and foot repeated on printed pages, and which part is next.
    TPrintedTable PrintParts;
    // Measures the head, foot and first body row of the last arrangement
    // into PrintParts; false when there is no head or foot besides a body.
    bool MeasurePrintParts();

private:
    TTableColumns Columns(IHtmlDevice& device) const;
    void InitializeCell(TCellObj& cell, const TCellList& row);
    std::vector<int> RowHeightsFor(IHtmlDevice& device, int availHeight);
    void PlaceCells(IHtmlDevice& device, const ThtPlace& place, int& caret);
    void PaintCellBox(ThtPainter& painter, const TCellObj& cell, int dx);
    void PaintFrame(ThtPainter& painter, int dx);
    bool RowWaitsForNextPage(TPrintPage& page, const TCellList& row, int y, int height, int spanHeight) const;
    // The cell's box, as laid out, holds the document point.
    bool CellContains(const TCellObj& cell, int x, int y) const;
    // Rows [First, Last); in print, rows that do not fit wait for the next page.
    void PaintRows(ThtPainter& painter, int first, int last, int dx);
    void PaintPrinted(ThtPainter& painter, int dx);
    std::vector<int> rowTops_;
    bool initialized_ = false;
    // The arrangement count and the space of the last sizing and measuring.
    using TSizeKey = std::array<int, 3>;
    TSizeKey sizedFor_{-1, -1, -1};
    int measuredFor_ = -1;
    std::pair<int, int> measured_;
};

class TTableBlock : public TBlock {
public:
    TTableBlock(ThtDocument* document, int tableLevel, TAttributeList attributes, THtmlTable* table,
                TCellBasic* ownerCell, TPropsPtr style)
        : TBlock(document, std::move(attributes), ownerCell, std::move(style)), TableLevel(tableLevel), Table(table) {}
    std::wstring KindName() const override { return L"tableblock"; }
    // In a caption block the table has neither margins nor a float nor a
    // position of its own: the caption block carries them.
    void PrepareLayout() override;
    void ConvertMargins(int baseWidth, int baseHeight, int& autoCount) override;
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    int FindWidth(IHtmlDevice& device, int availWidth, int availHeight, int autoCount) override;
    // The table's border box in a caption block of AvailWidth whose margins
    // take Outer: the width it asks for, else what its columns want as far
    // as the room allows; at least its minimum. Its layout keeps that width,
    // and a height in percent is of AvailHeight.
    int WidthInCaption(IHtmlDevice& device, int availWidth, int availHeight, int outer);
    // The width the table asks for, its CSS width else WIDTH, either the
    // border box's; none for a width of 0 or a WIDTH above 100%.
    TWidthSpec AskedSpec() const;
    bool AvoidsFloats() const override { return true; }
    // A CSS border style without a width takes BORDER's width, else 3 pixels.
    int DefaultBorderWidth() const override;
    // The border colours CSS leaves unset are the table's: its BORDERCOLOR,
    // else the 3-D frame's light and dark for inset and outset sides.
    void PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner) override;
    int TableLevel;
    THtmlTable* Table;  // held in BlockCell
    int TableJustify = 0;  // 0 none, 2 centre, 3 right
    bool InCaptionBlock = false;

private:
    // The content width for Room, asked for or found from the columns.
    int ContentWidth(IHtmlDevice& device, int room, std::optional<int> asked);
    int widthInCaption_ = 0, heightInCaption_ = 0;
};

// A table with its caption: the block stands where the table would, with
// the table's margins, float and position; the table's borders, paddings,
// background and width stay the table's own.
class TTableAndCaptionBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"tablecaption"; }
    // Takes the table's justification and float over; the table is centred in it.
    void SetCaption(TBlock& caption, TTableBlock& table);
    void PrepareLayout() override;
    void ConvertMargins(int baseWidth, int baseHeight, int& autoCount) override;
    // The table's widths; the caption's minimum widens both, its maximum
    // does not: a long caption wraps at the table's width.
    void MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth) override;
    int FindWidth(IHtmlDevice& device, int availWidth, int availHeight, int autoCount) override;
    bool AvoidsFloats() const override { return true; }
    bool CaptionOnTop = true;
    int CaptionJustify = 0;  // the table's own justification, which the block takes over
    TBlock* CaptionBlock = nullptr;  // both held in BlockCell
    TTableBlock* TableBlock = nullptr;
};

// A source position that an ID or a NAME points at.
class TChPosObj : public TIDObject {
public:
    explicit TChPosObj(int position) : Position(position) {}
    int Position;
};

// A span with borders, padding or a background: the source positions of
// its start and end, the serial number of the values that opened it, and
// its converted box.
struct InlineRec {
    int ID = 0;
    int StartBDoc = -1;
    int EndBDoc = -1;  // -1 while open
    TMarginArray MargArray{};
};

// The document's style rules; a rule for a hover state makes the document
// track the mouse over links.
class THtmlStyleList : public TStyleList {
public:
    explicit THtmlStyleList(ThtDocument& document) : document_(document) {}

protected:
    void SetHoverRulesFound(bool value) override;

private:
    ThtDocument& document_;
};

// The root container and the owner of the per-document lists.
class ThtDocument : public TCellBasic {
public:
    ThtDocument() : TCellBasic(this, nullptr), Styles(*this) {}
    // Lays the whole document out at Width; returns its height. ScrollWidth
    // receives the widest content.
    int ArrangeDocument(IHtmlDevice& device, int width, int availHeight, int& scrollWidth);
    // Paints what meets the painter's clip; X is minus the horizontal scroll.
    void PaintDocument(ThtPainter& painter, int x);
    // The last section of the position list whose anchor y is at or above
    // Y, its anchor y and index; null when none.
    TSectionBase* FindSectionAtPosition(int y, int& topPos, int& index) const;
    void AddChPosObject(std::wstring_view name, int position);
    void SetNoBreak(bool value) { NoBreak = value; }
    // Empties the style list and makes the built-in sheet from StyleSettings
    // in the document's layout mode; a parse starts with it.
    void LoadStyleDefaults();
    // An inline box opens (Start) or closes at SourcePos: a close finds the
    // latest box the same element opened.
    void RegisterInline(int sourcePos, const TProperties& props, bool start);
    // The page's background picture over Clip: fixed to View (canvas
    // coordinates), or scrolled by Scroll over a page as large as the
    // document and the view.
    void PaintPageBackground(IHtmlPaintDevice& device, const RECT& clip, const RECT& view, POINT scroll,
                             SIZE document) const;

    bool UseQuirks = false;
    bool NoBreak = false;
    bool LinksActive = false;
    // Over 400 links: links are not tab stops.
    bool NoLinkTabStops = false;
    TIDObjectList IDNameList;
    std::vector<std::unique_ptr<ThtmlForm>> Forms;
    // Every control of the forms in document order, and those with a
    // TABINDEX under keys that sort by it and then by document order.
    std::vector<TFormControlObj*> FormControls;
    // Every panel in document order; the sections own them.
    std::vector<TPanelObj*> Panels;
    // Shared with the panels, which go after the document's other members.
    std::shared_ptr<const TPanelHooks> PanelHooks;
    std::vector<std::pair<std::wstring, TFormControlObj*>> TabOrderList;
    TFormHooks FormHooks;
    std::vector<std::unique_ptr<TMapItem>> MapList;
    // Shared with the document's images, which may outlive its other members.
    std::shared_ptr<ThtDocumentImages> ImageHost = std::make_shared<ThtDocumentImages>();
    // The viewer's fonts, colours and margins.
    TStyleDefaults StyleSettings{.FontName = L"Times New Roman", .PreFontName = L"Courier New"};
    THtmlStyleList Styles;
    std::vector<InlineRec> InlineList;
    // Layout state.
    std::vector<TSectionBase*> PositionList;
    int ArrangeCount = 0;
    int ArrangedWidth = 0;
    // Sections with text, numbered as the cells take them.
    int TextSectionCount = 0;
    // Told how far a layout pass is, from ProgressBase to 100 per cent, at
    // every 50th section with text; the viewer sets it while it loads.
    std::function<void(int percent)> ReportProgress;
    int ProgressBase = 75;
    // While a list item arranges: where its first line puts its baseline.
    int* FirstLineYTarget = nullptr;
    TColor Background = clWindow;
    // The body's background picture, the page's; null when none.
    std::unique_ptr<TBackgroundImage> BackgroundImage;
    TBackgroundPlacement BackgroundPlacement;
    bool LayoutPrepared = false;
    // The selected text as caret indexes: empty while SelEnd <= SelStart.
    int SelStart = 0, SelEnd = 0;
    // The link that the viewer frames for the keyboard, as caret indexes
    // [FocusStart, FocusEnd); -1 when none is framed.
    int FocusStart = -1, FocusEnd = -1;
    // The link under the pointer while LinksActive; it shows its hover colours.
    const TUrlTarget* HoverLink = nullptr;
};

}  // namespace kf
