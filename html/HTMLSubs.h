#pragma once
// The document tree the parser builds: the document and the cells (lists of
// sections) that every container holds, blocks, list items, fieldsets,
// rules, page breaks, tables with rows and cells, and text sections with
// their characters, font changes, links, images and form controls. Each
// node keeps the source position it came from, its tag's attributes and the
// style values of the element it was made under.
// Layout and painting are not part of this tree yet.
#include <memory>
#include <string>
#include <vector>

#include "html/HTMLUn2.h"
#include "html/StyleList.h"

namespace kf {

class ThtDocument;
class TBlock;
class TSection;
class ThtmlForm;

class TSectionBase : public TIDObject {
public:
    TSectionBase(ThtDocument* document, TPropsPtr style) : Document(document), Style(std::move(style)) {}
    // The node's name in a tree dump ("block", "section" ...).
    virtual std::wstring KindName() const = 0;

    ThtDocument* Document;
    TPropsPtr Style;
    int SourcePos = -1;
};

using TSectionPtr = std::unique_ptr<TSectionBase>;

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

    ThtDocument* Document;
    TBlock* OwnerBlock;

private:
    std::vector<TSectionPtr> sections_;
};

// An inline object at a character of a text section (image, panel).
struct TFloatingObj {
    Symbol Kind;  // ImgSy or PanelSy
    TAttributeList Attributes;
    TPropsPtr Style;
    int SourcePos = -1;
};

struct TSelectOption {
    std::wstring Text;
    bool Selected = false;
    std::vector<std::wstring> Attributes;  // name=value lines
};

// An INPUT, SELECT or TEXTAREA; the section that shows it owns it.
struct TFormControlObj {
    Symbol Kind;
    TAttributeList Attributes;
    TPropsPtr Style;
    int SourcePos = -1;
    ThtmlForm* Form = nullptr;
    std::vector<TSelectOption> Options;
    std::wstring Text;  // a text area's lines, each but the last ended by CR LF
};

class ThtmlForm {
public:
    explicit ThtmlForm(TAttributeList attributes) : Attributes(std::move(attributes)) {}
    TAttributeList Attributes;
    std::vector<TFormControlObj*> Controls;
};

struct TMapItem {
    std::wstring MapName;  // upper case
    std::vector<TAttributeList> Areas;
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
    std::wstring KindName() const override { return L"section"; }

    void AppendToken(const TokenObj& token);
    void AppendChar(wchar_t ch, int sourcePos);
    void ChangeFont(TPropsPtr style);
    void SetLinkState(std::shared_ptr<TUrlTarget> target);
    // A line may break after the last character.
    void MarkBreakOpportunity();
    void AddImage(Symbol kind, const TAttributeList& attributes, TPropsPtr style, int sourcePos);
    TFormControlObj& AddFormControl(Symbol kind, const TAttributeList& attributes, TPropsPtr style, int sourcePos);
    void Finish(int endSource);

    std::wstring Chars;
    std::vector<int> Positions;
    std::vector<TFontChange> Fonts;
    std::vector<TLinkChange> Links;
    std::vector<int> BreakOpportunities;
    std::vector<std::unique_ptr<TFloatingObj>> Images;
    std::vector<std::unique_ptr<TFormControlObj>> Controls;
    std::wstring ClearAttr;  // a BR's CLEAR value
    bool KeepEmpty = false;
    bool Finished = false;
    int EndSource = -1;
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
};

class THorzLine : public TSectionBase {
public:
    THorzLine(ThtDocument* document, TPropsPtr style, TAttributeList attributes)
        : TSectionBase(document, std::move(style)), Attributes(std::move(attributes)) {}
    std::wstring KindName() const override { return L"rule"; }
    TAttributeList Attributes;
};

class TBlock : public TSectionBase {
public:
    TBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell, TPropsPtr style);
    std::wstring KindName() const override { return L"block"; }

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
};

class TBodyBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"body"; }
};

