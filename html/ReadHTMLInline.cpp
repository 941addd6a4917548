// The parser's inline content: text, font-style and phrase elements, links,
// images and panels, form controls, FONT and BASEFONT, line and page
// breaks, NOBR and WBR, and MAP; and the dispatch of the block elements that
// the body loop sends through it.
#include <optional>

#include "engine/core/Text.h"
#include "html/ReadHTML.h"
#include "html/ReadHTMLSets.h"
#include "html/StyleColors.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

const TSymbolSet kInlineFrameSymbols = SymbolSet({
    BSy, ISy, EmSy, StrongSy, USy, CiteSy, VarSy, SSy, StrikeSy, MarkSy, TtSy, CodeSy, KbdSy, SampSy, SpanSy,
    LabelSy, SubSy, SupSy, BigSy, SmallSy,
});

const TSymbolSet kInlineFrameEndSymbols = SymbolSet({
    BEndSy, IEndSy, EmEndSy, StrongEndSy, UEndSy, CiteEndSy, VarEndSy, SEndSy, StrikeEndSy, MarkEndSy, TtEndSy,
    CodeEndSy, KbdEndSy, SampEndSy, SpanEndSy, LabelEndSy, SubEndSy, SupEndSy, BigEndSy, SmallEndSy,
});

// An option's text without the control characters and blanks around it.
std::wstring TrimControls(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L"\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F\x10"
                                                L"\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F ");
    if (first == std::wstring::npos) return {};
    size_t last = text.size();
    while (last > first && text[last - 1] < 33) --last;
    return text.substr(first, last - first);
}

}  // namespace

void THtmlParser::DoTextAndInline() {
    if (InSet(kInlineFrameSymbols, Sy)) {
        if (Sy == SubSy || Sy == SupSy || Sy == BigSy || Sy == SmallSy) EnsureSection();
        TProperties& props = PushFrame(Sy);
        if (TAlignKind side = ANone; props.IsSet[piFloat] && props.ReadFloat(side) && side != ANone) {
            DoFloatedInline(Sy, side);
            return;
        }
        BreakAroundBlock(OpenInlineFrame(props));
        ChangeFont();
        return;
    }
    if (InSet(kInlineFrameEndSymbols, Sy)) {
        const TPropsPtr closed = TopPtr();
        PopFrame(Sy);
        if (closed->ElemTag == SymbolName(ElementOf(Sy)->Start)) BreakAroundBlock(*closed);
        ChangeFont();
        return;
    }
    switch (Sy) {
        case TextSy:
            DoText();
            Next();
            break;
        case ASy: DoA(); break;
        case AEndSy:
            DoAEnd();
            Next();
            break;
        case ImgSy: case PanelSy: DoImage(); break;
        case InputSy: case SelectSy: case TextareaSy: DoFormControl(); break;
        case ButtonSy: DoButton(); break;
        case BrSy: DoBr(); break;
        case FontSy: case BasefontSy:
            DoFont(Sy, false);
            ChangeFont();
            break;
        case FontEndSy:
            PopTag(L"font");
            ChangeFont();
            break;
        case NobrSy: case NobrEndSy:
            SetNoBreak(Sy == NobrSy);
            Next();
            break;
        case WbrSy:
            if (Section) Section->MarkBreakOpportunity();
            Next();
            break;
        case PageSy: DoPage(); break;
        case MapSy: DoMap(); break;
        case HSy: DoHeading(); break;
        case HrSy: DoRule(); break;
        case PreSy:
            if (Attributes.Find(WrapSy)) {  // flows normally under the "pre" style
                FinishSection();
                PushFrame(PreSy);
                Next();
            } else {
                DoPre();
            }
            break;
        case PreEndSy:
            PopTag(L"pre");
            Next();
            break;
        case TableSy: DoTable(); break;
        case ScriptSy:
            DoScript();
            Next();
            break;
        case ObjectSy: DoObject(); break;
        default: Next();
    }
}

