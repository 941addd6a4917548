// Preformatted text and plain-text documents: read character by character,
// one preformatted section for each source line.
#include "engine/core/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"

namespace kf {
namespace {

const TSymbolSet kPreFontSymbols = SymbolSet({
    BSy, ISy, EmSy, StrongSy, USy, CiteSy, VarSy, SubSy, SupSy, BigSy, SmallSy, SSy, StrikeSy, SpanSy, LabelSy,
    MarkSy,
});
const TSymbolSet kPreFontEndSymbols = SymbolSet({
    BEndSy, IEndSy, EmEndSy, StrongEndSy, UEndSy, CiteEndSy, VarEndSy, SubEndSy, SupEndSy, BigEndSy, SmallEndSy,
    SEndSy, StrikeEndSy, SpanEndSy, LabelEndSy, MarkEndSy,
});
const TSymbolSet kPreEndSymbols = SymbolSet({PreEndSy, TableSy, TdEndSy, ThEndSy});

// Drops a last line that holds no characters: the line end before </pre>.
void DropEmptyLastLine(TCellBasic& cell) {
    if (cell.Sections().empty()) return;
    auto* text = dynamic_cast<const TSection*>(cell.Sections().back().get());
    if (text && text->Chars.empty()) cell.Remove(text);
}

}  // namespace

// The state of one PRE element being read.
struct THtmlParser::TPreReader {
    explicit TPreReader(THtmlParser& parser) : P(parser) {}
    THtmlParser& P;
    TokenObj Line;
    TBlock* Paragraph = nullptr;
    TBlock* Form = nullptr;

    void NewPre(bool indent) {
        P.Section = std::make_unique<TPreFormated>(P.Document, P.TopPtr(), P.UrlTarget, indent);
    }
    void Flush() {
        if (!P.Section) NewPre(false);
        P.AppendText(Line);
        Line.Clear();
    }
    void NewLine() {
        Flush();
        P.FinishSection();
        NewPre(false);
    }
    void CloseParagraph() {
        Flush();
        if (P.Section->Chars.empty()) P.Section.reset();
        P.FinishSection();
        P.PopTag(L"p");
        P.CurrentCell = Paragraph->OwnerCell;
        Paragraph = nullptr;
    }
    void CloseForm() {
        P.CurrentForm = nullptr;
        Flush();
        P.FinishSection();
        P.PopTag(L"form");
        P.CurrentCell = Form->OwnerCell;
        Form = nullptr;
    }
    void SkipLineEnd() {
        if (P.Ch == L'\r') P.GetCh();
    }

    void ReadCharacters() {
        while (P.Ch > 8 && P.Ch != L'\r' && P.Ch != L'<') {
            if (P.Ch == L'&') {
                const int at = P.SourcePosition;
                Line.AddString(P.GetEntity(P.CodePage()), at);
            } else {
                Line.AddChar(P.Ch, P.SourcePosition);
                P.GetCh();
            }
        }
    }