class TBlockLI : public TBlock {
public:
    TBlockLI(ThtDocument* document, TAttributeList attributes, int level, int itemNumber, wchar_t typeLetter,
             bool plain, Symbol listSymbol, TCellBasic* ownerCell, TPropsPtr style)
        : TBlock(document, std::move(attributes), ownerCell, std::move(style)), ListLevel(level),
          ItemNumber(itemNumber), TypeLetter(typeLetter), Plain(plain), ListSymbol(listSymbol) {}
    std::wstring KindName() const override { return L"item"; }
    int ListLevel;
    int ItemNumber;
    wchar_t TypeLetter;
    bool Plain;
    Symbol ListSymbol;
};

class TFieldsetBlock : public TBlock {
public:
    TFieldsetBlock(ThtDocument* document, TAttributeList attributes, TCellBasic* ownerCell, TPropsPtr style);
    std::wstring KindName() const override { return L"fieldset"; }
    std::unique_ptr<TCellBasic> LegendCell;
};

class THRBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"hrblock"; }
    std::wstring Align;
};

// The most columns or rows one COL, COLGROUP or cell spans: a hostile span
// must not make the table allocate without bound.
inline constexpr int kMaxSpan = 1000;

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
    std::unique_ptr<TCellBasic> Cell;
};

// One table row; RowGroup 0 head, 1 body, 2 foot.
class TCellList {
public:
    TCellList(TAttributeList attributes, TPropsPtr style) : Attributes(std::move(attributes)), Style(std::move(style)) {}
    TAttributeList Attributes;
    TPropsPtr Style;
    int RowGroup = 1;
    std::vector<std::unique_ptr<TCellObj>> Cells;
};

class THtmlTable : public TSectionBase {
public:
    THtmlTable(ThtDocument* document, TPropsPtr style, TAttributeList attributes)
        : TSectionBase(document, std::move(style)), Attributes(std::move(attributes)) {}
    std::wstring KindName() const override { return L"table"; }
    void AddColSpec(int span, TColSpec spec);

    TAttributeList Attributes;
    std::vector<std::unique_ptr<TCellList>> Rows;
    std::vector<TColSpec> ColSpecs;
};

class TTableBlock : public TBlock {
public:
    TTableBlock(ThtDocument* document, int tableLevel, TAttributeList attributes, THtmlTable* table,
                TCellBasic* ownerCell, TPropsPtr style)
        : TBlock(document, std::move(attributes), ownerCell, std::move(style)), TableLevel(tableLevel), Table(table) {}
    std::wstring KindName() const override { return L"tableblock"; }
    int TableLevel;
    THtmlTable* Table;  // held in BlockCell
    int Justify = 0;    // 0 none, 2 centre, 3 right
};

class TTableAndCaptionBlock : public TBlock {
public:
    using TBlock::TBlock;
    std::wstring KindName() const override { return L"tablecaption"; }
    bool CaptionOnTop = true;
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
    void AddChPosObject(std::wstring_view name, int position);
    void SetNoBreak(bool value) { NoBreak = value; }
    // Empties the style list and makes the built-in sheet from StyleSettings
    // in the document's layout mode; a parse starts with it.
    void LoadStyleDefaults();
    // An inline box opens (Start) or closes at SourcePos: a close finds the
    // latest box the same element opened.
    void RegisterInline(int sourcePos, const TProperties& props, bool start);

    bool UseQuirks = false;
    bool NoBreak = false;
    bool LinksActive = false;
    // Over 400 links: links are not tab stops.
    bool NoLinkTabStops = false;
    TIDObjectList IDNameList;
    std::vector<std::unique_ptr<ThtmlForm>> Forms;
    std::vector<std::unique_ptr<TMapItem>> MapList;
    // The viewer's fonts, colours and margins.
    TStyleDefaults StyleSettings{.FontName = L"Times New Roman", .PreFontName = L"Courier New"};
    THtmlStyleList Styles;
    std::vector<InlineRec> InlineList;
};

}  // namespace kf
