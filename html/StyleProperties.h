#pragma once
// The style values of one element of a document being parsed, or of one
// rule of a style list: the 64 properties, which of them the element set
// itself, and the cascade that fills them from the parent and the rules.
#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "html/BoxValues.h"
#include "html/HtmlFonts.h"
#include "html/StyleTypes.h"

namespace kf {

class TPropStack;

enum TTextTransform { kTransformNone, kTransformUpper, kTransformLower, kTransformCapitalize };
class TStyleList;
struct TSelectorSubject;

// What an element looks like to the rules: the parser gives its classes
// joined with "." and its pseudo-class state ("link", "visited", "hover").
struct TElementIdentity {
    std::wstring Tag, Classes, ID, Pseudo, Title;
};

class TProperties {
public:
    TProperties() : TProperties(nullptr, false) {}
    explicit TProperties(bool quirksLayout) : TProperties(nullptr, quirksLayout) {}
    TProperties(TPropStack* stack, bool quirksLayout);
    ~TProperties();
    TProperties(const TProperties&) = delete;
    TProperties& operator=(const TProperties&) = delete;

    void CopyValuesFrom(const TProperties& source);
    // Everything but the cached font, the link fonts copied.
    std::shared_ptr<TProperties> Clone() const;
    // The values, the character set and the default face; the tag becomes "default".
    void CopyDefaultsFrom(const TProperties& source);

    // The cascade: a fresh set takes what it inherits from Parent, is pushed,
    // then takes the matching rules of Styles and the style attribute.
    // Index is the element's own position on its stack.
    void InheritFrom(std::wstring_view tag, const TProperties& parent);
    void ApplyStyles(const TStyleList& styles, const TElementIdentity& element,
                     std::shared_ptr<const TProperties> styleProps, int index);
    // After a misnested element was removed below this one: every value the
    // element did not set itself is taken again from the new parent.
    void Reinherit(const TProperties& parent, const TStyleList& styles, int index);

    // Presentational attributes: a value the element set through a rule or its
    // style attribute stays.
    void SetValueIfUnset(TPropIndex index, const TPropValue& value);
    // The style attribute parser's sink: unknown names are ignored.
    void SetValueByName(std::wstring_view name, const std::wstring& value);
    void SetValueByIndex(TPropIndex index, const std::wstring& value);

    void SetCharSet(int charset);
    void SetCodePage(int codePage);
    void SetCharSetAndCodePage(int charset, int codePage);
    // Text inside an element with its own background keeps that colour.
    void RefreshTextBackground();

    // Fonts.
    void FillFontInfo(ThtFontInfo& info) const;
    // A new copy the caller owns; the element keeps its own in CachedFont.
    std::unique_ptr<TMyFont> MakeFont();
    // The element's own font, made on first use.
    const TMyFont& Font();

    // Decoded single properties.
    bool ReadBackgroundImage(std::wstring& url) const;
    std::wstring ReadListStyleImage() const;
    bool ReadVerticalAlign(TAlignKind& align) const;
    bool ReadFloat(TAlignKind& align) const;
    // Clear is read once: the value is emptied by the read.
    bool ReadClear(int& clear);
    TPropDisplay ReadDisplay() const;
    TListStyleKind ReadListStyleType() const;
    int ReadPosition() const;
    int ReadVisibility() const;
    int ReadZIndex() const;
    bool HidesOverflow() const;
    bool CollapsesBorders() const;
    bool ShowsEmptyCells() const;
    // caption-side: bottom.
    bool CaptionBelow() const;
    void ReadPageBreaks(bool& before, bool& after, bool& inside) const;
    // kTransformNone, kTransformUpper, kTransformLower or kTransformCapitalize.
    int ReadTextTransform() const;
    std::wstring ReadFontVariant() const;
    TColor ReadBackgroundColor() const;
    TColor ReadOwnColor() const;
    bool ReadBorderStyle(TPropIndex side, TBorderLineStyle& style) const;
    bool AnyBorderStyle() const;
    bool AnyVisibleBorder() const;
    bool AnyBorderWidth() const;
    // Pixels; -1 for "normal" or no value.
    int ReadLineHeight(int fontHeight) const;
    int ReadTextIndent(bool& isPercent) const;

