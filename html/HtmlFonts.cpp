#include "html/HtmlFonts.h"

#include <cmath>

#include "engine/core/Text.h"
#include "html/StyleValues.h"
#include "ui/Canvas.h"

namespace kf {
namespace {

struct TInstalledFonts {
    TFontNames All, FixedPitch;
};

int CALLBACK AddFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM fonts) {
    auto& installed = *reinterpret_cast<TInstalledFonts*>(fonts);
    const std::wstring name = LowerCase(font->lfFaceName);
    installed.All.insert(name);
    // Vertical faces ("@name") and bitmap faces are no text face for a page.
    if ((font->lfPitchAndFamily & 3) == FIXED_PITCH && !(type & RASTER_FONTTYPE) && !name.starts_with(L'@'))
        installed.FixedPitch.insert(name);
    return 1;
}

const TInstalledFonts& InstalledFonts() {
    static const TInstalledFonts fonts = [] {
        TInstalledFonts found;
        HDC dc = GetDC(nullptr);
        if (!dc) return found;
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &all, AddFontFamily, reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, dc);
        return found;
    }();
    return fonts;
}

bool IsMonospaceFamily(const std::wstring& face) {
    return SameText(face, L"Courier New") || SameText(face, L"Courier") || SameText(face, L"monospace");
}

// Of the fixed-pitch faces, the common ones first.
std::wstring FixedPitchFace(const TFontNames& fixedPitch) {
    for (const wchar_t* face : {L"courier new", L"consolas", L"lucida console", L"dejavu sans mono",
                                L"liberation mono", L"noto mono"})
        if (fixedPitch.contains(face)) return face;
    return fixedPitch.empty() ? std::wstring() : *fixedPitch.begin();
}

struct TGenericFamily {
    const wchar_t* Family;
    const wchar_t* Face;
};
constexpr TGenericFamily kGenericFamilies[] = {
    {L"serif", L"Times New Roman"}, {L"monospace", L"Courier New"},         {L"sans-serif", L"Arial"},
    {L"cursive", L"Lucida Handwriting"}, {L"helvetica", L"Arial"},
};

}  // namespace

TEXTMETRICW ScreenTextMetrics(const TFont& font) {
    TEXTMETRICW tm{};
    HDC dc = GetDC(nullptr);
    if (!dc) return tm;
    HGDIOBJ old = SelectObject(dc, font.Handle());
    if (!GetTextMetricsW(dc, &tm)) tm = {};
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm;
}

void TMyFont::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TMyFont*>(&source)) {
        BackColor = other->BackColor;
        Hidden = other->Hidden;
        TextHeight = other->TextHeight;
        Descent = other->Descent;
        ExtLeading = other->ExtLeading;
        AveCharWidth = other->AveCharWidth;
        MaxCharWidth = other->MaxCharWidth;
        MetricCharSet = other->MetricCharSet;
        CharExtra = other->CharExtra;
        EmSize = other->EmSize;
        ExSize = other->ExSize;
        RequestedCharSet = other->RequestedCharSet;
    }
    TFont::Assign(source);
}

void TMyFont::ReadMetrics() {
    // Asked for with the default char set first, so that a symbol face
    // answers with its own set and keeps it.
    const int wanted = RequestedCharSet = Charset();
    SetCharset(DEFAULT_CHARSET);
    TEXTMETRICW tm = ScreenTextMetrics(*this);
    SetCharset(tm.tmCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : wanted);
    if (Charset() != DEFAULT_CHARSET) tm = ScreenTextMetrics(*this);
    TextHeight = tm.tmHeight;
    Descent = tm.tmDescent;
    ExtLeading = tm.tmExternalLeading;
    AveCharWidth = tm.tmAveCharWidth;
    MaxCharWidth = tm.tmMaxCharWidth;
    MetricCharSet = tm.tmCharSet;
    EmSize = tm.tmHeight - tm.tmInternalLeading;
    ExSize = EmSize / 2;
}

int FontHeightForSize(double points) {
    return -static_cast<int>(std::nearbyint(ScreenPixelsPerInch() * points / 72));
}

TMyFont& TMyFontCache::AddFont(std::unique_ptr<TMyFont> font) {
    auto& list = fonts_[LowerCase(font->Name())];
    list.push_back(std::move(font));
    return *list.back();
}

TMyFont* TMyFontCache::FindFont(const ThtFontInfo& info) const {
    const auto it = fonts_.find(LowerCase(info.Name));
    if (it == fonts_.end()) return nullptr;
    for (const auto& font : it->second)
        if (FontMatches(*font, info)) return font.get();
    return nullptr;
}

TMyFontCache& GlobalFontCache() {
    static TMyFontCache cache;
    return cache;
}

bool FontMatches(const TMyFont& font, const ThtFontInfo& info) {
    return font.Height() == FontHeightForSize(info.Size) && font.Style() == info.Style &&
           font.RequestedCharSet == info.CharSet;
}

std::wstring Unquote(std::wstring_view text) {
    if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') && text.back() == text.front())
        return std::wstring(text.substr(1, text.size() - 2));
    return std::wstring(text);
}

std::wstring NextFontFamily(std::wstring& list) {
    const size_t comma = list.find(L',');
    std::wstring family = Trim(std::wstring_view(list).substr(0, comma));
    list.erase(0, comma == std::wstring::npos ? comma : comma + 1);
    for (const TGenericFamily& generic : kGenericFamilies)
        if (SameText(family, generic.Family)) return generic.Face;
    return Unquote(family);
}

const TFontNames& ScreenFonts() { return InstalledFonts().All; }
const TFontNames& ScreenFixedPitchFonts() { return InstalledFonts().FixedPitch; }

std::wstring ResolveFontFamily(std::wstring list, const TFontNames& installed, const TFontNames& fixedPitch) {
    while (!list.empty()) {
        const std::wstring family = NextFontFamily(list);
        if (family.empty()) break;
        if (installed.contains(LowerCase(family))) return family;
        if (IsMonospaceFamily(family))
            if (std::wstring face = FixedPitchFace(fixedPitch); !face.empty()) return face;
    }
    return {};
}

std::wstring InstalledFace(const std::wstring& face, const TFontNames& installed, const TFontNames& fixedPitch) {
    if (installed.contains(LowerCase(face))) return face;
    if (IsMonospaceFamily(face))
        if (std::wstring fixed = FixedPitchFace(fixedPitch); !fixed.empty()) return fixed;
    for (const wchar_t* common : {L"times new roman", L"arial", L"tahoma", L"dejavu serif", L"dejavu sans",
                                  L"liberation serif", L"liberation sans", L"noto serif", L"noto sans"})
        if (installed.contains(common)) return common;
    return face;
}

void ApplyFontToCanvas(const TMyFont& font, TCanvas& canvas) {
    canvas.Font().Assign(font);
    SetTextCharacterExtra(canvas.Handle(), font.CharExtra);
}

}  // namespace kf
