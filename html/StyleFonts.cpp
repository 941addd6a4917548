// The font of an element, made from its style values.
#include <cmath>

#include "engine/core/Text.h"
#include "html/StyleProperties.h"
#include "html/StyleValues.h"

namespace kf {

namespace {

bool IsCjkCharSet(int charset) {
    return charset == SHIFTJIS_CHARSET || charset == HANGEUL_CHARSET || charset == JOHAB_CHARSET ||
           charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET;
}

}  // namespace

void TProperties::FillFontInfo(ThtFontInfo& info) const {
    info.BackColor = FontBG;
    info.Color = Props[piColor].AsInteger(clBlack);
    const TPropValue& weight = Props[piFontWeight];
    const std::wstring style = Props[piFontStyle].AsText();
    const std::wstring decoration = Props[piTextDecoration].AsText();
    info.Style = 0;
    if (weight.AsText().find(L"bold") != std::wstring::npos || weight.AsInteger(0) >= 600) info.Style |= 1u << fsBold;
    if (style == L"italic" || style == L"oblique") info.Style |= 1u << fsItalic;
    if (decoration == L"underline") info.Style |= 1u << fsUnderline;
    if (decoration == L"line-through") info.Style |= 1u << fsStrikeOut;
    info.Size = Props[piFontSize].IsNumeric() ? Props[piFontSize].Number() : DefaultFontSize;
    info.CharSet = ElemCharSet;
    info.LetterSpacing = Props[piLetterSpacing];
    info.Hidden = ReadVisibility() == 1;
    const std::wstring family = Props[piFontFamily].AsText();
    info.Name = ResolveFontFamily(family);
    // A face the page names is asked for as it is: in a CJK char set GDI
    // would give the set's own face instead, and what the face lacks falls
    // back character by character.
    if (!info.Name.empty() && !SameText(family, DefaultFontName) && IsCjkCharSet(info.CharSet))
        info.CharSet = DEFAULT_CHARSET;
    if (info.Name.empty()) info.Name = InstalledFace(DefaultFontName);
}

const TMyFont& TProperties::Font() {
    if (!CachedFont) MakeFont();
    return *CachedFont;
}

std::unique_ptr<TMyFont> TProperties::MakeFont() {
    if (!CachedFont) {
        ThtFontInfo info;
        FillFontInfo(info);
        TMyFont* shared = GlobalFontCache().FindFont(info);
        if (!shared) {
            auto font = std::make_unique<TMyFont>();
            font->SetName(info.Name);
            font->SetHeight(FontHeightForSize(info.Size));
            font->SetStyle(info.Style);
            font->SetCharset(info.CharSet);
            font->ReadMetrics();
            shared = &GlobalFontCache().AddFont(std::move(font));
        }
        CachedFont = std::make_unique<TMyFont>();
        CachedFont->Assign(*shared);
        CachedFont->BackColor = info.BackColor;
        CachedFont->Hidden = info.Hidden;
        CachedFont->SetColor(info.Color);
        EmSize = CachedFont->EmSize;
        ExSize = CachedFont->ExSize;
        const TPropValue& spacing = Props[piLetterSpacing];
        CachedFont->CharExtra = spacing.IsOrdinal()                                ? spacing.Ordinal()
                                : spacing.IsText() && spacing.Text() != L"normal" ? ParseLength(spacing.Text(), false, EmSize, EmSize, ExSize, 0)
                                                                                    : 0;
    }
    auto copy = std::make_unique<TMyFont>();
    copy->Assign(*CachedFont);
    return copy;
}

}  // namespace kf