    // One tag inside the PRE; false when it ends the PRE.
    bool ReadTag();
};

bool THtmlParser::TPreReader::ReadTag() {
    P.Next();
    const Symbol sy = P.Sy;
    if (InSet(kPreEndSymbols, sy)) return false;
    if (InSet(kPreFontSymbols, sy) || InSet(kPreFontEndSymbols, sy)) {
        Flush();
        InSet(kPreFontSymbols, sy) ? (void)P.PushFrame(sy) : P.PopFrame(sy);
        P.Section->ChangeFont(P.TopPtr());
        return true;
    }
    switch (sy) {
        case PSy:
            if (Paragraph) {
                CloseParagraph();
            } else if (Line.Count() > 0) {
                Flush();
                P.FinishSection();
            } else {
                P.Section.reset();
            }
            SkipLineEnd();
            P.PushFrame(PSy);
            Paragraph = &P.OpenBlock(P.MakeBlock());
            NewPre(true);
            break;
        case PEndSy:
            if (Paragraph) {
                CloseParagraph();
                NewPre(true);
            }
            break;
        case BrSy:
            Flush();
            P.FinishSection();
            NewPre(false);
            SkipLineEnd();
            break;
        case ImgSy: case PanelSy:
            Flush();
            P.PushFrame(sy);
            P.Section->AddImage(sy, P.Attributes, P.TopPtr(), P.TagIndex);
            P.PopFrame(sy);
            break;
        case ASy:
            Flush();
            P.OpenLink();
            break;
        case AEndSy:
            Flush();
            P.DoAEnd();
            break;
        case TextSy: Line.AddChar(L'<', P.TagIndex); break;
        case InputSy: case SelectSy: case TextareaSy:
            Flush();
            P.AddFormControl();
            break;
        case FormSy:
            if (Paragraph) CloseParagraph();
            if (Form) {
                CloseForm();
            } else {
                Flush();
                P.FinishSection();
            }
            P.PushFrame(FormSy);
            Form = &P.OpenBlock(P.MakeBlock());
            P.CurrentForm = &AddForm(*P.Document, P.Attributes);
            NewPre(true);
            break;
        case FormEndSy:
            if (Paragraph) CloseParagraph();
            if (Form) CloseForm();
            if (!P.Section) NewPre(true);
            break;
        case FontSy: case BasefontSy:
            Flush();
            P.DoFont(sy, true);
            P.Section->ChangeFont(P.TopPtr());
            break;
        case FontEndSy:
            if (P.Top().ElemTag != L"pre") {
                P.PopTag(L"font");
                Flush();
                P.Section->ChangeFont(P.TopPtr());
            }
            break;
        case MapSy: P.ReadMap(); break;
        case PageSy: {
            Flush();
            P.FinishSection();
            auto page = std::make_unique<TPage>(P.Document, P.TopPtr());
            page->SourcePos = P.TagIndex;
            P.CurrentCell->AddSection(std::move(page), P.TagIndex);
            NewPre(false);
            break;
        }
        case ScriptSy: P.DoScript(); break;
        default: break;  // TT, CODE, other block tags: ignored inside PRE
    }
    return true;
}

void THtmlParser::DoPre() {
    FinishSection();
    PushFrame(PreSy);
    const size_t preDepth = PropStack->Count();
    TBlock& block = OpenBlock(MakeBlock());
    TPreReader pre(*this);
    pre.NewPre(true);
    // A line end right after the tag is part of the markup; after anything
    // else, a font tag too, it is a line of the text.
    if (Ch == L'\r') GetCh();
    bool ended = false;
    while (Ch != 0 && !ended) {
        if (Ch == L'\r') {
            pre.NewLine();
            GetCh();
        } else if (Ch < 9) {
            GetCh();
        } else if (Ch != L'<') {
            pre.ReadCharacters();
        } else {
            ended = !pre.ReadTag();
        }
    }
    if (pre.Paragraph) pre.CloseParagraph();
    if (pre.Form) {
        pre.CloseForm();
    } else {
        pre.Flush();
        FinishSection();
    }
    DropEmptyLastLine(*block.BlockCell);
    Section.reset();
    PropStack->CutBack(preDepth - 1);  // frames left open inside the PRE end with it
    CurrentCell = block.OwnerCell;
    if (!ended || Sy == PreEndSy) Next();
}

// Plain text: every line kept, '<' and '&' as they stand, long lines
// appended in pieces of about 200 characters.
void THtmlParser::ParseText(ThtDocument& document) {
    InitializeParse(document);
    TextMode = true;
    try {
        GetCh();
        FinishSection();
        PushTag(L"pre", TAttributeList());
        TBlock& block = OpenBlock(MakeBlock());
        TPreReader pre(*this);
        pre.NewPre(false);
        for (; Ch != 0; GetCh()) {
            if (Ch == L'\r') {
                pre.NewLine();
                continue;
            }
            pre.Line.AddChar(Ch < 9 ? L'?' : Ch, SourcePosition);  // no marker characters from the text
            if (pre.Line.Count() > 200) pre.Flush();
        }
        pre.Flush();
        FinishSection();
        PopTag(L"pre");
        CurrentCell = block.OwnerCell;
    } catch (...) {
        FinishParse();
        throw;
    }
    FinishParse();
}

}  // namespace kf
