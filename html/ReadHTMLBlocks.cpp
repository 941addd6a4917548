// The parser's flow content: the body loop, the BODY tag, paragraphs,
// block elements, headings and rules, and the steps they share. Each
// procedure reads until a symbol of its terminator set and leaves that
// symbol for its caller, which is how unclosed elements are closed.
#include "engine/core/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"
#include "html/StyleColors.h"
#include "html/StylePars.h"

namespace kf {

// ---- shared steps

void THtmlParser::FinishSection() {
    if (CurrentCell && Section) CurrentCell->AddSection(std::move(Section), TagIndex);
    Section.reset();
}

void THtmlParser::NewSection() {
    Section = std::make_unique<TSection>(Document, TopPtr(), UrlTarget);
}

void THtmlParser::EnsureSection() {
    if (!Section) NewSection();
}

void THtmlParser::ResetPropStack(const TStyleList& styles) {
    PropStack = std::make_unique<THtmlPropStack>(styles, UseQuirksMode);
    TakeRootEncoding(*Main);
}

void THtmlParser::TakeRootEncoding(const TBuffer& source) {
    TProperties& root = Top();
    const bool namesNone = source.Charset() == DEFAULT_CHARSET || source.Charset() == kCharsetUtf16;
    root.SetCharSetAndCodePage(namesNone ? root.ElemCharSet : source.Charset(), source.CodePage());
}

TProperties& THtmlParser::PushTag(std::wstring_view tag, const TAttributeList& attributes, std::wstring_view pseudo) {
    std::shared_ptr<TProperties> style;
    if (const std::wstring text = attributes.StyleText(); !text.empty()) {
        style = MakeProperties(nullptr, UseQuirksMode);
        ParseStyleAttrText(text, *style);
    }
    PropStack->PushTag({std::wstring(tag), attributes.ClassNames(), attributes.IdName(), std::wstring(pseudo),
                        attributes.TitleText()},
                       std::move(style));
    SetDirection(attributes);
    return Top();
}

// DIR moves the start of the lines, where text aligns unless it is centred
// or justified: to the right for right-to-left text, back to the left for
// left-to-right text within it. ALIGN and the style come first.
void THtmlParser::SetDirection(const TAttributeList& attributes) {
    if (attributes.Find(Symbol::AlignSy)) return;
    for (const TAttribute& attribute : attributes.Items()) {
        if (!SameText(attribute.AttrName, L"dir")) continue;
        const std::wstring dir = LowerCase(Trim(attribute.Text));
        const std::wstring inherited = Top().Props[piTextAlign].AsText();
        if (dir == L"rtl" && inherited != L"center" && inherited != L"justify")
            Top().SetValueIfUnset(piTextAlign, L"right");
        if (dir == L"ltr" && inherited == L"right") Top().SetValueIfUnset(piTextAlign, L"left");
    }
}

TProperties& THtmlParser::PushFrame(Symbol element) {
    return PushTag(SymbolName(element), Attributes);
}

void THtmlParser::PopFrame(Symbol element) {
    const TResWord* word = ElementOf(element);
    PopTag(word ? SymbolName(word->Start) : SymbolName(element));
}

void THtmlParser::SetAlignment(const TAttributeList& attributes) {
    const TAttribute* align = attributes.Find(Symbol::AlignSy);
    if (!align) return;
    std::wstring value = LowerCase(align->Text);
    if (value == L"middle") value = L"center";
    if (value == L"left" || value == L"center" || value == L"right" || value == L"justify")
        Top().SetValueIfUnset(piTextAlign, value);
}

std::unique_ptr<TBlock> THtmlParser::MakeBlock() {
    return std::make_unique<TBlock>(Document, Attributes, CurrentCell, TopPtr());
}

TBlock& THtmlParser::OpenBlock(std::unique_ptr<TBlock> block) {
    TBlock& opened = *block;
    opened.SourcePos = TagIndex;
    opened.OwnerCell = CurrentCell;
    CurrentCell->AddSection(std::move(block), TagIndex);
    CurrentCell = opened.BlockCell.get();
    return opened;
}

// The automatic bottom margin of the last inner block moves to the container.
void THtmlParser::CloseBlock(TBlock& block) {
    if (block.BlockCell->DropLastBottomMargin()) {
        block.MarginBottom = 14;
        block.BottomAutoMargin = true;
    }
    CurrentCell = block.OwnerCell;
}

// ---- the body loop

void THtmlParser::DoBody(const TSymbolSet& termSet) {
    TNesting nesting(Nesting);
    if (!nesting.Allowed()) return;
    for (;;) {
        if (Sy == Symbol::EofSy || InSet(termSet, Sy)) return;
        if (!BodyStarted && StartsContent()) StartBody(TAttributeList());
        if (InSet(kBodyInlineSymbols, Sy)) {
            DoTextAndInline();
            continue;
        }
        switch (Sy) {
            case Symbol::TitleSy: DoTitle(); break;
            case Symbol::BodySy:
                DoBodyTag();
                Next();
                break;
            case Symbol::PSy: DoP(termSet); break;
            case Symbol::BaseSy: DoBase(); break;
            case Symbol::OlSy: case Symbol::UlSy: case Symbol::DirSy: case Symbol::MenuSy: case Symbol::DlSy:
                DoLists(Sy, termSet);
                if (!InSet(termSet, Sy)) Next();
                break;
            case Symbol::LiSy: {
                TListItemState item;
                DoListItem(item, termSet, false, L'1', 1, Sy, Symbol::NoListSy);
                break;
            }
            case Symbol::DdSy: case Symbol::DtSy: {
                TListItemState item;
                DoListItem(item, termSet, false, L'1', 1, Sy, Symbol::DlSy);
                break;
            }
            case Symbol::LinkSy: DoLink(); break;
            case Symbol::FormEndSy:
                CurrentForm = nullptr;
                Next();
                break;
            case Symbol::BgsoundSy: DoSound(); break;
            case Symbol::MetaSy: DoMeta(); break;
            case Symbol::StyleSy:
                DoStyle();
                Next();
                break;
            default:
                if (InSet(kBlockElementSymbols, Sy)) {
                    DoBlockElement(Sy, termSet);
                } else {
                    Next();
                }
        }
    }
}

namespace {

// What may come before the body without starting it: the head's elements,
// blanks, and tags the parser does not know (an XML declaration).
const TSymbolSet kBeforeBodySymbols = SymbolSet({
    Symbol::HtmlSy, Symbol::HtmlEndSy, Symbol::HeadSy, Symbol::HeadEndSy, Symbol::BodySy, Symbol::TitleSy,
    Symbol::TitleEndSy, Symbol::StyleSy, Symbol::LinkSy, Symbol::MetaSy, Symbol::BaseSy, Symbol::ScriptSy,
    Symbol::ScriptEndSy, Symbol::BgsoundSy, Symbol::UnknownSy,
});

}  // namespace

bool THtmlParser::StartsContent() {
    if (InSet(kBeforeBodySymbols, Sy)) return false;
    if (Sy != Symbol::TextSy) return true;
    const std::wstring text = Token.GetString();
    return text.find_first_not_of(L" \r") != std::wstring::npos;
}

// BODY takes effect only before any content: a later one is skipped.
void THtmlParser::DoBodyTag() {
    if (!BodyStarted && TableLevel == 0) StartBody(Attributes);
}

// The body's block takes the body's style (its rules and the BODY tag's
// attributes) when the body starts: at its tag, or at the first content
// of a document without one.
void THtmlParser::StartBody(const TAttributeList& attributes) {
    BodyStarted = true;
    if (!BodyBlock) return;
    ReadLateSheets();
    Section.reset();
    TProperties& body = PushTag(L"body", attributes);
    int marginWidth = MarginWidth, marginHeight = MarginHeight;
    for (const TAttribute& attribute : attributes.Items()) {
        TColor color = clNone;
        const bool isColor = ParseColor(attribute.Text, false, color);
        switch (attribute.Sym) {
            case Symbol::TextSy:
                if (isColor) body.SetValueIfUnset(piColor, color | PaletteRelativeFlag());
                break;
            case Symbol::LinkSy:
                if (isColor) Document->Styles.SetPseudoColor(L"link", color);
                break;
            case Symbol::VlinkSy:
                if (isColor) Document->Styles.SetPseudoColor(L"visited", color);
                break;
            case Symbol::OlinkSy:
                if (isColor) Document->Styles.SetPseudoColor(L"hover", color);
                Document->LinksActive = true;
                break;
            case Symbol::BgcolorSy:
                if (isColor) body.SetValueIfUnset(piBackgroundColor, color | PaletteRelativeFlag());
                break;
            case Symbol::BackgroundSy: body.SetValueIfUnset(piBackgroundImage, L"url(" + attribute.Text + L")"); break;
            case Symbol::MarginwidthSy: case Symbol::LeftmarginSy:
                marginWidth = std::clamp(attribute.IntValue, 0, 200);
                break;
            case Symbol::MarginheightSy: case Symbol::TopmarginSy:
                marginHeight = std::clamp(attribute.IntValue, 0, 200);
                break;
            case Symbol::BgpropertiesSy:
                if (SameText(attribute.Text, L"fixed")) body.SetValueIfUnset(piBackgroundAttachment, L"fixed");
                break;
            default: break;
        }
    }
    if (UseQuirksMode) Document->Styles.PropagateBodyColor(body);
    for (TPropIndex side : {piMarginLeft, piMarginRight}) body.SetValueIfUnset(side, marginWidth);
    for (TPropIndex side : {piMarginTop, piMarginBottom}) body.SetValueIfUnset(side, marginHeight);
    TCellBasic* owner = BodyBlock->OwnerCell;
    owner->Remove(BodyBlock);
    auto block = std::make_unique<TBodyBlock>(Document, attributes, owner, TopPtr());
    BodyBlock = block.get();
    CurrentCell = owner;
    OpenBlock(std::move(block));
    NewSection();
}

// ---- paragraphs and block elements

void THtmlParser::DoP(const TSymbolSet& termSet) {
    if (InSet(termSet, Symbol::PSy)) return;
    FinishSection();
    SkipWhiteSpace();
    TAttributeList paragraph = Attributes;
    Next();
    while (Sy == Symbol::PSy || Sy == Symbol::PEndSy) {  // runs of empty paragraphs collapse into one
        if (Sy == Symbol::PSy) paragraph = Attributes;
        SkipWhiteSpace();
        Next();
    }
    PushTag(L"p", paragraph);
    SetAlignment(paragraph);
    TBlock& block = OpenBlock(MakeBlock());  // made after Next: it takes the attributes of what follows
    while (InSet(kInlineSymbols, Sy) && !InSet(termSet, Sy)) {
        if (Sy == Symbol::UnknownSy) {
            Next();
        } else {
            DoTextAndInline();
        }
    }
    if (Sy == Symbol::TableSy) block.MarginBottom = 0;
    FinishSection();
    PopTag(L"p");
    CurrentCell = block.OwnerCell;
    if (Sy == Symbol::PEndSy) Next();
}

void THtmlParser::DoBlockElement(Symbol symbol, const TSymbolSet& termSet) {
    switch (symbol) {
        case Symbol::AddressSy: case Symbol::BlockquoteSy:
            FinishSection();
            DoLists(symbol, termSet | SymbolSet({Symbol::AddressEndSy, Symbol::BlockquoteEndSy}));
            if (Sy == Symbol::AddressEndSy || Sy == Symbol::BlockquoteEndSy) Next();
            break;
        case Symbol::CenterSy: DoCenter(termSet); break;
        case Symbol::FieldsetSy: DoFieldset(termSet); break;
        case Symbol::LegendSy: DoLegend(termSet); break;
        case Symbol::FormSy: DoForm(termSet); break;
        default: DoDivision(symbol, termSet);
    }
}

void THtmlParser::DoCenter(const TSymbolSet& termSet) {
    FinishSection();
    PushTag(L"center", TAttributeList());
    Next();
    DoBody(termSet | SymbolSet({Symbol::CenterEndSy}));
    FinishSection();
    PopTag(L"center");
    if (Sy == Symbol::CenterEndSy) Next();
}

void THtmlParser::DoFieldset(const TSymbolSet& termSet) {
    FinishSection();
    PushFrame(Symbol::FieldsetSy);
    SetAlignment(Attributes);
    TBlock& block = OpenBlock(std::make_unique<TFieldsetBlock>(Document, Attributes, CurrentCell, TopPtr()));
    NewSection();
    Next();
    DoBody(termSet | SymbolSet({Symbol::FieldsetEndSy}));
    FinishSection();
    PopTag(L"fieldset");
    CloseBlock(block);
    NewSection();
    if (Sy == Symbol::FieldsetEndSy) Next();
}

// In a fieldset the legend has a cell of its own, and the fieldset's text
// around it runs on in one line; elsewhere it is read in place, as a block.
void THtmlParser::DoLegend(const TSymbolSet& termSet) {
    auto* fieldset = CurrentCell ? dynamic_cast<TFieldsetBlock*>(CurrentCell->OwnerBlock) : nullptr;
    std::unique_ptr<TSection> around;
    if (fieldset) around = std::move(Section);
    else FinishSection();
    PushFrame(Symbol::LegendSy);
    SetAlignment(Attributes);
    if (fieldset) CurrentCell = fieldset->LegendCell.get();
    NewSection();
    Next();
    DoBody(termSet | SymbolSet({Symbol::LegendEndSy}));
    FinishSection();
    PopTag(L"legend");
    if (fieldset) {
        CurrentCell = fieldset->BlockCell.get();
        Section = std::move(around);
    }
    EnsureSection();
    if (Sy == Symbol::LegendEndSy) Next();
}

// A FORM inside a FORM ends the first and starts a sibling.
void THtmlParser::DoForm(const TSymbolSet& termSet) {
    do {
        FinishSection();
        PushFrame(Symbol::FormSy);
        TBlock& block = OpenBlock(MakeBlock());
        CurrentForm = &AddForm(*Document, Attributes);
        Next();
        DoBody(termSet | SymbolSet({Symbol::FormSy, Symbol::FormEndSy}));
        FinishSection();
        PopTag(L"form");
        CloseBlock(block);
        if (Sy == Symbol::FormEndSy) {
            CurrentForm = nullptr;
            Next();
        }
    } while (Sy == Symbol::FormSy);
}

// DIV and its kin: a block unless the enclosing element is inline. Past the
// deepest nesting the tag is passed over and its content joins the block
// it is in: nesting that deep shows nothing more, and a block for each tag
// would make a flood of them cost time and memory without bound.
void THtmlParser::DoDivision(Symbol symbol, const TSymbolSet& termSet) {
    if (Nesting >= kMaxNesting) {
        Next();
        return;
    }
    const bool inlineParent = Top().ReadDisplay() == pdInline;
    const Symbol endSymbol = ElementOf(symbol)->End.value_or(Symbol::UnknownSy);
    FinishSection();
    PushFrame(symbol);
    SetAlignment(Attributes);
    TBlock* block = inlineParent ? nullptr : &OpenBlock(MakeBlock());
    NewSection();
    Next();
    DoBody(termSet | SymbolSet({endSymbol}));
    FinishSection();
    PopFrame(symbol);
    if (block) CloseBlock(*block);
    if (Sy == endSymbol) Next();
}

// ---- headings and rules

namespace {

// Holds no text and nothing else.
bool IsEmptyBlock(const TBlock& block) {
    for (const TSectionPtr& section : block.BlockCell->Sections()) {
        const auto* text = dynamic_cast<const TSection*>(section.get());
        if (!text || !text->Chars.empty()) return false;
    }
    return true;
}

}  // namespace

void THtmlParser::DoHeading() {
    if (HeadingLevel < 1 || HeadingLevel > 6) {
        Next();
        return;
    }
    TNesting nesting(Nesting);
    if (!nesting.Allowed()) {
        Next();
        return;
    }
    FinishSection();
    const bool named = !Attributes.IdName().empty();  // a link may point at it
    const std::wstring tag = L"h" + std::to_wstring(HeadingLevel);
    PushTag(tag, Attributes);
    SetAlignment(Attributes);
    SkipWhiteSpace();
    Next();
    if (Sy == Symbol::CenterSy) {
        Top().SetValueIfUnset(piTextAlign, L"center");
        Next();
    }
    TBlock& block = OpenBlock(MakeBlock());
    NewSection();
    for (;;) {
        if (Sy == Symbol::PSy) {
            DoP({});
        } else if (InSet(kHeadingInlineSymbols, Sy)) {
            DoTextAndInline();
        } else if (Sy == Symbol::UnknownSy) {
            Next();
        } else if (InSet(kDivisionSymbols, Sy)) {
            DoBlockElement(Sy, SymbolSet({Symbol::HEndSy}));
        } else {
            break;
        }
    }
    FinishSection();
    PopTag(tag);
    CurrentCell = block.OwnerCell;
    // An empty heading takes no room: a browser collapses its margins through it.
    if (!named && IsEmptyBlock(block)) CurrentCell->Remove(&block);
    if (Sy == Symbol::HEndSy) Next();
}

void THtmlParser::DoRule() {
    FinishSection();
    PushFrame(Symbol::HrSy);
    if (const TAttribute* width = Attributes.Find(Symbol::WidthSy); width && width->IntValue > 0)
        Top().SetValueIfUnset(piWidth, width->Text.find(L'%') != std::wstring::npos
                                           ? TPropValue(std::to_wstring(width->IntValue) + L"%")
                                           : TPropValue(width->IntValue));
    auto line = std::make_unique<THorzLine>(Document, TopPtr(), Attributes);
    line->SourcePos = TagIndex;
    auto block = std::make_unique<THRBlock>(Document, Attributes, CurrentCell, TopPtr());
    if (const TAttribute* align = Attributes.Find(Symbol::AlignSy)) block->Align = LowerCase(align->Text);
    TBlock& opened = OpenBlock(std::move(block));
    opened.BlockCell->AddSection(std::move(line), TagIndex);
    CurrentCell = opened.OwnerCell;
    PopTag(L"hr");
    Next();
}

}  // namespace kf
