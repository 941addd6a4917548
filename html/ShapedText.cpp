#include "html/ShapedText.h"

#include <usp10.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/SystemLibrary.h"
#include "html/FontFallback.h"
#include "html/VisualOrder.h"

namespace kf {

namespace {

struct TScriptShaping {
    decltype(&ScriptShape) Shape = SystemFunction<decltype(&ScriptShape)>(L"usp10.dll", "ScriptShape");
    decltype(&ScriptFreeCache) FreeCache = SystemFunction<decltype(&ScriptFreeCache)>(L"usp10.dll", "ScriptFreeCache");

    bool Present() const { return Shape && FreeCache; }
};

const TScriptShaping& Shaping() {
    static const TScriptShaping functions;
    return functions;
}

// The script services' cache of a font holds what they read of it to
// shape (its character map, its substitution and definition tables). One
// is kept for each of the last fonts shaped in, on each kind of device: a
// cache made for each shaping had the tables read again every time, which
// in a face with large ones (Noto Nastaliq Urdu under Wine) cost about a
// millisecond a word, and a page paints its text in many short pieces.
class TScriptCaches {
public:
    TScriptCaches() = default;
    TScriptCaches(const TScriptCaches&) = delete;
    TScriptCaches& operator=(const TScriptCaches&) = delete;
    ~TScriptCaches() {
        for (TKept& kept : caches_) Shaping().FreeCache(&kept.Cache);
    }
    // The cache of the font selected into Dc, locked while it is used.
    struct TLease {
        std::unique_lock<std::mutex> Lock;
        SCRIPT_CACHE* Cache;
    };
    TLease For(HDC dc) {
        std::unique_lock lock(lock_);
        TKept key;
        GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof key.Font, &key.Font);
        // The face the name was given: a face installed later takes the name.
        GetTextFaceW(dc, LF_FACESIZE, key.Face);
        key.Device = DeviceMeasureKey(dc);
        const auto found = std::find_if(caches_.begin(), caches_.end(), [&](const TKept& kept) {
            return kept.Device == key.Device && std::memcmp(&kept.Font, &key.Font, sizeof key.Font) == 0 &&
                   std::wcscmp(kept.Face, key.Face) == 0;
        });
        if (found != caches_.end()) caches_.splice(caches_.begin(), caches_, found);
        else caches_.push_front(key);
        if (caches_.size() > kKept) {
            Shaping().FreeCache(&caches_.back().Cache);
            caches_.pop_back();
        }
        return {std::move(lock), &caches_.front().Cache};
    }

private:
    static constexpr size_t kKept = 16;
    struct TKept {
        LOGFONTW Font{};
        wchar_t Face[LF_FACESIZE]{};
        int Device = 0;
        SCRIPT_CACHE Cache = nullptr;
    };
    std::mutex lock_;
    std::list<TKept> caches_;  // the newest first
};

TScriptCaches& ScriptCaches() {
    static TScriptCaches caches;
    return caches;
}

// The width of each character of one piece as shaped: the glyphs of a
// cluster (the characters that share their first glyph in Clusters, which
// ascend in logical order) shared among its characters, the remainder on
// the last.
void ClusterWidths(const std::vector<WORD>& clusters, const std::vector<int>& advances, int* widths) {
    const int n = static_cast<int>(clusters.size()), glyphs = static_cast<int>(advances.size());
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && clusters[end] == clusters[start]) ++end;
        const int first = std::clamp<int>(clusters[start], 0, glyphs);
        const int last = end < n ? std::clamp<int>(clusters[end], first, glyphs) : glyphs;
        int sum = 0;
        for (int g = first; g < last; ++g) sum += advances[static_cast<size_t>(g)];
        const int count = end - start;
        for (int i = start; i < end; ++i) widths[i] = sum / count;
        widths[end - 1] += sum % count;
        start = end;
    }
}

bool IsInRanges(wchar_t ch, std::initializer_list<std::pair<wchar_t, wchar_t>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [ch](auto r) { return ch >= r.first && ch <= r.second; });
}

