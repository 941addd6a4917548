// The parser's lists: OL, UL, DIR, MENU and DL with their items, and the
// bodies of ADDRESS and BLOCKQUOTE, which are read the same way.
#include "engine/core/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"

namespace kf {

void THtmlParser::DoLists(Symbol symbol, const TSymbolSet& termSet) {
    TNesting nesting(Nesting);
    if (!nesting.Allowed()) {
        Next();
        return;
    }
    int itemNumber = 1;
    wchar_t typeLetter = L'1';
    bool plain = false;
    if (symbol == OlSy) {
        if (const TAttribute* start = Attributes.Find(StartSy); start && start->IntValue >= 0)
            itemNumber = start->IntValue;
        if (const TAttribute* type = Attributes.Find(TypeSy); type && !type->Text.empty())
            typeLetter = type->Text[0];
    } else if (symbol == UlSy) {
        const TAttribute* type = Attributes.Find(TypeSy);
        plain = Attributes.Find(PlainSy) ||
                (type && (SameText(type->Text, L"none") || SameText(type->Text, L"plain")));
        // TYPE DISC, CIRCLE or SQUARE picks the bullet, by its first letter.
        for (const wchar_t* bullet : {L"disc", L"circle", L"square"})
            if (type && SameText(type->Text, bullet)) typeLetter = bullet[0];
    }
    const Symbol endSymbol = ElementOf(symbol)->End.value_or(UnknownSy);
    FinishSection();
    PushFrame(symbol);
    TBlock& block = OpenBlock(MakeBlock());
    Next();
    if (InSet(SymbolSet({OlEndSy, UlEndSy, DirEndSy, MenuEndSy, DlEndSy, BlockquoteEndSy}), Sy)) {
        PopFrame(Sy);
        CurrentCell = block.OwnerCell;
        return;
    }
    const bool isList = InSet(kListSymbols, symbol);
    if (isList) ++ListLevel;
    TListItemState item;
    const TSymbolSet innerBlockTerms =
        termSet | SymbolSet({OlEndSy, LiSy, UlEndSy, DirEndSy, MenuEndSy, DlEndSy, DdSy, DtSy, EofSy});
    while (Sy != EofSy && Sy != endSymbol && !InSet(termSet, Sy)) {
        if (Sy == PSy) {
            DoP(termSet);
        } else if (InSet(kListContentSymbols, Sy)) {
            DoTextAndInline();
        } else if (InSet(kListSymbols, Sy)) {
            DoLists(Sy, termSet);
            if (!InSet(termSet, Sy)) Next();
        } else if (Sy == LiSy || Sy == DdSy || Sy == DtSy) {
            if (const TAttribute* value = Attributes.Find(ValueSy); Sy == LiSy && value && value->IntValue != 0)
                itemNumber = value->IntValue;
            DoListItem(item, termSet, plain, typeLetter, itemNumber, Sy, symbol);
            ++itemNumber;
        } else if (Sy == AddressSy || Sy == BlockquoteSy) {
            DoBlockElement(Sy, termSet);
        } else if (InSet(kBlockElementSymbols, Sy) && Sy != FieldsetSy && Sy != LegendSy) {
            DoBlockElement(Sy, innerBlockTerms);
        } else if (!InSet(termSet, Sy)) {
            Next();
        }
    }
    if (isList) --ListLevel;
    FinishSection();
    PopFrame(symbol);
    CloseBlock(block);
}

// One LI, DD or DT; consecutive inline items share one item block.
void THtmlParser::DoListItem(TListItemState& item, const TSymbolSet& termSet, bool plain, wchar_t typeLetter,
                             int itemNumber, Symbol itemSymbol, Symbol listSymbol) {
    TNesting nesting(Nesting);
    if (!nesting.Allowed()) {
        Next();
        return;
    }
    FinishSection();
    PushFrame(itemSymbol);
    const bool inlineItem = Top().ReadDisplay() == pdInline;
    if (inlineItem && item.Block && item.Section && item.Section->Style &&
        item.Section->Style->ReadDisplay() == pdInline) {
        NewSection();
    } else {
        item.Block = static_cast<TBlockLI*>(&OpenBlock(std::make_unique<TBlockLI>(
            Document, Attributes, ListLevel, itemNumber, typeLetter, plain, listSymbol, CurrentCell,
            TopPtr())));
        NewSection();
        item.Section = Section.get();
    }
    TBlockLI& block = *item.Block;
    CurrentCell = block.BlockCell.get();
    SkipWhiteSpace();
    Next();
    for (bool ended = false; !ended;) {
        if (Sy == PSy) {
            ended = !InSet(kListSymbols, listSymbol);
            if (!ended) DoP({});
        } else if (Sy == PEndSy || Sy == UnknownSy) {
            Next();
        } else if (InSet(kItemContentSymbols, Sy)) {
            DoTextAndInline();
        } else if (InSet(kListSymbols, Sy)) {
            DoLists(Sy, termSet);
            block.BlockCell->DropLastBottomMargin();
            Next();
        } else if (InSet(kBlockElementSymbols, Sy) && Sy != LegendSy) {
            DoBlockElement(Sy, termSet);
        } else if (Sy == TableSy) {
            DoTable();
        } else {
            ended = true;
        }
    }
    if (Section && Section.get() == item.Section && Section->Chars.empty())
        Section->AppendChar(L'\u00A0', TagIndex);  // an empty item still has a line for its marker
    FinishSection();
    CurrentCell->DropLastBottomMargin();
    PopFrame(itemSymbol);
    CurrentCell = block.OwnerCell;
    if (!inlineItem) item = {};
}

}  // namespace kf