    // Box values: properties piBackgroundColor .. piLeft with border styles
    // as numbers and border colours checked (else the text colour when
    // UseTextColour, else UnsetValue).
    void CopyBoxValues(TVMarginArray& vm, bool useTextColour) const;
    void ReadBackgroundPlacement(int emSize, int exSize, TBackgroundPlacement& p) const;

    TPropStack* PropStack = nullptr;
    std::unique_ptr<TMyFont> CachedFont;
    bool HasLinkFonts = false;
    std::wstring DefaultFontName;
    bool QuirksLayout = false;
    // For a rule of a style list ElemTag holds the rule key.
    std::wstring ElemTag, ElemClasses, ElemID, ElemPseudo, ElemTitle;
    std::shared_ptr<const TProperties> ElemStyle;  // the style attribute's values
    TColor FontBG = clNone;
    int ElemCharSet = DEFAULT_CHARSET;
    int ElemCodePage = 0;
    int EmSize = 0, ExSize = 0;
    std::array<TPropValue, kPropCount> Props;
    std::bitset<kPropCount> IsSet;
    // A rule's or a style attribute's declarations, per property: when it
    // was declared (the style list's count; 0 for the built-in sheet) with
    // kImportant for "!important"; empty while none was recorded.
    static constexpr uint32_t kImportant = 0x80000000u;
    std::vector<uint32_t> Declared;
    void Declare(TPropIndex index, uint32_t order, bool important);
    bool DeclaredImportant(int index) const;
    // Shared with the descendants that take them until one changes its own.
    std::shared_ptr<TFontInfoArray> LinkFonts;
    int SerialNo = 0;

private:
    const TProperties* StackEntry(int index) const;
    double FontSizeBase(std::wstring_view tag) const;
    // Whether the rule gives property Index a value to take.
    static bool Gives(const TProperties& rule, int index);
    void Cascade(const std::vector<std::pair<int, const TProperties*>>& rules, const TProperties* attribute);
    void MergeValue(int index, const TPropValue& value);
    void MergeIntoLinkFonts(TPropIndex index, const TPropValue& value);
    bool MatchesDescendantKey(const std::wstring& key, const TSelectorSubject& element, int index) const;
    // The matching rules with their specificity.
    std::vector<std::pair<int, const TProperties*>> MatchingRules(const TStyleList& styles,
                                                                  const TElementIdentity& element, int index) const;
    void BuildLinkFonts(const TStyleList& styles, int index);
    void CopyLinkFontsFrom(const TProperties& parent);
    // The link fonts to change, copied first while another entry shares them.
    TFontInfoArray& OwnLinkFonts();
};

using TPropsPtr = std::shared_ptr<TProperties>;

// A new set of values, and a copy of link fonts, from the style pool.
TPropsPtr MakeProperties(TPropStack* stack, bool quirksLayout);
std::shared_ptr<TFontInfoArray> MakeLinkFonts(const TFontInfoArray& fonts);

// One TProperties per open element, the document root at index 0. The
// document's sections keep the values of the element they were made under,
// so an entry may outlive its place on the stack.
class TPropStack {
public:

    int Count() const { return static_cast<int>(items_.size()); }
    TProperties& GetProp(int index) const { return *items_.at(static_cast<size_t>(index)); }
    const TPropsPtr& GetPropPtr(int index) const { return items_.at(static_cast<size_t>(index)); }
    TProperties& Top() const { return *items_.back(); }
    void Add(TPropsPtr props) { items_.push_back(std::move(props)); }
    void Insert(int index, TPropsPtr props);
    void Delete(int index);

private:
    std::vector<TPropsPtr> items_;
};

// The character set GDI gives a font asked for with Charset (cached).
int ActualCharSet(int charset);

}  // namespace kf
