#pragma once
// The font runs of a text section: each run starts at a character and lasts
// up to the start of the next. A run inside a link shares the link's record
// and carries the fonts of its four states (normal, visited, hovered,
// visited and hovered).
#include <memory>
#include <string>
#include <vector>

#include "html/DocumentBasics.h"
#include "html/HtmlFonts.h"

namespace kf {

class TFontObj {
public:
    // The run owns Font.
    TFontObj(int pos, std::unique_ptr<TMyFont> font);
    // A print copy: position, font, raised or lowered text and a copy of the
    // link; a link's copy shows its normal state and has no state fonts.
    static std::unique_ptr<TFontObj> CreateCopy(const TFontObj& source);

    void ReplaceFontWith(std::unique_ptr<TMyFont> font);
    // The font takes the description's face, size, style, colours and char
    // set; its metrics stay those of the font the run was made with.
    void ApplyFontInfo(const ThtFontInfo& info);
    // A link's run gets its state fonts, for the section to fill.
    void EnsureStateFonts();
    // Runs without state fonts keep their font.
    void SetVisitedState(bool value);
    void SetHoverState(bool value);
    TLinkState StateIndex() const;
    // FontHeight; Descent in Descent.
    int HeightAndDescent(int& descent) const;
    // Empty outside a link.
    std::wstring LinkUrl() const;

    int Pos;
    std::unique_ptr<TMyFont> TheFont;
    std::unique_ptr<TFontInfoArray> StateFonts;
    std::shared_ptr<TUrlTarget> UrlTarget;
    std::wstring Title;
    bool Visited = false, Hover = false, Active = false;
    int FocusY = 0;
    // From the font: height with external leading, height, widest
    // character, the lean of italic text, descent.
    int FontHeight = 0, TextHeight = 0, MaxCharWidth = 0, Overhang = 0, Descent = 0;
    int SubSuper = 0;  // kAlignSub, kAlignSuper or 0

private:
    void RefreshMetrics();
    void ApplyState();
};

// Hovers or un-hovers the run at Index of the document's link list and the
// runs beside it that belong to the same link.
void SetLinkHover(const std::vector<TFontObj*>& linkList, size_t index, bool value);

// A section's runs in order of position, the first at 0.
class TFontList {
public:
    void Add(std::unique_ptr<TFontObj> run) { runs_.push_back(std::move(run)); }
    TFontList CreateCopy() const;
    size_t Count() const { return runs_.size(); }
    TFontObj& operator[](size_t index) const { return *runs_[index]; }

    // The run that holds Posn (the last one starting at or before it) and
    // its index; null for an empty list or a position before the first run.
    TFontObj* FontObjAt(int posn, size_t& index) const;
    TMyFont* FontAt(int posn, int& overhang) const;
    // Characters from Posn to the start of the next run; Leng - Posn in the last.
    int RunLengthAt(int posn, int leng) const;
    // After character N was taken out: the runs after it move back one, and
    // of two runs that then start at one place the earlier goes (and leaves
    // the document's link list).
    void RemoveChar(int n, std::vector<TFontObj*>& linkList);

private:
    std::vector<std::unique_ptr<TFontObj>> runs_;
};

}  // namespace kf
