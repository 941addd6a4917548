#include "html/FontFallback.h"

#include <map>
#include <memory>
#include <tuple>

#include "html/HtmlFonts.h"
#include "ui/GdiObject.h"

namespace kf {
namespace {

// Controls, spaces and the halves of a pair need no glyph of their own.
bool NeedsGlyph(wchar_t c) { return c > L' ' && (c < 0xD800 || c > 0xDFFF) && c != 0x200B && c != 0xFEFF; }

bool HasGlyph(HDC dc, wchar_t ch) {
    WORD glyph = 0xFFFF;
    return GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && glyph != 0xFFFF;
}

// The selected font's style: what a fallback face is made in.
struct TStyleKey {
    LONG Height, Weight;
    BYTE Italic, Underline, StrikeOut;
    auto operator<=>(const TStyleKey&) const = default;
};

class TFallbackFonts {
public:
    // The font for Ch in Base's style; null when no installed face has it.
    // A face found for a character serves its block of 128 until one of
    // them is missing from it.
    HFONT For(HDC dc, const LOGFONTW& base, wchar_t ch) {
        const TStyleKey style{base.lfHeight, base.lfWeight, base.lfItalic, base.lfUnderline, base.lfStrikeOut};
        const auto key = std::make_tuple(style, ch >> 7);
        if (const auto known = byBlock_.find(key); known != byBlock_.end() && Covers(dc, known->second, ch))
            return known->second;
        for (const std::wstring& face : ScreenFonts()) {
            if (face.starts_with(L'@')) continue;
            HFONT font = Font(base, style, face);
            if (!Covers(dc, font, ch)) continue;
            byBlock_[key] = font;
            return font;
        }
        return nullptr;
    }
    std::wstring FaceOf(HFONT font) const {
        for (const auto& [key, made] : fonts_)
            if (made.Get() == font) return std::get<1>(key);
        return {};
    }

private:
    HFONT Font(const LOGFONTW& base, const TStyleKey& style, const std::wstring& face) {
        auto& made = fonts_[std::make_tuple(style, face)];
        if (!made) {
            LOGFONTW lf = base;
            lf.lfCharSet = DEFAULT_CHARSET;
            lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
            made.Reset(CreateFontIndirectW(&lf));
        }
        return made.Get();
    }
    static bool Covers(HDC dc, HFONT font, wchar_t ch) {
        if (!font) return false;
        TSelectObject selected(dc, font);
        return HasGlyph(dc, ch);
    }

    std::map<std::tuple<TStyleKey, std::wstring>, TGdiObject<HFONT>> fonts_;
    std::map<std::tuple<TStyleKey, int>, HFONT> byBlock_;
};

// Fonts are made on the GUI thread that lays pages out and kept for the
// process, as the viewer's own font cache is.
TFallbackFonts& Fallbacks() {
    static TFallbackFonts fonts;
    return fonts;
}

LOGFONTW SelectedFont(HDC dc) {
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    return lf;
}

}  // namespace

std::vector<TFallbackRun> FallbackRuns(HDC dc, std::wstring_view text) {
    thread_local std::vector<WORD> glyphs;
    glyphs.resize(text.size());
    std::vector<TFallbackRun> runs{{0, text.size(), nullptr}};
    if (text.empty() || GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(),
                                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return runs;
    size_t missing = 0;
    while (missing < text.size() && (glyphs[missing] != 0xFFFF || !NeedsGlyph(text[missing]))) ++missing;
    if (missing == text.size()) return runs;
    const LOGFONTW base = SelectedFont(dc);
    runs.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lacks = i >= missing && glyphs[i] == 0xFFFF && NeedsGlyph(text[i]);
        HFONT font = lacks ? Fallbacks().For(dc, base, text[i]) : nullptr;
        // Spaces and marks between two characters of one fallback run stay in it.
        if (!lacks && !runs.empty() && runs.back().Font && !NeedsGlyph(text[i])) font = runs.back().Font;
        if (!runs.empty() && runs.back().Font == font) ++runs.back().Length;
        else runs.push_back({i, 1, font});
    }
    return runs;
}

bool NeedsNoFallback(const std::vector<TFallbackRun>& runs) { return runs.size() == 1 && !runs[0].Font; }

std::wstring FallbackFace(HDC dc, wchar_t ch) {
    if (HasGlyph(dc, ch)) return {};
    HFONT font = Fallbacks().For(dc, SelectedFont(dc), ch);
    return font ? Fallbacks().FaceOf(font) : std::wstring();
}

}  // namespace kf
