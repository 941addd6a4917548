#include "html/ControlText.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
#include "html/ShapedText.h"
#include "html/VisualOrder.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr wchar_t kZeroWidthNonJoiner = 0x200C, kZeroWidthJoiner = 0x200D;

bool IsLetter(wchar_t ch) { return NeedsGlyph(ch) && !IsCombiningMark(ch); }

// A letter of a right-to-left script, or the joiner after one: a face may
// draw it and the letters beside it as one glyph.
bool JoinsIntoOneGlyph(wchar_t ch) { return ch == kZeroWidthJoiner || (IsLetter(ch) && IsRightToLeft(ch)); }

// Noto Kufi Arabic's marks: the basmala ended Wine's multi-line edit, combo
// and list box in it (without one of its marks, or with a word after it,
// it did not), and in it as the fallback's face it corrupted the edit's
// heap; no look at the text's clusters tells the two apart, so no text
// with marks goes to a control in it.
bool EndsWinesControlsOnMarks(std::wstring_view face) { return SameText(face, L"Noto Kufi Arabic"); }

// Under Wine the viewer's default face stands for a Latin one, whose
// missing letters Wine's controls show in a face of their own choice: that
// face placed the basmala's marks.
constexpr wchar_t kFaceOfWinesOwnLetters[] = L"Times New Roman";

// Font in Face; another face is asked for by its name alone, as the
// fallback's are.
LOGFONTW InFace(const LOGFONTW& font, const std::wstring& face) {
    LOGFONTW lf = font;
    if (face != font.lfFaceName) lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return lf;
}

// Whether the font selected into Dc has every character of Text that
// Wine's controls look up in it: they show the others in a face of their
// own, a format control too (a right-to-left override the face lacks
// takes its run there).
bool HasEveryLetter(HDC dc, std::wstring_view text) {
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0xFFFF && (NeedsGlyph(text[i]) || IsFormatControl(text[i]))) return false;
    return true;
}

// The faces a control may show Text in, the page's Font first.
std::vector<std::wstring> ControlFaces(HDC dc, const LOGFONTW& font, std::wstring_view text) {
    std::vector<std::wstring> faces{font.lfFaceName};
    // A letter: a direction override is no letter of a script.
    const auto rightToLeft =
        std::find_if(text.begin(), text.end(), [](wchar_t ch) { return NeedsGlyph(ch) && IsRightToLeft(ch); });
    if (rightToLeft == text.end()) return faces;
    if (std::wstring fallback = FallbackFaces().FaceWith(dc, *rightToLeft); !fallback.empty())
        faces.push_back(fallback);
    for (const std::wstring& name : ScreenFonts())
        if (!name.starts_with(L'@') && FallbackFaces().Has(dc, name, *rightToLeft)) faces.push_back(name);
    return faces;
}

// The words of Text, [Start, End): runs of letters and marks, with the
// joiners inside a word.
template <class Each>
void EachWord(std::wstring_view text, Each each) {
    const auto inWord = [](wchar_t ch) { return NeedsGlyph(ch) || ch == kZeroWidthNonJoiner || ch == 0x200D; };
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && inWord(text[end])) ++end;
        if (end > start) each(start, end);
        start = std::max(end, start + 1);
    }
}

// Whether right-to-left Word holds a mark and the font selected into Dc
// draws one glyph for several of its letters, or cannot be asked.
bool HasMarkedLigature(HDC dc, std::wstring_view word) {
    if (!NeedsShaping(word) || std::none_of(word.begin(), word.end(), IsCombiningMark)) return false;
    const std::optional<size_t> glyphs = LetterGlyphCount(dc, word);
    return !glyphs || *glyphs < LetterCount(word);
}

// Whether the font selected into Dc forms no ligature in a word of Text
// that holds a mark.
bool FormsNoMarkedLigature(HDC dc, std::wstring_view text) {
    bool formed = false;
    EachWord(text, [&](size_t start, size_t end) { formed = formed || HasMarkedLigature(dc, text.substr(start, end - start)); });
    return !formed;
}

// Word with a non-joiner before each letter where one takes a ligature of
// the font selected into Dc apart (the letters take more glyphs), then,
// where one remains (a presentation form), before each mark after a letter.
std::wstring MarksApartInWord(HDC dc, std::wstring word) {
    if (!HasMarkedLigature(dc, word)) return word;
    size_t glyphs = LetterGlyphCount(dc, word).value_or(0);
    bool afterLetter = false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (!IsLetter(word[i])) continue;
        if (std::exchange(afterLetter, true)) {
            std::wstring apart = word;
            apart.insert(i, 1, kZeroWidthNonJoiner);
            if (const std::optional<size_t> more = LetterGlyphCount(dc, apart); more && *more > glyphs) {
                word = std::move(apart);
                glyphs = *more;
                ++i;
            }
        }
    }
    return HasMarkedLigature(dc, word) ? MarksApartFromLetters(std::move(word)) : word;
}

