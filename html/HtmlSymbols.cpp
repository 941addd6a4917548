#include "html/HtmlSymbols.h"

#include <algorithm>
#include <array>
#include <string>

namespace kf {
namespace {

struct TSymbolRec {
    std::wstring_view Name;  // upper case
    Symbol Sym;
};

struct TEntity {
    std::wstring_view Name;
    char32_t Value;
};

// Each table is sorted by name (ordinal), for binary search.
constexpr TResWord kElements[] = {
    {L"A", Symbol::ASy, Symbol::AEndSy},
    {L"ADDRESS", Symbol::AddressSy, Symbol::AddressEndSy},
    {L"AREA", Symbol::AreaSy, std::nullopt},
    {L"ARTICLE", Symbol::ArticleSy, Symbol::ArticleEndSy},
    {L"ASIDE", Symbol::AsideSy, Symbol::AsideEndSy},
    {L"B", Symbol::BSy, Symbol::BEndSy},
    {L"BASE", Symbol::BaseSy, std::nullopt},
    {L"BASEFONT", Symbol::BasefontSy, std::nullopt},
    {L"BGSOUND", Symbol::BgsoundSy, std::nullopt},
    {L"BIG", Symbol::BigSy, Symbol::BigEndSy},
    {L"BLOCKQUOTE", Symbol::BlockquoteSy, Symbol::BlockquoteEndSy},
    {L"BODY", Symbol::BodySy, Symbol::BodyEndSy},
    {L"BR", Symbol::BrSy, std::nullopt},
    {L"BUTTON", Symbol::ButtonSy, Symbol::ButtonEndSy},
    {L"CAPTION", Symbol::CaptionSy, Symbol::CaptionEndSy},
    {L"CENTER", Symbol::CenterSy, Symbol::CenterEndSy},
    {L"CITE", Symbol::CiteSy, Symbol::CiteEndSy},
    {L"CODE", Symbol::CodeSy, Symbol::CodeEndSy},
    {L"COL", Symbol::ColSy, std::nullopt},
    {L"COLGROUP", Symbol::ColgroupSy, Symbol::ColgroupEndSy},
    {L"DD", Symbol::DdSy, Symbol::DdEndSy},
    {L"DIR", Symbol::DirSy, Symbol::DirEndSy},
    {L"DIV", Symbol::DivSy, Symbol::DivEndSy},
    {L"DL", Symbol::DlSy, Symbol::DlEndSy},
    {L"DT", Symbol::DtSy, Symbol::DtEndSy},
    {L"EM", Symbol::EmSy, Symbol::EmEndSy},
    {L"FIELDSET", Symbol::FieldsetSy, Symbol::FieldsetEndSy},
    {L"FONT", Symbol::FontSy, Symbol::FontEndSy},
    {L"FOOTER", Symbol::FooterSy, Symbol::FooterEndSy},
    {L"FORM", Symbol::FormSy, Symbol::FormEndSy},
    {L"FRAME", Symbol::FrameSy, std::nullopt},
    {L"FRAMESET", Symbol::FramesetSy, Symbol::FramesetEndSy},
    {L"H", Symbol::HSy, Symbol::HEndSy},
    {L"HEAD", Symbol::HeadSy, Symbol::HeadEndSy},
    {L"HEADER", Symbol::HeaderSy, Symbol::HeaderEndSy},
    {L"HGROUP", Symbol::HgroupSy, Symbol::HgroupEndSy},
    {L"HR", Symbol::HrSy, std::nullopt},
    {L"HTML", Symbol::HtmlSy, Symbol::HtmlEndSy},
    {L"I", Symbol::ISy, Symbol::IEndSy},
    {L"IMG", Symbol::ImgSy, std::nullopt},
    {L"INPUT", Symbol::InputSy, std::nullopt},
    {L"KBD", Symbol::KbdSy, Symbol::KbdEndSy},
    {L"LABEL", Symbol::LabelSy, Symbol::LabelEndSy},
    {L"LEGEND", Symbol::LegendSy, Symbol::LegendEndSy},
    {L"LI", Symbol::LiSy, Symbol::LiEndSy},
    {L"LINK", Symbol::LinkSy, std::nullopt},
    {L"MAP", Symbol::MapSy, Symbol::MapEndSy},
    {L"MARK", Symbol::MarkSy, Symbol::MarkEndSy},
    {L"MENU", Symbol::MenuSy, Symbol::MenuEndSy},
    {L"META", Symbol::MetaSy, std::nullopt},
    {L"NAV", Symbol::NavSy, Symbol::NavEndSy},
    {L"NOBR", Symbol::NobrSy, Symbol::NobrEndSy},
    {L"NOFRAMES", Symbol::NoframesSy, Symbol::NoframesEndSy},
    {L"OBJECT", Symbol::ObjectSy, Symbol::ObjectEndSy},
    {L"OL", Symbol::OlSy, Symbol::OlEndSy},
    {L"OPTION", Symbol::OptionSy, Symbol::OptionEndSy},
    {L"P", Symbol::PSy, Symbol::PEndSy},
    {L"PAGE", Symbol::PageSy, std::nullopt},
    {L"PANEL", Symbol::PanelSy, std::nullopt},
    {L"PARAM", Symbol::ParamSy, std::nullopt},
    {L"PRE", Symbol::PreSy, Symbol::PreEndSy},
    {L"READONLY", Symbol::ReadonlySy, std::nullopt},
    {L"S", Symbol::SSy, Symbol::SEndSy},
    {L"SAMP", Symbol::SampSy, Symbol::SampEndSy},
    {L"SCRIPT", Symbol::ScriptSy, Symbol::ScriptEndSy},
    {L"SECTION", Symbol::SectionSy, Symbol::SectionEndSy},
    {L"SELECT", Symbol::SelectSy, Symbol::SelectEndSy},
    {L"SELECTED", Symbol::SelectedSy, std::nullopt},
    {L"SMALL", Symbol::SmallSy, Symbol::SmallEndSy},
    {L"SPAN", Symbol::SpanSy, Symbol::SpanEndSy},
    {L"STRIKE", Symbol::StrikeSy, Symbol::StrikeEndSy},
    {L"STRONG", Symbol::StrongSy, Symbol::StrongEndSy},
    {L"STYLE", Symbol::StyleSy, Symbol::StyleEndSy},
    {L"SUB", Symbol::SubSy, Symbol::SubEndSy},
    {L"SUP", Symbol::SupSy, Symbol::SupEndSy},
    {L"TABLE", Symbol::TableSy, Symbol::TableEndSy},
    {L"TBODY", Symbol::TbodySy, Symbol::TbodyEndSy},
    {L"TD", Symbol::TdSy, Symbol::TdEndSy},
    {L"TEXTAREA", Symbol::TextareaSy, Symbol::TextareaEndSy},
    {L"TFOOT", Symbol::TfootSy, Symbol::TfootEndSy},
    {L"TH", Symbol::ThSy, Symbol::ThEndSy},
    {L"THEAD", Symbol::TheadSy, Symbol::TheadEndSy},
    {L"TITLE", Symbol::TitleSy, Symbol::TitleEndSy},
    {L"TR", Symbol::TrSy, Symbol::TrEndSy},
    {L"TT", Symbol::TtSy, Symbol::TtEndSy},
    {L"U", Symbol::USy, Symbol::UEndSy},
    {L"UL", Symbol::UlSy, Symbol::UlEndSy},
    {L"VAR", Symbol::VarSy, Symbol::VarEndSy},
    {L"WBR", Symbol::WbrSy, std::nullopt},
    {L"WRAP", Symbol::WrapSy, std::nullopt},
};

constexpr TSymbolRec kAttributes[] = {
    {L"ACTION", Symbol::ActionSy},
    {L"ACTIVE", Symbol::ActiveSy},
    {L"ALIGN", Symbol::AlignSy},
    {L"ALT", Symbol::AltSy},
    {L"BACKGROUND", Symbol::BackgroundSy},
    {L"BGCOLOR", Symbol::BgcolorSy},
    {L"BGPROPERTIES", Symbol::BgpropertiesSy},
    {L"BORDER", Symbol::BorderSy},
    {L"BORDERCOLOR", Symbol::BordercolorSy},
    {L"BORDERCOLORDARK", Symbol::BordercolordarkSy},
    {L"BORDERCOLORLIGHT", Symbol::BordercolorlightSy},
    {L"CELLPADDING", Symbol::CellpaddingSy},
    {L"CELLSPACING", Symbol::CellspacingSy},
    {L"CHARSET", Symbol::CharsetSy},
    {L"CHECKBOX", Symbol::CheckboxSy},
    {L"CHECKED", Symbol::CheckedSy},
    {L"CLASS", Symbol::ClassSy},
    {L"CLEAR", Symbol::ClearSy},
    {L"COLOR", Symbol::ColorSy},
    {L"COLS", Symbol::ColsSy},
    {L"COLSPAN", Symbol::ColspanSy},
    {L"CONTENT", Symbol::ContentSy},
    {L"COORDS", Symbol::CoordsSy},
    {L"DISABLED", Symbol::DisabledSy},
    {L"ENCTYPE", Symbol::EnctypeSy},
    {L"FACE", Symbol::FaceSy},
    {L"FRAMEBORDER", Symbol::FrameborderSy},
    {L"HEIGHT", Symbol::HeightSy},
    {L"HREF", Symbol::HrefSy},
    {L"HSPACE", Symbol::HspaceSy},
    {L"HTTP-EQUIV", Symbol::HttpEquivSy},
    {L"ID", Symbol::IdSy},
    {L"ISMAP", Symbol::IsmapSy},
    {L"LABEL", Symbol::LabelSy},
    {L"LANGUAGE", Symbol::LanguageSy},
    {L"LEFTMARGIN", Symbol::LeftmarginSy},
    {L"LINK", Symbol::LinkSy},
    {L"LOOP", Symbol::LoopSy},
    {L"MARGINHEIGHT", Symbol::MarginheightSy},
    {L"MARGINWIDTH", Symbol::MarginwidthSy},
    {L"MAXLENGTH", Symbol::MaxlengthSy},
    {L"MEDIA", Symbol::MediaSy},
    {L"METHOD", Symbol::MethodSy},
    {L"MULTIPLE", Symbol::MultipleSy},
    {L"NAME", Symbol::NameSy},
    {L"NOHREF", Symbol::NohrefSy},
    {L"NORESIZE", Symbol::NoresizeSy},
    {L"NOSHADE", Symbol::NoshadeSy},
    {L"NOWRAP", Symbol::NowrapSy},
    {L"OLINK", Symbol::OlinkSy},
    {L"ONBLUR", Symbol::OnblurSy},
    {L"ONCHANGE", Symbol::OnchangeSy},
    {L"ONCLICK", Symbol::OnclickSy},
    {L"ONFOCUS", Symbol::OnfocusSy},
    {L"PLAIN", Symbol::PlainSy},
    {L"RADIO", Symbol::RadioSy},
    {L"RATIO", Symbol::RatioSy},
    {L"READONLY", Symbol::ReadonlySy},
    {L"REL", Symbol::RelSy},
    {L"REV", Symbol::RevSy},
    {L"ROWS", Symbol::RowsSy},
    {L"ROWSPAN", Symbol::RowspanSy},
    {L"SCROLLING", Symbol::ScrollingSy},
    {L"SELECTED", Symbol::SelectedSy},
    {L"SHAPE", Symbol::ShapeSy},
    {L"SIZE", Symbol::SizeSy},
    {L"SPAN", Symbol::SpanSy},
    {L"SRC", Symbol::SrcSy},
    {L"START", Symbol::StartSy},
    {L"STYLE", Symbol::StyleSy},
    {L"TABINDEX", Symbol::TabindexSy},
    {L"TARGET", Symbol::TargetSy},
    {L"TEXT", Symbol::TextSy},
    {L"TITLE", Symbol::TitleSy},
    {L"TOPMARGIN", Symbol::TopmarginSy},
    {L"TRANSP", Symbol::TranspSy},
    {L"TYPE", Symbol::TypeSy},
    {L"USEMAP", Symbol::UsemapSy},
    {L"VALIGN", Symbol::ValignSy},
    {L"VALUE", Symbol::ValueSy},
    {L"VLINK", Symbol::VlinkSy},
    {L"VSPACE", Symbol::VspaceSy},
    {L"WIDTH", Symbol::WidthSy},
    {L"WRAP", Symbol::WrapSy},
};

constexpr TEntity kEntities[] = {
    {L"AElig", 198}, {L"Aacute", 193}, {L"Acirc", 194}, {L"Agrave", 192}, {L"Alpha", 913}, {L"Aring", 197},
    {L"Atilde", 195}, {L"Auml", 196}, {L"Beta", 914}, {L"Ccedil", 199}, {L"Chi", 935}, {L"Dagger", 8225},
    {L"Delta", 916}, {L"ETH", 208}, {L"Eacute", 201}, {L"Ecirc", 202}, {L"Egrave", 200}, {L"Epsilon", 917},
    {L"Eta", 919}, {L"Euml", 203}, {L"Gamma", 915}, {L"Iacute", 205}, {L"Icirc", 206}, {L"Igrave", 204},
    {L"Iota", 921}, {L"Iuml", 207}, {L"Kappa", 922}, {L"Lambda", 923}, {L"Mu", 924}, {L"Ntilde", 209}, {L"Nu", 925},
    {L"OElig", 338}, {L"Oacute", 211}, {L"Ocirc", 212}, {L"Ograve", 210}, {L"Omega", 937}, {L"Omicron", 927},
    {L"Oslash", 216}, {L"Otilde", 213}, {L"Ouml", 214}, {L"Phi", 934}, {L"Pi", 928}, {L"Prime", 8243}, {L"Psi", 936},
    {L"Rho", 929}, {L"Scaron", 352}, {L"Sigma", 931}, {L"THORN", 222}, {L"Tau", 932}, {L"Theta", 920},
    {L"Uacute", 218}, {L"Ucirc", 219}, {L"Ugrave", 217}, {L"Upsilon", 933}, {L"Uuml", 220}, {L"Xi", 926},
    {L"Yacute", 221}, {L"Yuml", 376}, {L"Zeta", 918}, {L"aacute", 225}, {L"acirc", 226}, {L"acute", 180},
    {L"aelig", 230}, {L"agrave", 224}, {L"alefsym", 8501}, {L"alpha", 945}, {L"amp", 38}, {L"and", 8743},
    {L"ang", 8736}, {L"apos", 8217}, {L"aring", 229}, {L"asymp", 8776}, {L"atilde", 227}, {L"auml", 228},
    {L"bdquo", 8222}, {L"beta", 946}, {L"brvbar", 166}, {L"bull", 8226}, {L"cap", 8745}, {L"ccedil", 231},
    {L"cedil", 184}, {L"cent", 162}, {L"chi", 967}, {L"circ", 710}, {L"clubs", 9827}, {L"cong", 8773},
    {L"copy", 169}, {L"crarr", 8629}, {L"cup", 8746}, {L"curren", 164}, {L"dArr", 8659}, {L"dagger", 8224},
    {L"darr", 8595}, {L"deg", 176}, {L"delta", 948}, {L"diams", 9830}, {L"divide", 247}, {L"eacute", 233},
    {L"ecirc", 234}, {L"egrave", 232}, {L"empty", 8709}, {L"emsp", 8195}, {L"ensp", 8194}, {L"epsilon", 949},
    {L"equiv", 8801}, {L"eta", 951}, {L"eth", 240}, {L"euml", 235}, {L"euro", 8364}, {L"exist", 8707},
    {L"fnof", 402}, {L"forall", 8704}, {L"frac12", 189}, {L"frac14", 188}, {L"frac34", 190}, {L"frasl", 8260},
    {L"gamma", 947}, {L"ge", 8805}, {L"gt", 62}, {L"hArr", 8660}, {L"harr", 8596}, {L"hearts", 9829},
    {L"hellip", 8230}, {L"iacute", 237}, {L"icirc", 238}, {L"iexcl", 161}, {L"igrave", 236}, {L"image", 8465},
    {L"infin", 8734}, {L"int", 8747}, {L"iota", 953}, {L"iquest", 191}, {L"isin", 8712}, {L"iuml", 239},
    {L"kappa", 954}, {L"lArr", 8656}, {L"lambda", 955}, {L"lang", 9001}, {L"laquo", 171}, {L"larr", 8592},
    {L"lceil", 8968}, {L"ldquo", 8220}, {L"le", 8804}, {L"lfloor", 8970}, {L"lowast", 8727}, {L"loz", 9674},
    {L"lrm", 8206}, {L"lsaquo", 8249}, {L"lsquo", 8216}, {L"lt", 60}, {L"macr", 175}, {L"mdash", 8212},
    {L"micro", 181}, {L"middot", 183}, {L"minus", 8722}, {L"mu", 956}, {L"nabla", 8711}, {L"nbsp", 160},
    {L"ndash", 8211}, {L"ne", 8800}, {L"ni", 8715}, {L"not", 172}, {L"notin", 8713}, {L"nsub", 8836},
    {L"ntilde", 241}, {L"nu", 957}, {L"oacute", 243}, {L"ocirc", 244}, {L"oelig", 339}, {L"ograve", 242},
    {L"oline", 8254}, {L"omega", 969}, {L"omicron", 959}, {L"oplus", 8853}, {L"or", 8744}, {L"ordf", 170},
    {L"ordm", 186}, {L"oslash", 248}, {L"otilde", 245}, {L"otimes", 8855}, {L"ouml", 246}, {L"para", 182},
    {L"part", 8706}, {L"permil", 8240}, {L"perp", 8869}, {L"phi", 966}, {L"pi", 960}, {L"piv", 982},
    {L"plusmn", 177}, {L"pound", 163}, {L"prime", 8242}, {L"prod", 8719}, {L"prop", 8733}, {L"psi", 968},
    {L"quot", 34}, {L"rArr", 8658}, {L"radic", 8730}, {L"rang", 9002}, {L"raquo", 187}, {L"rarr", 8594},
    {L"rceil", 8969}, {L"rdquo", 8221}, {L"real", 8476}, {L"reg", 174}, {L"rfloor", 8971}, {L"rho", 961},
    {L"rlm", 8207}, {L"rsaquo", 8250}, {L"rsquo", 8217}, {L"sbquo", 8218}, {L"scaron", 353}, {L"sdot", 8901},
    {L"sect", 167}, {L"shy", 173}, {L"sigma", 963}, {L"sigmaf", 962}, {L"sim", 8764}, {L"spades", 9824},
    {L"sub", 8834}, {L"sube", 8838}, {L"sum", 8721}, {L"sup", 8835}, {L"sup1", 185}, {L"sup2", 178}, {L"sup3", 179},
    {L"supe", 8839}, {L"szlig", 223}, {L"tau", 964}, {L"there4", 8756}, {L"theta", 952}, {L"thetasym", 977},
    {L"thinsp", 8201}, {L"thorn", 254}, {L"tilde", 732}, {L"times", 215}, {L"trade", 8482}, {L"uArr", 8657},
    {L"uacute", 250}, {L"uarr", 8593}, {L"ucirc", 251}, {L"ugrave", 249}, {L"uml", 168}, {L"upsih", 978},
    {L"upsilon", 965}, {L"uuml", 252}, {L"weierp", 8472}, {L"xi", 958}, {L"yacute", 253}, {L"yen", 165},
    {L"yuml", 255}, {L"zeta", 950}, {L"zwj", 8205}, {L"zwnj", 8204},
};

static_assert(std::ranges::is_sorted(kElements, {}, &TResWord::Name));
static_assert(std::ranges::is_sorted(kAttributes, {}, &TSymbolRec::Name));
static_assert(std::ranges::is_sorted(kEntities, {}, &TEntity::Name));
static_assert(std::size(kElements) == 90 && std::size(kEntities) == 253);

template <typename Table>
auto Find(const Table& table, std::wstring_view name) -> decltype(&table[0]) {
    auto it = std::ranges::lower_bound(table, name, {}, [](const auto& row) { return row.Name; });
    return it != std::end(table) && it->Name == name ? &*it : nullptr;
}

struct DerivedTables {
    std::array<const TResWord*, kSymbolCount> Elements{};
    std::array<std::wstring, kSymbolCount> Names;