// An inline element that floats by its own style (what a SPAN passes on to
// its children does not count) is a floating block of its own, as browsers
// make it: its inline content up to its end tag goes in the block, and the
// block stands in the text where the element does, so that it floats beside
// the line it starts in. Its values are on the stack already.
void THtmlParser::DoFloatedInline(Symbol symbol, TAlignKind side) {
    const Symbol endSymbol = ElementOf(symbol)->End.value_or(UnknownSy);
    TNesting nesting(Nesting);
    std::unique_ptr<TSection> line = std::move(Section);
    TBlock* block = nullptr;
    if (nesting.Allowed()) {
        block = &OpenBlock(MakeBlock());
    } else {
        Section = std::move(line);
        FinishSection();
    }
    NewSection();
    Next();
    for (int inner = 0; InSet(kInlineSymbols, Sy) && (Sy != endSymbol || inner > 0);) {
        if (Sy == symbol) ++inner;
        if (Sy == endSymbol) --inner;
        if (Sy == UnknownSy) Next();
        else DoTextAndInline();
    }
    FinishSection();
    PopFrame(symbol);
    if (block) {
        CloseBlock(*block);
        Section = std::move(line);
        EnsureSection();
        Section->AddFloatedBlock(symbol, *block, side == ALeft ? kAlignLeft : kAlignRight);
    }
    if (Sy == endSymbol) Next();
}

// A lone space before any section is dropped.
void THtmlParser::DoText() {
    if (!Section) {
        if (Token.Count() == 0 || Token.GetString() == L" ") return;
        NewSection();
    }
    AppendText(Token);
}

// Text keeps the element's background; a bordered element's box is recorded.
// An inline element or a control that its style makes a block stands on
// lines of its own: the text before and after it goes to other sections.
void THtmlParser::BreakAroundBlock(const TProperties& props) {
    if (props.ReadDisplay() != pdBlock) return;
    FinishSection();
    NewSection();
}

TProperties& THtmlParser::OpenInlineFrame(TProperties& props) {
    props.RefreshTextBackground();
    if (props.AnyVisibleBorder()) Document->RegisterInline(SourcePosition, props, true);
    return props;
}

void THtmlParser::ChangeFont() {
    if (Section) Section->ChangeFont(TopPtr());
    Next();
}

void THtmlParser::SetNoBreak(bool value) {
    NoBreak = value;
    Document->SetNoBreak(value);
}

void THtmlParser::DoA() {
    OpenLink();
    Next();
}

// Links do not nest: an A with HREF inside another closes the first.
void THtmlParser::OpenLink() {
    const TAttribute* href = Attributes.Find(HrefSy);
    if (href) {
        if (InLink) DoAEnd();
        InLink = true;
        const TAttribute* target = Attributes.Find(TargetSy);
        UrlTarget = std::make_shared<TUrlTarget>();
        UrlTarget->Assign(href->Text, target ? target->Text : L"", SourcePosition, Attributes);
        if (const TAttribute* tabIndex = Attributes.Find(TabindexSy)) UrlTarget->TabIndex = tabIndex->IntValue;
    }
    PushTag(L"a", Attributes, href ? L"link" : L"");
    if (Section) {
        Section->ChangeFont(TopPtr());
    } else {
        NewSection();
    }
    if (const TAttribute* name = Attributes.Find(NameSy)) {
        std::wstring anchor = UpperCase(name->Text);
        if (anchor.starts_with(L'#')) anchor.erase(0, 1);
        Document->AddChPosObject(anchor, SourcePosition);
        Section->KeepEmpty = true;
    }
    if (href) Section->SetLinkState(UrlTarget);
}

void THtmlParser::DoAEnd() {
    if (InLink) {
        UrlTarget->Last = SourcePosition;
        UrlTarget.reset();
        InLink = false;
    }
    PopTag(L"a");
    if (Section) {
        Section->ChangeFont(TopPtr());
        Section->SetLinkState(nullptr);
    }
}