// No letter after Ch joins it: Ch is outside the joining scripts, or an
// Arabic letter that joins only the letter before it (alef, dal, reh,
// waw...), a hamza, an Arabic digit or punctuation.
bool JoinsNothingAfter(wchar_t ch) {
    if (ch < 0x0600 || (ch > 0x08FF && ch != 0x200D && !(ch >= 0xFB50 && ch <= 0xFEFF))) return true;
    return IsInRanges(ch, {{0x0600, 0x061F}, {0x0621, 0x0625}, {0x0627, 0x0627}, {0x0629, 0x0629}, {0x062F, 0x0632},
                           {0x0648, 0x0648}, {0x0660, 0x066D}, {0x0671, 0x0677}, {0x0688, 0x0699}, {0x06C0, 0x06C0},
                           {0x06C3, 0x06CB}, {0x06CD, 0x06CD}, {0x06CF, 0x06CF}, {0x06D2, 0x06D5}, {0x06DD, 0x06DE},
                           {0x06E9, 0x06E9}, {0x06EE, 0x06F9}});
}

// Text in the normal Form; empty where the system cannot normalize it.
std::wstring Normalized(NORM_FORM form, std::wstring_view text) {
    const int n = static_cast<int>(text.size());
    int size = NormalizeString(form, text.data(), n, nullptr, 0);
    // The system's estimate may fall short; it then says what it needs.
    for (int tries = 0; size > 0 && tries < 3; ++tries) {
        std::wstring result(static_cast<size_t>(size), L'\0');
        const int length = NormalizeString(form, text.data(), n, result.data(), size);
        if (length > 0) {
            result.resize(static_cast<size_t>(length));
            return result;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        size = -length;
    }
    return {};
}

}  // namespace

bool IsMark(wchar_t ch) {
    return IsInRanges(ch, {{0x0300, 0x036F}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
                           {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
                           {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A},
                           {0x08D3, 0x08FF}, {0x200C, 0x200D}, {0xFE20, 0xFE2F}});
}

bool IsCombiningMark(wchar_t ch) {
    if (ch == 0x200C || ch == 0x200D) return false;
    // The system knows the marks of every script (Thaana's vowels, N'Ko's tones).
    WORD type = 0;
    return IsMark(ch) || (GetStringTypeW(CT_CTYPE3, &ch, 1, &type) && (type & C3_NONSPACING));
}

bool JoinFreeAt(std::wstring_view text, size_t at) {
    if (at == 0 || at >= text.size()) return true;
    return !IsMark(text[at]) && JoinsNothingAfter(text[at - 1]) && !IsMark(text[at - 1]);
}

std::vector<size_t> ShapingPieces(std::wstring_view text) {
    std::vector<size_t> lengths;
    size_t start = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const size_t length = i - start;
        if ((length >= kShapingPiece && JoinFreeAt(text, i)) || length >= kLongestShapingPiece) {
            lengths.push_back(length);
            start = i;
        }
    }
    if (start < text.size()) lengths.push_back(text.size() - start);
    return lengths;
}

bool ShapedInVisualOrder(std::wstring_view text) {
    const std::wstring canonical = Normalized(NormalizationD, text), decomposed = Normalized(NormalizationKD, text),
                       composed = Normalized(NormalizationKC, text);
    // Text the system cannot normalize (half of a surrogate pair) takes
    // the order that survives whatever it holds.
    if (canonical.empty() || decomposed.empty() || composed.empty()) return true;
    // A character that comes apart, or letters and marks (or the letters
    // of a presentation form) that go together into one.
    return canonical.size() > text.size() || composed.size() < decomposed.size();
}

