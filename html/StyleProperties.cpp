#include "html/StyleProperties.h"

#include <array>
#include <optional>

#include "html/HtmlBuffer.h"
#include "html/StyleColors.h"
#include "html/StylePool.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

int g_serialNo = 0;

std::optional<TColor> ColorOf(const std::wstring& text) {
    TColor color = 0;
    if (ParseColor(text, false, color)) return color;
    return std::nullopt;
}

bool IsBorderColor(TPropIndex i) { return i >= piBorderTopColor && i <= piBorderLeftColor; }

}  // namespace

TProperties::TProperties(TPropStack* stack, bool quirksLayout)
    : PropStack(stack), QuirksLayout(quirksLayout), SerialNo(g_serialNo++) {
    for (int i = piMarginTop; i <= kLastBoxProp; ++i) Props[i] = UnsetValue;
    Props[piZIndex] = 0;
}

TProperties::~TProperties() = default;

void TProperties::CopyValuesFrom(const TProperties& source) { Props = source.Props; }

std::shared_ptr<TProperties> TProperties::Clone() const {
    auto copy = MakeProperties(PropStack, QuirksLayout);
    copy->HasLinkFonts = HasLinkFonts;
    copy->DefaultFontName = DefaultFontName;
    copy->ElemTag = ElemTag;
    copy->ElemClasses = ElemClasses;
    copy->ElemID = ElemID;
    copy->ElemPseudo = ElemPseudo;
    copy->ElemTitle = ElemTitle;
    copy->ElemStyle = ElemStyle;
    copy->FontBG = FontBG;
    copy->ElemCharSet = ElemCharSet;
    copy->ElemCodePage = ElemCodePage;
    copy->EmSize = EmSize;
    copy->ExSize = ExSize;
    copy->Props = Props;
    copy->IsSet = IsSet;
    copy->LinkFonts = LinkFonts;
    copy->SerialNo = SerialNo;
    return copy;
}

void TProperties::CopyDefaultsFrom(const TProperties& source) {
    CopyValuesFrom(source);
    SetCharSet(source.ElemCharSet);
    DefaultFontName = source.DefaultFontName;
    ElemTag = L"default";
}

void TProperties::SetValueByName(std::wstring_view name, const std::wstring& value) {
    if (const auto index = LookupPropName(name)) SetValueByIndex(*index, value);
}

void TProperties::SetValueByIndex(TPropIndex index, const std::wstring& value) {
    TPropValue& prop = Props[index];
    if (index == piColor) {
        prop = ColorOf(value).value_or(clBlack);
    } else if (index == piBackgroundColor) {
        prop = ColorOf(value).value_or(clNone);
    } else if (IsBorderColor(index)) {
        if (const auto color = ColorOf(value)) prop = *color;
    } else if (index == piVisibility) {
        if (value == L"visible") prop = 2;
        if (value == L"hidden") prop = 1;
    } else if (index == piTextTransform) {
        prop = value == L"uppercase" ? kTransformUpper : value == L"lowercase" ? kTransformLower
                                : value == L"capitalize" ? kTransformCapitalize : kTransformNone;
    } else if (index == piWordWrap) {
        prop = value == L"break-word" ? value : L"normal";
    } else if (index == piFontVariant) {
        if (value == L"small-caps" || value == L"normal") prop = value;
    } else {
        prop = value;
    }
}

void TProperties::SetValueIfUnset(TPropIndex index, const TPropValue& value) {
    if (IsSet[index]) return;
    Props[index] = value;
    IsSet[index] = true;
    if (!HasLinkFonts) return;
    for (ThtFontInfo& info : OwnLinkFonts()) {
        if (index == piFontFamily) info.Name = value.AsText();
        if (index == piFontSize && value.IsNumeric()) info.Size = value.Number();
        if (index == piColor && value.IsOrdinal()) info.Color = value.Ordinal();
    }
}

void TProperties::SetCharSet(int charset) { SetCharSetAndCodePage(charset, CodePageFromCharset(charset)); }

void TProperties::SetCodePage(int codePage) {
    const bool unicode = codePage == kCodePageUtf8 || codePage == kCodePageUtf16LE || codePage == kCodePageUtf16BE;
    SetCharSetAndCodePage(unicode ? DEFAULT_CHARSET : CharsetFromCodePage(codePage), codePage);
}

void TProperties::SetCharSetAndCodePage(int charset, int codePage) {
    if (charset == ElemCharSet && codePage == ElemCodePage) return;
    // The viewer's own number for ISO-8859-2 is GDI's East European set.
    constexpr int kViewerLatin2 = 31;
    ElemCharSet = charset == DEFAULT_CHARSET ? charset
                                             : ActualCharSet(charset == kViewerLatin2 ? EASTEUROPE_CHARSET : charset);
    if (HasLinkFonts)
        for (ThtFontInfo& info : OwnLinkFonts()) info.CharSet = ElemCharSet;
    ElemCodePage = codePage;
}

void TProperties::RefreshTextBackground() {
    if (Props[piBackgroundColor].IsOrdinal() && IsSet[piBackgroundColor]) FontBG = Props[piBackgroundColor].Ordinal();
}

int ActualCharSet(int charset) {
    static std::array<std::optional<int>, 256> cache;
    auto& known = cache[static_cast<uint8_t>(charset)];
    if (known) return *known;
    TFont font;
    font.SetName(L"");
    font.SetCharset(charset & 0xFF);
    const TEXTMETRICW tm = ScreenTextMetrics(font);
    const bool read = tm.tmHeight != 0;
    known = read ? tm.tmCharSet : charset;
    return *known;
}

TPropsPtr MakeProperties(TPropStack* stack, bool quirksLayout) {
    return std::allocate_shared<TProperties>(std::pmr::polymorphic_allocator<TProperties>(&StylePool()), stack,
                                             quirksLayout);
}

std::shared_ptr<TFontInfoArray> MakeLinkFonts(const TFontInfoArray& fonts) {
    return std::allocate_shared<TFontInfoArray>(std::pmr::polymorphic_allocator<TFontInfoArray>(&StylePool()), fonts);
}

void TPropStack::Insert(int index, TPropsPtr props) {
    items_.insert(items_.begin() + index, std::move(props));
}

void TPropStack::Delete(int index) {
    // An entry kept elsewhere takes no further part in the cascade.
    items_.at(static_cast<size_t>(index))->PropStack = nullptr;
    items_.erase(items_.begin() + index);
}

}  // namespace kf
