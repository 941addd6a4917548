// The parser's flow content: the body loop, the BODY tag, paragraphs,
// block elements, headings and rules, and the steps they share. Each
// procedure reads until a symbol of its terminator set and leaves that
// symbol for its caller, which is how unclosed elements are closed.
#include "engine/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"

namespace kf {

// ---- shared steps

void THtmlParser::FinishSection() {
    if (CurrentCell && Section) CurrentCell->AddSection(std::move(Section), TagIndex);
    Section.reset();
}

void THtmlParser::NewSection() {
    Section = std::make_unique<TSection>(Document, Frames.TopPtr(), UrlTarget);
}

void THtmlParser::EnsureSection() {
    if (!Section) NewSection();
}

TTagFrame& THtmlParser::PushFrame(Symbol element) {
    return Frames.PushTag(SymbolName(element), Attributes);
}

void THtmlParser::PopFrame(Symbol element) {
    const TResWord* word = ElementOf(element);
    Frames.PopTag(word ? SymbolName(word->Start) : SymbolName(element));
}

void THtmlParser::SetAlignment(const TAttributeList& attributes) {
    const TAttribute* align = attributes.Find(Symbol::AlignSy);
    if (!align) return;
    std::wstring value = LowerCase(align->Text);
    if (value == L"middle") value = L"center";
    if (value == L"left" || value == L"center" || value == L"right" || value == L"justify")
        Frames.Top().SetValueIfUnset(L"text-align", value);
}

std::unique_ptr<TBlock> THtmlParser::MakeBlock() {
    return std::make_unique<TBlock>(Document, Attributes, CurrentCell, Frames.TopPtr());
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

// BODY takes effect only before any content: a later one is skipped.
void THtmlParser::DoBodyTag() {
    if (!BodyBlock || !BodyBlock->BlockCell->Sections().empty() || TableLevel != 0 ||
        (Section && !Section->Chars.empty()))
        return;
    Section.reset();
    TTagFrame& frame = Frames.PushTag(L"body", Attributes);
    int marginWidth = MarginWidth, marginHeight = MarginHeight;
    for (const TAttribute& attribute : Attributes.Items()) {
        switch (attribute.Sym) {
            case Symbol::TextSy: frame.SetValueIfUnset(L"color", attribute.Text); break;
            case Symbol::LinkSy: Document->PseudoColors[L"link"] = attribute.Text; break;
            case Symbol::VlinkSy: Document->PseudoColors[L"visited"] = attribute.Text; break;
            case Symbol::OlinkSy:
                Document->PseudoColors[L"hover"] = attribute.Text;
                Document->LinksActive = true;
                break;
            case Symbol::BgcolorSy: frame.SetValueIfUnset(L"background-color", attribute.Text); break;
            case Symbol::BackgroundSy:
                frame.SetValueIfUnset(L"background-image", L"url(" + attribute.Text + L")");
                break;
            case Symbol::MarginwidthSy: case Symbol::LeftmarginSy:
                marginWidth = std::clamp(attribute.IntValue, 0, 200);
                break;
            case Symbol::MarginheightSy: case Symbol::TopmarginSy:
                marginHeight = std::clamp(attribute.IntValue, 0, 200);
                break;
            case Symbol::BgpropertiesSy:
                if (SameText(attribute.Text, L"fixed")) frame.SetValueIfUnset(L"background-attachment", L"fixed");
                break;
            default: break;
        }
    }
    for (const wchar_t* side : {L"margin-left", L"margin-right"})
        frame.SetValueIfUnset(side, std::to_wstring(marginWidth) + L"px");
    for (const wchar_t* side : {L"margin-top", L"margin-bottom"})
        frame.SetValueIfUnset(side, std::to_wstring(marginHeight) + L"px");
    TCellBasic* owner = BodyBlock->OwnerCell;
    owner->Remove(BodyBlock);
    auto body = std::make_unique<TBodyBlock>(Document, Attributes, owner, Frames.TopPtr());
    BodyBlock = body.get();
    CurrentCell = owner;
    OpenBlock(std::move(body));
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
    Frames.PushTag(L"p", paragraph);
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
    Frames.PopTag(L"p");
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
    Frames.PushTag(L"center", TAttributeList());
    Next();
    DoBody(termSet | SymbolSet({Symbol::CenterEndSy}));
    FinishSection();
    Frames.PopTag(L"center");
    if (Sy == Symbol::CenterEndSy) Next();
}

void THtmlParser::DoFieldset(const TSymbolSet& termSet) {
    FinishSection();
    PushFrame(Symbol::FieldsetSy);
    SetAlignment(Attributes);
    TBlock& block = OpenBlock(std::make_unique<TFieldsetBlock>(Document, Attributes, CurrentCell, Frames.TopPtr()));
    NewSection();
    Next();
    DoBody(termSet | SymbolSet({Symbol::FieldsetEndSy}));
    FinishSection();
    Frames.PopTag(L"fieldset");
    CloseBlock(block);
    NewSection();
    if (Sy == Symbol::FieldsetEndSy) Next();
}

// In a fieldset the legend has a cell of its own; elsewhere it is read in place.
void THtmlParser::DoLegend(const TSymbolSet& termSet) {
    FinishSection();
    PushFrame(Symbol::LegendSy);
    SetAlignment(Attributes);
    auto* fieldset = CurrentCell ? dynamic_cast<TFieldsetBlock*>(CurrentCell->OwnerBlock) : nullptr;
    if (fieldset) CurrentCell = fieldset->LegendCell.get();
    NewSection();
    Next();
    DoBody(termSet | SymbolSet({Symbol::LegendEndSy}));
    FinishSection();
    Frames.PopTag(L"legend");
    if (fieldset) CurrentCell = fieldset->BlockCell.get();
    NewSection();
    if (Sy == Symbol::LegendEndSy) Next();
}

// A FORM inside a FORM ends the first and starts a sibling.
void THtmlParser::DoForm(const TSymbolSet& termSet) {
    do {
        FinishSection();
        PushFrame(Symbol::FormSy);
        TBlock& block = OpenBlock(MakeBlock());
        Document->Forms.push_back(std::make_unique<ThtmlForm>(Attributes));
        CurrentForm = Document->Forms.back().get();
        Next();
        DoBody(termSet | SymbolSet({Symbol::FormSy, Symbol::FormEndSy}));
        FinishSection();
        Frames.PopTag(L"form");
        CloseBlock(block);
        if (Sy == Symbol::FormEndSy) {
            CurrentForm = nullptr;
            Next();
        }
    } while (Sy == Symbol::FormSy);
}

// DIV and its kin: a block unless the enclosing element is inline.
void THtmlParser::DoDivision(Symbol symbol, const TSymbolSet& termSet) {
    const bool inlineParent = Frames.Top().Inline;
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
    const std::wstring tag = L"h" + std::to_wstring(HeadingLevel);
    Frames.PushTag(tag, Attributes);
    SetAlignment(Attributes);
    SkipWhiteSpace();
    Next();
    if (Sy == Symbol::CenterSy) {
        Frames.Top().SetValueIfUnset(L"text-align", L"center");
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
    Frames.PopTag(tag);
    CurrentCell = block.OwnerCell;
    if (Sy == Symbol::HEndSy) Next();
}

void THtmlParser::DoRule() {
    FinishSection();
    PushFrame(Symbol::HrSy);
    auto line = std::make_unique<THorzLine>(Document, Frames.TopPtr(), Attributes);
    line->SourcePos = TagIndex;
    auto block = std::make_unique<THRBlock>(Document, Attributes, CurrentCell, Frames.TopPtr());
    if (const TAttribute* align = Attributes.Find(Symbol::AlignSy)) block->Align = LowerCase(align->Text);
    TBlock& opened = OpenBlock(std::move(block));
    opened.BlockCell->AddSection(std::move(line), TagIndex);
    CurrentCell = opened.OwnerCell;
    Frames.PopTag(L"hr");
    Next();
}

}  // namespace kf