void THtmlParser::DoImage() {
    EnsureSection();
    const Symbol kind = Sy;
    PushFrame(kind);
    Section->AddImage(kind, Attributes, TopPtr(), TagIndex);
    PopFrame(kind);
    Next();
}

void THtmlParser::DoFormControl() {
    AddFormControl();
    Next();
}

// BUTTON is a push button captioned with the text it holds (markup inside
// it is dropped): an INPUT of its TYPE, reset or button, else submit.
void THtmlParser::DoButton() {
    TAttributeList button;
    for (const TAttribute& attribute : Attributes.Items())
        if (attribute.Sym != TypeSy && attribute.Sym != ValueSy) button.Add(attribute);
    const TAttribute* typeAttribute = Attributes.Find(TypeSy);
    const std::wstring type = typeAttribute ? LowerCase(typeAttribute->Text) : L"";
    std::wstring caption;
    for (Next(); Sy == TextSy || Sy == BrSy || Sy == ImgSy || InSet(kPhraseSymbols, Sy); Next())
        if (Sy == TextSy) caption += Token.GetString();
    button.Add({TypeSy, L"TYPE", type == L"reset" || type == L"button" ? type : L"submit"});
    button.Add({ValueSy, L"VALUE", Trim(caption)});
    const Symbol end = Sy;
    Attributes = std::move(button);
    Sy = InputSy;
    AddFormControl();
    Sy = end;
    if (Sy == ButtonEndSy) Next();
}

// A SELECT reads its options, a TEXTAREA its text; a control outside any
// FORM joins an implicit form that lasts until the next FORM.
void THtmlParser::AddFormControl() {
    EnsureSection();
    const Symbol kind = Sy;
    PushFrame(kind);
    if (!CurrentForm) CurrentForm = &AddForm(*Document, TAttributeList());
    const TPropsPtr style = TopPtr();
    // A control placed out of its line (position: absolute or fixed) breaks
    // no line, whatever display its style gives it.
    const int position = style->ReadPosition();
    const bool inLine = position != posAbsolute && position != posFixed;
    if (inLine) BreakAroundBlock(*style);
    TFormControlObj& control = Section->AddFormControl(kind, Attributes, style, TagIndex, *CurrentForm);
    if (auto* options = dynamic_cast<TOptionsFormControlObj*>(&control)) DoSelectOptions(*options);
    if (auto* area = dynamic_cast<TTextAreaFormControlObj*>(&control)) DoTextArea(*area);
    control.ApplyStyle(*style);
    PopFrame(kind);
    if (inLine) BreakAroundBlock(*style);
}

void THtmlParser::DoSelectOptions(TOptionsFormControlObj& control) {
    const bool noBreak = NoBreak;
    NoBreak = false;
    Next();
    std::wstring text;
    bool selected = false, inOption = false;
    std::vector<std::wstring> attributes;
    auto finishOption = [&] {
        if (!inOption) return;
        control.AddOption(TrimControls(text), selected, std::move(attributes));
        inOption = false;
    };
    for (; !InSet(kOptionTerminators, Sy); Next()) {
        if (Sy == TextSy && inOption) {
            text += Token.GetString();
        } else if (Sy == OptionSy || Sy == OptionEndSy) {
            finishOption();
            if (Sy == OptionSy) {
                text.clear();
                selected = Attributes.Find(SelectedSy) != nullptr;
                attributes = Attributes.NameValueList();
                inOption = true;
            }
        }
    }
    finishOption();
    control.ResetValue();
    NoBreak = noBreak;
}

// The body is read raw, as lines: tags are text, references are decoded.
void THtmlParser::DoTextArea(TTextAreaFormControlObj& control) {
    std::wstring line;
    while (Ch != 0) {
        if (Ch == L'\r') {
            control.AddText(line + L"\r\n");
            line.clear();
            GetCh();
        } else if (Ch == L'&') {
            line += GetEntity(CodePage());
        } else if (Ch == L'<') {
            std::wstring tag;
            for (tag += Ch, GetCh(); Ch != 0 && Ch != L' ' && Ch != L'\r' && Ch != L'>'; GetCh()) tag += Ch;
            if (SameText(tag, L"</textarea")) break;
            line += tag;
        } else {
            line += Ch;
            GetCh();
        }
    }
    while (Ch != 0 && Ch != L'>') GetCh();
    if (Ch == L'>') GetCh();
    control.AddText(line);
    control.ResetValue();
}