namespace {

// One piece of an item as shaped, in logical order.
struct TShapedPiece {
    size_t Start = 0;  // its first character in the text
    bool RightToLeft = false;
    std::vector<WORD> Glyphs, Clusters;  // Clusters: each character's first glyph
    std::vector<int> Advances;           // one per glyph
    size_t LetterGlyphs = 0;             // the glyphs that are neither marks nor of no width
};

// Room before a glyph buffer shaped in visual order, holding no glyph:
// where a face's compositions shorten a right-to-left run, Wine's shaping in
// visual order looks at the glyphs before the buffer's start and replaces
// those its font covers (the basmala's marks in Noto Kufi Arabic), which
// corrupted the heap there.
constexpr WORD kNoGlyph = 0xFFFF;

// A right-to-left piece shaped in visual order comes out right to left:
// its glyphs turn to logical order, and each character's cluster, the
// glyph at the cluster's right end, to the index of its first glyph.
// Wine's clusters may point past the glyphs where marks composed: those
// stand on the first glyph.
void TurnToLogicalOrder(TShapedPiece& piece) {
    const int last = static_cast<int>(piece.Glyphs.size()) - 1;
    std::reverse(piece.Glyphs.begin(), piece.Glyphs.end());
    for (WORD& cluster : piece.Clusters) cluster = static_cast<WORD>(std::max(last - cluster, 0));
}

// One piece of an item shaped into glyphs, measured by their advances in
// the font, as GDI draws them: the script services' own placing (and the
// string analysis that uses it) reads past its tables on some systems where
// a mark follows a ligature, lam-alef with fathatan, and ends the program.
// The glyphs come in logical order, shaped in visual order where
// InVisualOrder asks for it, else in the order ShapedInVisualOrder chooses.
bool ShapePiece(HDC dc, SCRIPT_CACHE* cache, std::wstring_view text, SCRIPT_ANALYSIS analysis, bool inVisualOrder,
                TShapedPiece& piece) {
    const int length = static_cast<int>(text.size());
    const bool visual = analysis.fRTL && (inVisualOrder || ShapedInVisualOrder(text));
    analysis.fLogicalOrder = !visual;
    // Room for the glyphs as the script services advise: one and a half
    // per character and some; in visual order a character's more before.
    const int room = length * 3 / 2 + 16, before = visual ? length : 0;
    piece.Glyphs.assign(static_cast<size_t>(before + room), kNoGlyph);
    piece.Clusters.resize(text.size());
    std::vector<SCRIPT_VISATTR> attributes(static_cast<size_t>(room));
    int glyphCount = 0;
    const auto shape = [&] {
        return Shaping().Shape(dc, cache, text.data(), length, room, &analysis, piece.Glyphs.data() + before,
                               piece.Clusters.data(), attributes.data(), &glyphCount);
    };
    HRESULT result = shape();
    // A face without the script's shaping (Syriac in most) gives its glyphs
    // unshaped, as GDI would draw them; handed to GDI, the text was shaped
    // there in visual order with no room before its buffer.
    if (result == USP_E_SCRIPT_NOT_IN_FONT) {
        analysis.eScript = SCRIPT_UNDEFINED;
        result = shape();
    }
    if (result != S_OK || glyphCount < 0 || glyphCount > room) return false;
    piece.LetterGlyphs = static_cast<size_t>(std::count_if(
        attributes.begin(), attributes.begin() + glyphCount,
        [](const SCRIPT_VISATTR& glyph) { return !glyph.fDiacritic && !glyph.fZeroWidth; }));
    piece.Glyphs.erase(piece.Glyphs.begin(), piece.Glyphs.begin() + before);
    piece.Glyphs.resize(static_cast<size_t>(glyphCount));
    if (visual) TurnToLogicalOrder(piece);
    std::vector<ABC> abc(static_cast<size_t>(glyphCount));
    if (glyphCount > 0 && !GetCharABCWidthsI(dc, 0, glyphCount, piece.Glyphs.data(), abc.data())) return false;
    piece.Advances.clear();
    for (const ABC& glyph : abc) piece.Advances.push_back(glyph.abcA + static_cast<int>(glyph.abcB) + glyph.abcC);
    return true;
}

// Text in the pieces it is shaped in (in visual order where InVisualOrder
// asks for it), in logical order; empty when it has no right-to-left
// character or the script services are missing or fail.
std::vector<TShapedPiece> ShapedPieces(HDC dc, std::wstring_view text, bool inVisualOrder = false) {
    const int n = static_cast<int>(text.size());
    if (n == 0 || !Shaping().Present() || !NeedsShaping(text)) return {};
    const std::vector<SCRIPT_ITEM> items = ScriptItems(text);
    if (items.empty()) return {};
    const TScriptCaches::TLease cache = ScriptCaches().For(dc);
    std::vector<TShapedPiece> pieces;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        const int start = items[i].iCharPos, length = items[i + 1].iCharPos - start;
        if (length <= 0 || start + length > n) return {};
        // The system's shaping costs the square of what it is given: a long
        // item is shaped in pieces cut where no letters join.
        size_t at = static_cast<size_t>(start);
        for (size_t size : ShapingPieces(text.substr(at, static_cast<size_t>(length)))) {
            TShapedPiece& piece = pieces.emplace_back();
            piece.Start = at;
            piece.RightToLeft = items[i].a.fRTL;
            if (!ShapePiece(dc, cache.Cache, text.substr(at, size), items[i].a, inVisualOrder, piece)) return {};
            at += size;
        }
    }
    return pieces;
}

