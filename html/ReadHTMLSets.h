#pragma once
// The symbol sets the parser's element procedures dispatch on and stop at,
// and the bound on how deep their recursion goes. Only the parser's own
// sources include it: it brings the symbol names into the namespace.
#include "html/HtmlSymbols.h"

namespace kf {

using enum Symbol;

// Deeper block and list nesting is read flat into the innermost container
// allowed, so that hostile nesting cannot exhaust the stack.
inline constexpr int kMaxNesting = 200;

class TNesting {
public:
    explicit TNesting(int& depth) : depth_(depth) { ++depth_; }
    ~TNesting() { --depth_; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    bool Allowed() const { return depth_ <= kMaxNesting; }

private:
    int& depth_;
};

inline bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The font-style and phrase elements, with their end symbols.
inline const TSymbolSet kPhraseSymbols = SymbolSet({
    BSy, BEndSy, ISy, IEndSy, EmSy, EmEndSy, StrongSy, StrongEndSy, USy, UEndSy, CiteSy, CiteEndSy, VarSy, VarEndSy,
    TtSy, TtEndSy, CodeSy, CodeEndSy, KbdSy, KbdEndSy, SampSy, SampEndSy, SubSy, SubEndSy, SupSy, SupEndSy, BigSy,
    BigEndSy, SmallSy, SmallEndSy, SSy, SEndSy, StrikeSy, StrikeEndSy, SpanSy, SpanEndSy, LabelSy, LabelEndSy,
    FontSy, FontEndSy, NobrSy, NobrEndSy,
});

// What a paragraph accepts (MARK is not among them: it ends a paragraph).
inline const TSymbolSet kInlineSymbols = kPhraseSymbols | SymbolSet({
    BrSy, ImgSy, ASy, AEndSy, UnknownSy, TextSy, InputSy, TextareaSy, TextareaEndSy, SelectSy, BasefontSy, MapSy,
    PageSy, ScriptSy, ScriptEndSy, PanelSy, WbrSy, ObjectSy, ObjectEndSy, ButtonSy,
});

// What the body loop hands to the inline procedure.
inline const TSymbolSet kBodyInlineSymbols = (kInlineSymbols | SymbolSet({
    HSy, HEndSy, HrSy, PreSy, TableSy, MarkSy, MarkEndSy,
})) & ~SymbolSet({UnknownSy, ScriptEndSy});

// What a heading hands to the inline procedure.
inline const TSymbolSet kHeadingInlineSymbols =
    (kInlineSymbols & ~SymbolSet({MapSy, PageSy, UnknownSy})) | SymbolSet({HrSy, MarkSy});

inline const TSymbolSet kDivisionSymbols =
    SymbolSet({DivSy, HeaderSy, SectionSy, NavSy, ArticleSy, AsideSy, FooterSy, HgroupSy});

inline const TSymbolSet kBlockElementSymbols =
    kDivisionSymbols | SymbolSet({AddressSy, BlockquoteSy, CenterSy, FieldsetSy, LegendSy, FormSy});

inline const TSymbolSet kListSymbols = SymbolSet({OlSy, UlSy, DirSy, MenuSy, DlSy});

// What a list item accepts as inline content.
inline const TSymbolSet kItemContentSymbols =
    (kInlineSymbols & ~SymbolSet({UnknownSy})) | SymbolSet({HSy, MarkSy, MarkEndSy});

// What a list body hands to the inline procedure: text may stand outside any item.
inline const TSymbolSet kListContentSymbols =
    (kItemContentSymbols & ~SymbolSet({ScriptEndSy})) | SymbolSet({HEndSy, HrSy, PreSy, TableSy});

inline const TSymbolSet kOptionTerminators = SymbolSet({
    PSy, EofSy, TableEndSy, TdSy, TdEndSy, TrSy, TrEndSy, ThSy, ThEndSy, CaptionSy, CaptionEndSy, InputSy,
    SelectEndSy, ColSy, ColgroupSy, TheadSy, TbodySy, TfootSy, TheadEndSy, TbodyEndSy, TfootEndSy,
});

inline const TSymbolSet kCellTerminators = SymbolSet({
    TableEndSy, TdSy, TdEndSy, TrSy, TrEndSy, ThSy, ThEndSy, CaptionSy, CaptionEndSy, ColSy, ColgroupSy, TheadSy,
    TbodySy, TfootSy, TheadEndSy, TbodyEndSy, TfootEndSy,
});

}  // namespace kf