// Every BR ends a text section.
void THtmlParser::DoBr() {
    if (const TAttribute* clear = Attributes.Find(ClearSy)) {
        FinishSection();
        NewSection();
        Section->ClearAttr = LowerCase(clear->Text);
        Section->SourcePos = TagIndex;
    } else {
        EnsureSection();
        Section->AppendChar(kLineBreakMarker, TagIndex);
        FinishSection();
        NewSection();
    }
    Next();
}

void THtmlParser::DoFont(Symbol symbol, bool inPre) {
    int size = 0;
    std::optional<TColor> color;
    std::wstring face;
    for (const TAttribute& attribute : Attributes.Items()) {
        switch (attribute.Sym) {
            case SizeSy: {
                const std::wstring& text = attribute.Text;
                int value = attribute.IntValue;
                if (text.size() > 1 && (text[0] == L'+' || text[0] == L'-')) value += BaseFontSize;
                size = std::clamp(value, 1, 7);
                if (symbol == BasefontSy) BaseFontSize = size;
                break;
            }
            case ColorSy:
                if (TColor c = clNone; ParseColor(attribute.Text, false, c)) color = c;
                break;
            case FaceSy:
                if (symbol == FontSy && !attribute.Text.empty()) face = attribute.Text;
                break;
            case CharsetSy: SetCharsetFromName(Top(), attribute.Text); break;
            default: break;
        }
    }
    TProperties& font = OpenInlineFrame(PushTag(L"font", Attributes));
    if (color) font.SetValueIfUnset(piColor, *color | PaletteRelativeFlag());
    if (size > 0) font.SetValueIfUnset(piFontSize, (inPre ? PreFontConv : FontConv)[static_cast<size_t>(size)]);
    if (const std::wstring family = face.empty() ? face : ResolveFontFamily(face); !family.empty())
        font.SetValueIfUnset(piFontFamily, family);
}

// The enclosing element and the buffer change, and stay changed after it ends.
bool THtmlParser::SetCharsetFromName(TProperties& props, std::wstring_view name) {
    const TBuffCharSetCodePageInfo* info = FindCharsetInfo(name);
    if (!info) return false;
    props.SetCharSetAndCodePage(info->Charset, info->CodePage);
    Buffer->SetCharset(info->Charset);
    const int before = Buffer->CodePage();
    Buffer->SetCodePage(info->CodePage);
    // The character after the tag was read ahead in the old code page.
    if (Buffer->CodePage() != before && IncludeStack.empty() && Ch != 0) {
        Buffer->SetPosition(SourcePosition);
        LineEnd = 0;
        GetCh();
    }
    return true;
}

void THtmlParser::DoMap() {
    ReadMap();
    Next();
}

// A map is kept only when /MAP ends it within three symbols other than AREA and text.
void THtmlParser::ReadMap() {
    auto map = std::make_unique<TMapItem>();
    if (const TAttribute* name = Attributes.Find(NameSy)) map->Name = UpperCase(name->Text);
    Next();
    for (int others = 0; Sy != MapEndSy && Sy != EofSy; Next()) {
        if (Sy == AreaSy) {
            map->AddArea(Attributes);
        } else if (Sy != TextSy && ++others == 3) {
            break;
        }
    }
    if (Sy == MapEndSy) Document->MapList.push_back(std::move(map));
}

void THtmlParser::DoPage() {
    FinishSection();
    auto page = std::make_unique<TPage>(Document, TopPtr());
    page->SourcePos = TagIndex;
    if (CurrentCell) CurrentCell->AddSection(std::move(page), TagIndex);
    Next();
}

}  // namespace kf