// The advance of each glyph of Piece with the extra pixels after each of
// its characters (Extra, one per character of the text, or none) and the
// context's character spacing, put on the last glyph of its cluster.
std::vector<int> SpacedAdvances(const TShapedPiece& piece, const int* extra, int characterExtra) {
    std::vector<int> advances = piece.Advances;
    if (advances.empty()) return advances;
    const size_t n = piece.Clusters.size();
    for (size_t i = 0; i < n; ++i) {
        // The cluster's last glyph: the one before the next cluster's first.
        size_t next = i + 1;
        while (next < n && piece.Clusters[next] == piece.Clusters[i]) ++next;
        const size_t last = next < n && piece.Clusters[next] > 0 ? piece.Clusters[next] - 1u : advances.size() - 1;
        advances[std::min(last, advances.size() - 1)] += characterExtra + (extra ? extra[piece.Start + i] : 0);
    }
    return advances;
}

}  // namespace

int DeviceMeasureKey(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) << 16 | GetDeviceCaps(dc, LOGPIXELSX); }

bool NeedsShaping(std::wstring_view text) { return std::any_of(text.begin(), text.end(), IsRightToLeft); }

bool ShapedExtents(HDC dc, std::wstring_view text, int* extents) {
    const std::vector<TShapedPiece> pieces = ShapedPieces(dc, text);
    if (pieces.empty()) return false;
    for (const TShapedPiece& piece : pieces) ClusterWidths(piece.Clusters, piece.Advances, extents + piece.Start);
    // GDI adds the context's character spacing after every character it draws.
    const int extra = GetTextCharacterExtra(dc);
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) extents[i] = sum += extents[i] + extra;
    return true;
}

bool ShapedGlyphs(HDC dc, std::wstring_view text, bool rightToLeft, const int* extra, TShapedGlyphs& glyphs) {
    std::vector<TShapedPiece> pieces = ShapedPieces(dc, text);
    if (pieces.empty()) return false;
    if (rightToLeft) std::reverse(pieces.begin(), pieces.end());
    const int characterExtra = GetTextCharacterExtra(dc);
    glyphs = {};
    std::vector<int> widths;
    for (const TShapedPiece& piece : pieces) {
        widths.resize(piece.Clusters.size());
        ClusterWidths(piece.Clusters, piece.Advances, widths.data());
        for (size_t i = 0; i < widths.size(); ++i)
            glyphs.Width += widths[i] + characterExtra + (extra ? extra[piece.Start + i] : 0);
        const std::vector<int> advances = SpacedAdvances(piece, extra, characterExtra);
        if (piece.RightToLeft) {
            glyphs.Glyphs.insert(glyphs.Glyphs.end(), piece.Glyphs.rbegin(), piece.Glyphs.rend());
            glyphs.Advances.insert(glyphs.Advances.end(), advances.rbegin(), advances.rend());
        } else {
            glyphs.Glyphs.insert(glyphs.Glyphs.end(), piece.Glyphs.begin(), piece.Glyphs.end());
            glyphs.Advances.insert(glyphs.Advances.end(), advances.begin(), advances.end());
        }
    }
    return true;
}

namespace {

// Letters drawn by one glyph: a character that compatibility takes apart
// into more than one letter (a presentation form of lam-alef) counts as
// those letters.
size_t LettersOf(wchar_t ch) {
    if (!NeedsGlyph(ch) || IsCombiningMark(ch)) return 0;
    if (ch < 0xFB00) return 1;
    const std::wstring apart = Normalized(NormalizationKD, {&ch, 1});
    return std::max<size_t>(1, std::count_if(apart.begin(), apart.end(), [](wchar_t c) {
                                   return NeedsGlyph(c) && !IsCombiningMark(c);
                               }));
}

}  // namespace

size_t LetterCount(std::wstring_view text) {
    size_t letters = 0;
    for (const wchar_t ch : text) letters += LettersOf(ch);
    return letters;
}

std::optional<size_t> LetterGlyphCount(HDC dc, std::wstring_view text) {
    // In visual order, as Wine's controls shape their text.
    const std::vector<TShapedPiece> pieces = ShapedPieces(dc, text, true);
    if (pieces.empty()) return std::nullopt;
    size_t glyphs = 0;
    for (const TShapedPiece& piece : pieces) glyphs += piece.LetterGlyphs;
    return glyphs;
}

int DrawnWidth(HDC dc, std::wstring_view text) {
    if (text.empty()) return 0;
    // Most text needs no shaping, and no buffer to learn so.
    if (NeedsShaping(text)) {
        std::vector<int> extents(text.size());
        if (ShapedExtents(dc, text, extents.data())) return extents.back();
    }
    SIZE size{};
    return GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

}  // namespace kf