// The script items of Word, [Start, End): Wine's controls shape each one
// apart, in the control's face where it has the item's letters, else in a
// face of their own choice for that item's script.
template <class Each>
void EachScriptItem(std::wstring_view word, Each each) {
    const std::vector<SCRIPT_ITEM> items = ScriptItems(word);
    if (items.empty()) return each(size_t{0}, word.size());
    for (size_t i = 0; i + 1 < items.size(); ++i)
        each(static_cast<size_t>(items[i].iCharPos), static_cast<size_t>(items[i + 1].iCharPos));
}

// Item (one script's letters and marks) with its marks apart from the
// ligatures of each face Wine may show it in: the page's Font (selected
// into Dc) where it has every letter of Item, else also the faces that
// have its letters. Where none of those has them all, Wine's face of its
// own choice is not known: its marks stay apart. An item of no right-to-
// left script (Latin, a character of no script) stays as it is: Wine forms
// no Latin ligature before a mark.
std::wstring MarksApartInItem(HDC dc, const LOGFONTW& font, std::wstring item) {
    if (!NeedsShaping(item)) return item;
    if (HasEveryLetter(dc, item)) return MarksApartInWord(dc, std::move(item));
    bool known = false;
    for (const std::wstring& face : ControlFaces(dc, font, item)) {
        const LOGFONTW lf = InFace(font, face);
        const TGdiObject<HFONT> made(CreateFontIndirectW(&lf));
        if (!made) continue;
        TSelectObject selected(dc, made.Get());
        known = known || HasEveryLetter(dc, item);
        item = MarksApartInWord(dc, std::move(item));
    }
    return known ? item : MarksApartFromLetters(std::move(item));
}

}  // namespace

TControlText NativeControlText(const LOGFONTW& font, std::wstring_view text, bool underWine, TNativeControl kind) {
    if (!underWine || !NeedsShaping(text)) return {font.lfFaceName, false, false, font};
    const bool edit = kind == TNativeControl::Edit;
    const bool marks = std::any_of(text.begin(), text.end(), IsCombiningMark);
    const TMemoryDC dc;
    std::optional<std::wstring> withLetters;
    for (const std::wstring& face : ControlFaces(dc.Get(), font, text)) {
        if (marks && EndsWinesControlsOnMarks(face)) continue;
        const LOGFONTW lf = InFace(font, face);
        const TGdiObject<HFONT> made(CreateFontIndirectW(&lf));
        if (!made) continue;
        TSelectObject selected(dc.Get(), made.Get());
        if (!HasEveryLetter(dc.Get(), text)) continue;
        if (edit) return {face, marks, marks, lf};
        if (!marks || FormsNoMarkedLigature(dc.Get(), text)) return {face, false, false, lf};
        if (!withLetters) withLetters = face;
    }
    // Without marks Wine's own face for the letters no face has shows it.
    if (!marks) return {font.lfFaceName, false, false, font};
    const std::wstring face = withLetters                                  ? *withLetters
                              : EndsWinesControlsOnMarks(font.lfFaceName) ? kFaceOfWinesOwnLetters
                                                                         : font.lfFaceName;
    return {face, true, edit, InFace(font, face)};
}

std::wstring MarksApartFromLigatures(const LOGFONTW& font, std::wstring_view text) {
    const TMemoryDC dc;
    const TGdiObject<HFONT> made(CreateFontIndirectW(&font));
    if (!made) return std::wstring(text);
    TSelectObject selected(dc.Get(), made.Get());
    std::wstring apart;
    size_t done = 0;
    EachWord(text, [&](size_t start, size_t end) {
        apart += text.substr(done, start - done);
        const std::wstring_view word = text.substr(start, end - start);
        EachScriptItem(word, [&](size_t from, size_t to) {
            apart += MarksApartInItem(dc.Get(), font, std::wstring(word.substr(from, to - from)));
        });
        done = end;
    });
    return apart += text.substr(done);
}

std::wstring MarksApartFromLetters(std::wstring_view text) {
    std::wstring apart;
    apart.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsCombiningMark(text[i]) && JoinsIntoOneGlyph(text[i - 1])) apart += kZeroWidthNonJoiner;
        apart += text[i];
    }
    return apart;
}

std::wstring MarksTogether(std::wstring_view text) {
    std::wstring together;
    together.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const bool handed = text[i] == kZeroWidthNonJoiner && i > 0 && i + 1 < text.size() &&
                            JoinsIntoOneGlyph(text[i - 1]) && IsCombiningMark(text[i + 1]);
        if (!handed) together += text[i];
    }
    return together;
}

}  // namespace kf
