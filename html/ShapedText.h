#pragma once
// The widths of text as the system draws it. ExtTextOutW shapes the scripts
// that need it (Arabic letters join, and a joined letter is narrower than
// the letter alone), while GetTextExtentExPointW on some systems measures
// each character's own glyph: right-to-left text is measured through the
// script services, which shape it as the drawing does.
#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

namespace kf {

// Devices that measure a font alike give one key (a screen and its
// bitmaps), others another (a printer).
int DeviceMeasureKey(HDC dc);

// True when Text has a right-to-left character, which the system shapes.
bool NeedsShaping(std::wstring_view text);

// Fills Extents (one per character of Text) with the width of Text's first
// 1, 2, ... characters in the font selected into Dc. False when Text has
// no right-to-left character or the script services are missing or fail:
// GDI's own extents then hold.
bool ShapedExtents(HDC dc, std::wstring_view text, int* extents);

// Text's glyphs as drawn from left to right with the advance of each: the
// extra pixels after each character (Extra, one per character of Text, or
// null) and the context's character spacing stand on the last glyph of the
// character's cluster, so that the glyphs, drawn with ETO_GLYPH_INDEX and
// no character spacing, take the width ShapedExtents gives. A run of
// right-to-left text is drawn so: given the characters, Wine's ExtTextOutW
// shapes them in visual order, which ends the program with some faces (see
// ShapedText.cpp). False where ShapedExtents is. One shaping gives a piece
// its glyphs and its width.
struct TShapedGlyphs {
    std::vector<WORD> Glyphs;
    std::vector<int> Advances;
    int Width = 0;  // ShapedExtents' width of the text, with the extra pixels
};
bool ShapedGlyphs(HDC dc, std::wstring_view text, bool rightToLeft, const int* extra, TShapedGlyphs& glyphs);

// The letters of Text: its characters that need a glyph and are no mark, a
// presentation form that stands for several letters (lam-alef) counted as
// those letters.
size_t LetterCount(std::wstring_view text);
// The glyphs of right-to-left Text, shaped in the selected font in visual
// order as Wine's controls shape it, that are neither marks nor of no
// width; none where it cannot be shaped. Fewer than LetterCount(Text): the
// font draws a glyph for several letters (a ligature). Wine's controls
// place their text through the script services, whose attachment of a mark
// to a ligature reads before the advances it is given and ends the program.
std::optional<size_t> LetterGlyphCount(HDC dc, std::wstring_view text);

// True for a combining mark, which stays with the letter before it, and
// for the zero width joiner and non-joiner, which stay inside a word.
bool IsMark(wchar_t ch);
// IsMark without the joiners.
bool IsCombiningMark(wchar_t ch);

// True where no letter joins across the place before Text[At] (and at
// Text's ends): the text may be cut there and each side shaped alone in
// the widths it has together.
bool JoinFreeAt(std::wstring_view text, size_t at);

// Text is shaped in pieces of about kShapingPiece characters, cut where no
// letter joins the next, or at kLongestShapingPiece where none does.
constexpr size_t kShapingPiece = 128, kLongestShapingPiece = 512;
// The lengths of the pieces Text (one item of a script) is shaped in.
std::vector<size_t> ShapingPieces(std::wstring_view text);

// True when right-to-left Text is shaped in visual order, its glyphs then
// turned to logical order: it holds what normalization takes apart or puts
// together (a letter with a canonical decomposition, a letter and a mark
// side by side that compose, a presentation form of either), which a face
// may take apart and put together again (alef with hamza, in Noto Naskh
// Arabic), where Wine's shaping in logical order does so without end and
// the stack overflows. Other text is shaped in logical order, where Wine's
// clusters and glyphs are those the viewer's measures were made with.
bool ShapedInVisualOrder(std::wstring_view text);

// The width of Text in the selected font as drawn.
int DrawnWidth(HDC dc, std::wstring_view text);

}  // namespace kf