    DerivedTables() {
        for (const TResWord& element : kElements) {
            Set(element.Start, element.Name, &element);
            if (element.End) Set(*element.End, element.Name, &element);
        }
        for (const TSymbolRec& attribute : kAttributes) Set(attribute.Sym, attribute.Name, nullptr);
    }

    void Set(Symbol symbol, std::wstring_view name, const TResWord* element) {
        size_t i = static_cast<size_t>(symbol);
        if (element) Elements[i] = element;
        Names[i].clear();
        for (wchar_t c : name) Names[i] += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
};

const DerivedTables& Derived() {
    static const DerivedTables tables;
    return tables;
}

}  // namespace

const TResWord* FindElement(std::wstring_view upperName) { return Find(kElements, upperName); }

std::optional<Symbol> FindAttribute(std::wstring_view upperName) {
    const TSymbolRec* row = Find(kAttributes, upperName);
    return row ? std::optional(row->Sym) : std::nullopt;
}

std::optional<char32_t> FindEntity(std::wstring_view name) {
    const TEntity* row = Find(kEntities, name);
    return row ? std::optional(row->Value) : std::nullopt;
}

const TResWord* ElementOf(Symbol symbol) { return Derived().Elements[static_cast<size_t>(symbol)]; }

std::wstring_view SymbolName(Symbol symbol) { return Derived().Names[static_cast<size_t>(symbol)]; }

}  // namespace kf
