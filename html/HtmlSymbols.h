#pragma once
// The vocabulary of the HTML parser: one enumeration of the element start
// and end tags, the attributes and the parser's own tokens, and the lookups
// of element, attribute and entity names.
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace kf {

// An attribute named like an element (TITLE, STYLE, SPAN ...) shares its
// start symbol; TextSy, the TEXT attribute, is also the symbol of a text token.
enum class Symbol : uint8_t {
    HtmlSy, HtmlEndSy, TitleSy, TitleEndSy, BodySy, BodyEndSy, HeadSy, HeadEndSy, BSy, BEndSy, ISy, IEndSy, HSy,
    HEndSy, EmSy, EmEndSy, StrongSy, StrongEndSy, USy, UEndSy, CiteSy, CiteEndSy, VarSy, VarEndSy, TtSy, TtEndSy,
    CodeSy, CodeEndSy, KbdSy, KbdEndSy, SampSy, SampEndSy, OlSy, OlEndSy, UlSy, UlEndSy, DirSy, DirEndSy, MenuSy,
    MenuEndSy, DlSy, DlEndSy, ASy, AEndSy, AddressSy, AddressEndSy, BlockquoteSy, BlockquoteEndSy, PreSy, PreEndSy,
    CenterSy, CenterEndSy, TableSy, TableEndSy, TdSy, TdEndSy, ThSy, ThEndSy, CaptionSy, CaptionEndSy, FormSy,
    FormEndSy, TextareaSy, TextareaEndSy, SelectSy, SelectEndSy, OptionSy, OptionEndSy, FontSy, FontEndSy, SubSy,
    SubEndSy, SupSy, SupEndSy, BigSy, BigEndSy, SmallSy, SmallEndSy, PSy, PEndSy, MapSy, MapEndSy, FramesetSy,
    FramesetEndSy, NoframesSy, NoframesEndSy, ScriptSy, ScriptEndSy, DivSy, DivEndSy, SSy, SEndSy, StrikeSy,
    StrikeEndSy, TrSy, TrEndSy, NobrSy, NobrEndSy, StyleSy, StyleEndSy, SpanSy, SpanEndSy, ColgroupSy, ColgroupEndSy,
    LabelSy, LabelEndSy, TheadSy, TheadEndSy, TbodySy, TbodyEndSy, TfootSy, TfootEndSy, ObjectSy, ObjectEndSy, DdSy,
    DdEndSy, DtSy, DtEndSy, LiSy, LiEndSy, FieldsetSy, FieldsetEndSy, LegendSy, LegendEndSy, BrSy, HrSy, ImgSy,
    BaseSy, ButtonSy, InputSy, SelectedSy, BasefontSy, AreaSy, FrameSy, PageSy, BgsoundSy, WrapSy, MetaSy, PanelSy,
    WbrSy, LinkSy, ColSy, ParamSy, ReadonlySy, HeaderSy, HeaderEndSy, SectionSy, SectionEndSy, NavSy, NavEndSy,
    ArticleSy, ArticleEndSy, AsideSy, AsideEndSy, FooterSy, FooterEndSy, HgroupSy, HgroupEndSy, MarkSy, MarkEndSy,
    HrefSy, NameSy, SrcSy, AltSy, AlignSy, TextSy, BgcolorSy, BackgroundSy, ColspanSy, RowspanSy, BorderSy,
    CellpaddingSy, CellspacingSy, ValignSy, WidthSy, StartSy, ValueSy, TypeSy, CheckboxSy, RadioSy, MethodSy,
    ActionSy, CheckedSy, SizeSy, MaxlengthSy, ColsSy, RowsSy, MultipleSy, FaceSy, ColorSy, TranspSy, ClearSy,
    IsmapSy, BordercolorSy, UsemapSy, ShapeSy, CoordsSy, NohrefSy, HeightSy, PlainSy, TargetSy, NoresizeSy,
    ScrollingSy, HspaceSy, LanguageSy, FrameborderSy, MarginwidthSy, MarginheightSy, LoopSy, OnclickSy, NoshadeSy,
    HttpEquivSy, ContentSy, EnctypeSy, VlinkSy, OlinkSy, ActiveSy, VspaceSy, ClassSy, IdSy, RelSy, RevSy, NowrapSy,
    BordercolorlightSy, BordercolordarkSy, CharsetSy, RatioSy, OnfocusSy, OnblurSy, OnchangeSy, TabindexSy,
    BgpropertiesSy, DisabledSy, TopmarginSy, LeftmarginSy, MediaSy, UnknownSy, EofSy, UnknownAttrSy, EolSy, NoListSy,
    ButtonEndSy, Spare2Sy,
};

inline constexpr size_t kSymbolCount = static_cast<size_t>(Symbol::Spare2Sy) + 1;

// The parser's terminator sets.
using TSymbolSet = std::bitset<kSymbolCount>;

inline TSymbolSet SymbolSet(std::initializer_list<Symbol> symbols) {
    TSymbolSet set;
    for (Symbol symbol : symbols) set.set(static_cast<size_t>(symbol));
    return set;
}

inline bool InSet(const TSymbolSet& set, Symbol symbol) { return set.test(static_cast<size_t>(symbol)); }

struct TResWord {
    std::wstring_view Name;  // upper case
    Symbol Start;
    std::optional<Symbol> End;  // none for an element without an end tag
};

// Lookups by the name as the tokenizer hands it over: tag and attribute
// names upper-cased, entity names as written (case matters).
const TResWord* FindElement(std::wstring_view upperName);
std::optional<Symbol> FindAttribute(std::wstring_view upperName);
std::optional<char32_t> FindEntity(std::wstring_view name);

// The element that a start or end symbol belongs to; null for any other symbol.
const TResWord* ElementOf(Symbol symbol);
// The lower-case element or attribute name of a symbol ("b", "td",
// "http-equiv"); empty for the parser's own tokens.
std::wstring_view SymbolName(Symbol symbol);

}  // namespace kf
