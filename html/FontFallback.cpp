#include "html/FontFallback.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/core/Text.h"
#include "html/HtmlFonts.h"
#include "html/ShapedText.h"
#include "html/VisualOrder.h"
#include "ui/GdiObject.h"

namespace kf {

// The invisible format characters: the Arabic letter mark, the zero-width
// space, non-joiner and joiner, the direction marks, embeddings, overrides
// and isolates, the word joiner and the byte-order mark. The fallback looked
// for a face that has one, which cut the text's run there, and the first
// such face (Noto Nastaliq Urdu for the Arabic letter mark) took the whole
// block of letters around it.
bool IsFormatControl(wchar_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF;
}

bool NeedsGlyph(wchar_t c) { return c > L' ' && (c < 0xD800 || c > 0xDFFF) && !IsFormatControl(c); }

namespace {

// Whether Has(ch) holds for every character of Text that needs a glyph.
template <class Has>
bool HasEachGlyph(std::wstring_view text, Has has) {
    return std::all_of(text.begin(), text.end(), [&](wchar_t ch) { return !NeedsGlyph(ch) || has(ch); });
}

bool HasGlyph(HDC dc, wchar_t ch) {
    WORD glyph = 0xFFFF;
    return GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && glyph != 0xFFFF;
}

// The characters Font has, ascending. The ranges the system reports are
// only a claim: Wine reports a character past U+FFFF by its low 16 bits, so
// a face with the mathematical letters at U+1D400 claims the Hangul at
// U+D400, which it draws as its box (in its own, often much taller, cell).
// Each claimed character is kept only where the font has its glyph.
std::vector<WCRANGE> FontRanges(HDC dc, HFONT font) {
    TSelectObject selected(dc, font);
    const DWORD size = GetFontUnicodeRanges(dc, nullptr);
    if (size < sizeof(GLYPHSET)) return {};
    std::vector<BYTE> buffer(size);
    auto* set = reinterpret_cast<GLYPHSET*>(buffer.data());
    const size_t room = 1 + (size - sizeof(GLYPHSET)) / sizeof(WCRANGE);
    if (!GetFontUnicodeRanges(dc, set) || set->cRanges > room) return {};
    std::bitset<0x10000> claims;
    for (const WCRANGE& range : std::span(set->ranges, set->cRanges))
        for (unsigned ch = range.wcLow; ch < std::min<unsigned>(range.wcLow + range.cGlyphs, 0x10000); ++ch)
            claims.set(ch);
    std::vector<wchar_t> claimed;
    claimed.reserve(claims.count());
    for (unsigned ch = 0; ch < claims.size(); ++ch)
        if (claims[ch]) claimed.push_back(static_cast<wchar_t>(ch));
    std::vector<WORD> glyphs(claimed.size());
    if (claimed.empty() || GetGlyphIndicesW(dc, claimed.data(), static_cast<int>(claimed.size()), glyphs.data(),
                                            GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return {};
    std::vector<WCRANGE> ranges;
    for (size_t i = 0; i < claimed.size(); ++i) {
        if (glyphs[i] == 0xFFFF) continue;
        if (!ranges.empty() && ranges.back().wcLow + ranges.back().cGlyphs == claimed[i]) ++ranges.back().cGlyphs;
        else ranges.push_back({claimed[i], 1});
    }
    return ranges;
}

bool RangesCover(const std::vector<WCRANGE>& ranges, wchar_t ch) {
    const auto after = std::ranges::upper_bound(ranges, ch, {}, &WCRANGE::wcLow);
    return after != ranges.begin() && ch - std::prev(after)->wcLow < std::prev(after)->cGlyphs;
}

// Every installed face's characters, read from its character map the first
// time the fallback needs a face: one selection per face, after which a
// character is found without asking GDI again.
class TSystemFaces : public IFallbackFaces {
public:
    std::wstring FaceWith(HDC dc, wchar_t ch) override {
        Load(dc);
        for (const TFace& face : faces_)
            if (Covers(face, ch)) return face.Name;
        return {};
    }
    bool Has(HDC dc, const std::wstring& name, wchar_t ch) override {
        Load(dc);
        const auto known = byName_.find(name);
        return known != byName_.end() && Covers(faces_[known->second], ch);
    }

private:
    struct TFace {
        std::wstring Name;
        std::vector<WCRANGE> Ranges;  // ascending
    };

    static bool Covers(const TFace& face, wchar_t ch) { return RangesCover(face.Ranges, ch); }
    void Load(HDC dc) {
        if (std::exchange(loaded_, true)) return;
        for (const std::wstring& name : ScreenFonts()) {
            if (name.starts_with(L'@')) continue;
            TFace face{name, CharacterRanges(dc, name)};
            if (face.Ranges.empty()) continue;
            byName_[name] = faces_.size();
            faces_.push_back(std::move(face));
        }
    }
    static std::vector<WCRANGE> CharacterRanges(HDC dc, const std::wstring& name) {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
        const TGdiObject<HFONT> font(CreateFontIndirectW(&lf));
        return font ? FontRanges(dc, font.Get()) : std::vector<WCRANGE>{};
    }

    bool loaded_ = false;
    std::vector<TFace> faces_;
    std::map<std::wstring, size_t> byName_;
};

IFallbackFaces* replacedFaces = nullptr;

}  // namespace

IFallbackFaces& FallbackFaces() {
    static TSystemFaces system;
    return replacedFaces ? *replacedFaces : system;
}

namespace {

// The selected font's style: what a fallback face is made in.
struct TStyleKey {
    LONG Height, Weight;
    BYTE Italic, Underline, StrikeOut;
    auto operator<=>(const TStyleKey&) const = default;
};

class TFallbackFonts {
public:
    // The installed face for Ch; null when none has it. A character no face
    // has is asked about once. A face found for a character serves its block
    // of 128 until one of them is missing from it.
    const std::wstring* FaceFor(HDC dc, wchar_t ch) {
        if (missing_[ch]) return nullptr;
        std::wstring& face = byBlock_[ch >> 7];
        if (face.empty() || !FallbackFaces().Has(dc, face, ch)) {
            std::wstring found = FallbackFaces().FaceWith(dc, ch);
            if (found.empty()) {
                missing_[ch] = true;
                return nullptr;
            }
            face = std::move(found);
            // The block's other letters now take this face.
            chosen_.clear();
        }
        return &face;
    }
    // The font for Ch in Base's style; null when no installed face has it.
    // A long text asks for its few letters again and again, and a search
    // costs more than GDI's measuring of a letter: the answer is kept for
    // the style until a block takes another face or the fonts go.
    HFONT For(HDC dc, const LOGFONTW& base, wchar_t ch) {
        const TStyleKey style = StyleOf(base);
        if (const auto kept = chosen_.find(style); kept != chosen_.end())
            if (const auto it = kept->second.find(ch); it != kept->second.end()) return it->second;
        HFONT font = Search(dc, base, ch);
        chosen_[style].emplace(ch, font);
        return font;
    }
    // Past a bound the fonts made for earlier texts go; a text's runs keep
    // theirs while their caller draws or measures them.
    void Trim() {
        if (fonts_.size() <= kMaxFonts) return;
        fonts_.clear();
        chosen_.clear();
    }
    // The font in Base's style of the first face that has every letter of
    // Word: of the faces its letters the selected font lacks (Lacks) take,
    // then of the installed ones; null where none has them all.
    HFONT ForWord(HDC dc, const LOGFONTW& base, std::wstring_view word, const std::vector<bool>& lacks) {
        // Each face is asked about the whole word once: a long word of
        // letters in a few faces costs a look at each of them.
        std::vector<std::wstring> asked;
        for (size_t i = 0; i < word.size(); ++i) {
            const std::wstring* face = lacks[i] ? FaceFor(dc, word[i]) : nullptr;
            if (!face || std::ranges::find(asked, *face) != asked.end()) continue;
            if (HasAll(dc, *face, word)) return InStyle(dc, base, *face, word);
            asked.push_back(*face);
        }
        const std::wstring& face = InstalledFaceWithAll(dc, word);
        return face.empty() ? nullptr : InStyle(dc, base, face, word);
    }
    void Forget() {
        wordFaces_.clear();
        missing_.reset();
        byBlock_ = {};
        fonts_.clear();
        chosen_.clear();
        ranges_.clear();
    }

private:
    static constexpr size_t kMaxFonts = 32, kMaxWords = 4096;

    struct TMadeFont {
        TGdiObject<HFONT> Font;
        const std::vector<WCRANGE>* Ranges = nullptr;  // the characters it has
    };
    // A face's weight and slant, which may be a file of their own: what
    // decides the characters a font has.
    using TFaceStyle = std::tuple<std::wstring, LONG, BYTE>;

    static TStyleKey StyleOf(const LOGFONTW& font) {
        return {font.lfHeight, font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut};
    }

    HFONT Search(HDC dc, const LOGFONTW& base, wchar_t ch) {
        const std::wstring* face = FaceFor(dc, ch);
        return face ? InStyle(dc, base, *face, {&ch, 1}) : nullptr;
    }
    // Face in Base's style. A face's italic or bold face may lack a script
    // its regular face has (DejaVu Sans Oblique has no Arabic): the style
    // then gives way to the letters of Text, italic first.
    HFONT InStyle(HDC dc, const LOGFONTW& base, const std::wstring& face, std::wstring_view text) {
        for (LOGFONTW lf = base;;) {
            const TMadeFont& made = Font(dc, lf, face);
            const auto covered = [&](wchar_t ch) { return made.Ranges && RangesCover(*made.Ranges, ch); };
            if (HasEachGlyph(text, covered) || (!lf.lfItalic && lf.lfWeight <= FW_NORMAL))
                return made.Font.Get();
            if (lf.lfItalic) lf.lfItalic = 0;
            else lf.lfWeight = FW_NORMAL;
        }
    }
    static bool HasAll(HDC dc, const std::wstring& face, std::wstring_view text) {
        return HasEachGlyph(text, [&](wchar_t ch) { return FallbackFaces().Has(dc, face, ch); });
    }
    // The first installed face with every letter of Word; the answer is kept
    // for the word.
    const std::wstring& InstalledFaceWithAll(HDC dc, std::wstring_view word) {
        if (wordFaces_.size() > kMaxWords) wordFaces_.clear();
        const auto [kept, added] = wordFaces_.try_emplace(std::wstring(word));
        if (!added) return kept->second;
        for (const std::wstring& name : ScreenFonts())
            if (!name.starts_with(L'@') && HasAll(dc, name, word)) return kept->second = name;
        return kept->second;
    }
    const TMadeFont& Font(HDC dc, const LOGFONTW& base, const std::wstring& face) {
        TMadeFont& made = fonts_[std::make_tuple(StyleOf(base), face)];
        if (!made.Font) {
            LOGFONTW lf = base;
            lf.lfCharSet = DEFAULT_CHARSET;
            lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
            made.Font.Reset(CreateFontIndirectW(&lf));
            if (made.Font) made.Ranges = &Ranges(dc, made.Font.Get(), {face, lf.lfWeight, lf.lfItalic});
        }
        return made;
    }
    // A face's characters are read once for its weight and slant, not again
    // for each size a page uses it in: reading them costs more than the
    // font, and a page of many sizes made more fonts than are kept.
    const std::vector<WCRANGE>& Ranges(HDC dc, HFONT font, const TFaceStyle& style) {
        const auto kept = ranges_.find(style);
        if (kept != ranges_.end()) return kept->second;
        return ranges_.emplace(style, FontRanges(dc, font)).first->second;
    }

    std::bitset<0x10000> missing_;
    std::array<std::wstring, 0x10000 / 128> byBlock_;
    std::map<std::tuple<TStyleKey, std::wstring>, TMadeFont> fonts_;
    std::map<TStyleKey, std::unordered_map<wchar_t, HFONT>> chosen_;
    std::map<TFaceStyle, std::vector<WCRANGE>> ranges_;
    std::unordered_map<std::wstring, std::wstring> wordFaces_;
};

// Fonts are made on the GUI thread that lays pages out and kept for the
// process, as the viewer's own font cache is.
TFallbackFonts& Fallbacks() {
    static TFallbackFonts fonts;
    return fonts;
}

// Letters and marks, and the joiners that stand inside a word (a Persian
// word's non-joiner).
bool InWord(wchar_t ch) { return NeedsGlyph(ch) || ch == 0x200C || ch == 0x200D; }

// Whether the letters of Word take more than one font, Fonts theirs (null:
// the selected one).
bool TakesFonts(std::wstring_view word, const HFONT* fonts) {
    std::optional<HFONT> first;
    for (size_t i = 0; i < word.size(); ++i) {
        if (!NeedsGlyph(word[i])) continue;
        if (first && *first != fonts[i]) return true;
        first = fonts[i];
    }
    return false;
}

// A face change within a word breaks its joining: a Persian word whose
// peh, tcheh or gaf the face of its other letters lacks showed in two
// faces, each part shaped alone. Each word, a run of one script between
// spaces, whose letters take more than one font takes the first face that
// has them all, where one is installed.
void KeepWordsInOneFace(HDC dc, const LOGFONTW& base, std::wstring_view text, const std::vector<bool>& lacks,
                        std::vector<HFONT>& fonts) {
    std::optional<std::vector<SCRIPT_ITEM>> items;
    size_t item = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && InWord(text[end])) ++end;
        if (end > start && TakesFonts(text.substr(start, end - start), &fonts[start])) {
            if (!items) items = ScriptItems(text);
            // The script services' items cut the word into runs of one script.
            for (size_t from = start; from < end;) {
                while (item + 1 < items->size() && static_cast<size_t>((*items)[item + 1].iCharPos) <= from) ++item;
                const size_t to = item + 1 < items->size() ? std::min<size_t>((*items)[item + 1].iCharPos, end) : end;
                const std::wstring_view word = text.substr(from, to - from);
                if (TakesFonts(word, &fonts[from]))
                    if (HFONT font = Fallbacks().ForWord(dc, base, word, {lacks.begin() + from, lacks.begin() + to}))
                        std::fill(fonts.begin() + from, fonts.begin() + to, font);
                from = to;
            }
        }
        start = std::max(end, start + 1);
    }
}

LOGFONTW SelectedFont(HDC dc) {
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    return lf;
}

}  // namespace

std::vector<TFallbackRun> FallbackRuns(HDC dc, std::wstring_view text) {
    std::vector<WORD> glyphs(text.size());
    std::vector<TFallbackRun> runs{{0, text.size(), nullptr}};
    if (text.empty() || GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(),
                                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return runs;
    size_t missing = 0;
    while (missing < text.size() && (glyphs[missing] != 0xFFFF || !NeedsGlyph(text[missing]))) ++missing;
    if (missing == text.size()) return runs;
    const LOGFONTW base = SelectedFont(dc);
    Fallbacks().Trim();
    std::vector<bool> lacks(text.size());
    std::vector<HFONT> fonts(text.size());
    for (size_t i = missing; i < text.size(); ++i) {
        lacks[i] = glyphs[i] == 0xFFFF && NeedsGlyph(text[i]);
        if (lacks[i]) fonts[i] = Fallbacks().For(dc, base, text[i]);
    }
    KeepWordsInOneFace(dc, base, text, lacks, fonts);
    runs.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        HFONT font = fonts[i];
        // Spaces and marks between two characters of one fallback run stay in it.
        if (!font && !lacks[i] && !runs.empty() && runs.back().Font && !NeedsGlyph(text[i])) font = runs.back().Font;
        if (!runs.empty() && runs.back().Font == font) ++runs.back().Length;
        else runs.push_back({i, 1, font});
    }
    return runs;
}

bool NeedsNoFallback(const std::vector<TFallbackRun>& runs) { return runs.size() == 1 && !runs[0].Font; }

std::wstring FallbackFace(HDC dc, wchar_t ch) {
    if (HasGlyph(dc, ch)) return {};
    const std::wstring* face = Fallbacks().FaceFor(dc, ch);
    return face ? *face : std::wstring();
}

void SetFallbackFaces(IFallbackFaces* faces) {
    replacedFaces = faces;
    Fallbacks().Forget();
}

}  // namespace kf
