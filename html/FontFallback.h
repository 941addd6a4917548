#pragma once
// Characters the font selected into a context has no glyph for are measured
// and drawn in an installed face that has them, as the system's text
// services fall back: Arabic or Hebrew in a face without the script shows
// the script (GDI joins it and runs it right to left), not boxes.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TFallbackRun {
    size_t Start = 0, Length = 0;
    HFONT Font = nullptr;  // null: the selected font has the run's glyphs
};

// Controls, spaces and the halves of a pair need no glyph of their own:
// the fallback finds no face for them.
bool NeedsGlyph(wchar_t c);
// The invisible format characters (the joiners, direction marks and
// embeddings, the byte-order mark), which need no glyph either.
bool IsFormatControl(wchar_t c);

// Text in runs by the font that has their glyphs; one run without a font
// when the selected font has them all. A character no face has stays in
// the selected font, which draws its box for it.
std::vector<TFallbackRun> FallbackRuns(HDC dc, std::wstring_view text);
// True when FallbackRuns gives one run in the selected font.
bool NeedsNoFallback(const std::vector<TFallbackRun>& runs);
// The installed face the fallback takes for Ch in the style of the selected
// font; empty when no face has it.
std::wstring FallbackFace(HDC dc, wchar_t ch);

// The installed faces as the fallback asks about them. The default reads
// each face's character map once; a test counts the lookups through a fake.
class IFallbackFaces {
public:
    virtual ~IFallbackFaces() = default;
    // The first face, in the order faces are tried, that has Ch; empty when
    // none has it. The fallback asks once per character.
    virtual std::wstring FaceWith(HDC dc, wchar_t ch) = 0;
    // Whether Face (one FaceWith gave) has Ch.
    virtual bool Has(HDC dc, const std::wstring& face, wchar_t ch) = 0;
};

// The faces the fallback asks: the system's, or those a test set.
IFallbackFaces& FallbackFaces();
// Replaces the faces (tests); null restores the system's. Either way the
// fallback forgets what it found.
void SetFallbackFaces(IFallbackFaces* faces);

}  // namespace kf
