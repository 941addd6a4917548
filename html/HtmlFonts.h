#pragma once
// The fonts the viewer draws with: a font that carries its own metrics, the
// font descriptions of the four link states, the process-wide cache of made
// fonts, and the CSS family list resolved against the installed faces.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "html/StyleTypes.h"
#include "ui/Font.h"

namespace kf {

class TCanvas;

// A font with the metrics layout needs, read once when it is made, the
// background behind its text and its letter spacing.
class TMyFont : public TFont {
public:
    TMyFont() { SetCharset(DEFAULT_CHARSET); }
    void Assign(const TPersistent& source) override;
    // Metrics of the font as GDI made it (the char set of a symbol face included).
    void ReadMetrics();

    TColor BackColor = clNone;
    bool Hidden = false;  // the text in it is laid out, not drawn
    int TextHeight = 0, Descent = 0, ExtLeading = 0, AveCharWidth = 0, MaxCharWidth = 0, MetricCharSet = 0;
    int CharExtra = 0;  // letter spacing in pixels
    int EmSize = 0, ExSize = 0;
    // The char set the font was asked for; a symbol face answers with its own.
    int RequestedCharSet = DEFAULT_CHARSET;
};

struct ThtFontInfo {
    std::wstring Name;
    double Size = 0;  // points
    TFontStyles Style = 0;
    TColor Color = 0, BackColor = clNone;
    int CharSet = DEFAULT_CHARSET;
    TPropValue LetterSpacing;
    bool Hidden = false;  // visibility: hidden: the text takes its room unseen
};

enum TLinkState { lkNormal, lkVisited, lkHover, lkVisitedHover };
using TFontInfoArray = std::array<ThtFontInfo, 4>;

// The metrics of Font selected into a screen context; zeros when GDI fails.
TEXTMETRICW ScreenTextMetrics(const TFont& font);

// Font height in pixels for a size in points (negative: character height).
int FontHeightForSize(double points);

// One font object per distinct name, height, style and char set.
class TMyFontCache {
public:
    // The cache owns Font from then on.
    TMyFont& AddFont(std::unique_ptr<TMyFont> font);
    TMyFont* FindFont(const ThtFontInfo& info) const;

private:
    std::map<std::wstring, std::vector<std::unique_ptr<TMyFont>>> fonts_;
};
TMyFontCache& GlobalFontCache();
bool FontMatches(const TMyFont& font, const ThtFontInfo& info);

// Quotes around a whole text removed.
std::wstring Unquote(std::wstring_view text);
// The first family of List, taken off it: generic families mapped to a face, unquoted.
std::wstring NextFontFamily(std::wstring& list);

// Lower-case names of the installed faces, and of those that are scalable
// and fixed-pitch.
using TFontNames = std::set<std::wstring>;
const TFontNames& ScreenFonts();
const TFontNames& ScreenFixedPitchFonts();
// The first installed face of a CSS family list; empty when none is, and at
// an empty entry. A monospace family (the generic one, or the Courier faces
// it stands for) that is not installed takes any installed fixed-pitch face.
std::wstring ResolveFontFamily(std::wstring list, const TFontNames& installed = ScreenFonts(),
                               const TFontNames& fixedPitch = ScreenFixedPitchFonts());
// Face when it is installed, else an installed face that stands in for it
// (a fixed-pitch one for a monospace face). A face the system lacks is not
// handed to GDI: Wine's edit controls crash drawing some characters in the
// face it substitutes. Face itself when nothing known is installed.
std::wstring InstalledFace(const std::wstring& face, const TFontNames& installed = ScreenFonts(),
                           const TFontNames& fixedPitch = ScreenFixedPitchFonts());

void ApplyFontToCanvas(const TMyFont& font, TCanvas& canvas);

}  // namespace kf
