#pragma once
// The characters of a text section with their break classes, font runs and
// inline objects, and their arrangement in lines against a cell's indent
// manager: white space, soft hyphens, long words, preformatted lines,
// no-break spaces, images as boxes, floats. The caret, hit-test, search and
// copy answers over the laid-out lines live beside it (SectionCaret).
#include <windows.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "html/DocumentBasics.h"
#include "html/HtmlFonts.h"
#include "html/ShapedRuns.h"
#include "html/SourceRuns.h"

namespace kf {

class IHtmlDevice;
class TIndentManager;
class TMyFont;
class SelTextCount;
class TFormControlObj;
struct TStretch;
class TLineLevels;

inline constexpr wchar_t kSoftHyphen = 173;
inline constexpr wchar_t kNoBreakSpace = 160;

// Break classes: the position after a character.
inline constexpr char kBreakOrdinary = 'y', kBreakNever = 'n', kBreakSoftHyphen = 's', kBreakOpportunity = 'a';

// The link a run lies in, and the fonts of its states (by TLinkState).
struct ThtRunLink {
    const TUrlTarget* Link = nullptr;
    const TFontInfoArray* States = nullptr;
};

struct ThtFontRun {
    int Start = 0;
    const TMyFont* Font = nullptr;
    int SubSuper = 0;  // kAlignSub, kAlignSuper or 0: the text is lowered or raised
    ThtRunLink Link;
};

// An image, panel or form control at its marker character. Sizes exclude
// the spaces, which apply on each side.
struct ThtInlineObject {
    int Index = 0;
    bool FormControl = false;
    int Width = 0, Height = 0;
    int HSpace = 0, VSpace = 0;
    int Align = kAlignBottom;  // kAlignLeft and kAlignRight float
    int X = 0, Y = 0;          // placed by the arrangement
    int Item = -1;             // its number among the section's images or controls
    TFormControlObj* Control = nullptr;  // the form control shown; null for images
    bool Box = false;                    // a floated box that the section's IFloatedBoxes lays out

    bool Floating() const { return Align == kAlignLeft || Align == kAlignRight; }
    int OuterWidth() const { return Width + 2 * HSpace; }
    int OuterHeight() const { return Height + 2 * VSpace; }
};

// Lays out the floated boxes that a text holds at their markers when the
// line arranger reaches them.
class IFloatedBoxes {
public:
    // Places Object's box beside the line at Y whose text before it takes
    // Used pixels; sets the object's X, Y, Width and Height to the box's
    // margin box (no spaces).
    virtual void Place(ThtInlineObject& object, int y, int used) = 0;

protected:
    ~IFloatedBoxes() = default;
};

struct LineRec {
    int Start = 0;  // index of the first character
    int SpaceBefore = 0, SpaceAfter = 0;
    int TextHeight = 0;  // tallest font; 0 for a line without text
    int FullHeight = 0;
    int CharCount = 0;  // 0 for a spacer line
    int Descent = 0;
    int Indent = 0;  // x of the first character relative to the section's x
    int PaintX = 0, PaintY = 0;
    int AvailWidth = 0;
    int SpaceCount = 0, ExtraSpace = 0;  // justification
    bool EndsWithHyphen = false;

    int Height() const { return SpaceBefore + TextHeight + SpaceAfter; }
};

enum class TTextAlign { Left = 1, Center = 2, Right = 3, Justify = 4 };
enum class TClearFloats { None = 0, Left = 1, Right = 2, Both = 3 };

class TSectionText {
public:
    static constexpr int kMaxPreMinWidth = 6000;

    // Building, before FinishText.
    void Reserve(size_t characters);
    void Append(std::wstring_view text, int sourcePos, bool noBreak = false);
    // Characters whose source positions are those of Sources from index First on.
    void Append(std::wstring_view text, const TSourceRuns& sources, int first);
    void ChangeFont(const TMyFont* font, const ThtRunLink& link = {});
    // A line may end after the last character (WBR).
    void MarkBreakOpportunity();
    // Appends the object's marker at the end of the text.
    void AddObject(ThtInlineObject object, int sourcePos);
    // White-space rules, soft hyphens, the end space and the source index.
    void FinishText(int endSourcePos);

    // Widths of the narrowest and the widest arrangement.
    void MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth);
    // Lays the lines out from (X, Y); returns the height. MaxWidth receives
    // the widest need: the available width, or more for what overflows it.
    // Boxes places the floated boxes; without it they take no room.
    int Arrange(IHtmlDevice& device, int x, int y, int availWidth, TIndentManager& indent, int& maxWidth,
                int& caret, IFloatedBoxes* boxes = nullptr);
    // Width of Count characters from Start: objects with their spaces
    // (floating ones count 0); trailing spaces and breaks left out with TrimEnd.
    int MeasureRun(IHtmlDevice& device, int start, int count, bool trimEnd) const;
    // Width of Text[Start, End), which lies in one font run whose font is
    // selected on Device, as the device measures that text alone.
    int PieceWidth(IHtmlDevice& device, int start, int end) const;
    // How many characters of Text[Start, End), which lies in one font run
    // whose font is selected on Device, fit MaxExtent, from the run's
    // measure where the run is shaped; Extents receives the extent of each
    // from Start. -1 where the run has none: the caller fits the text on
    // the device.
    int FitInRun(IHtmlDevice& device, int start, int end, int maxExtent, std::vector<int>& extents) const;
    // The width of the text from the start of Index's font run to At (in
    // that run or at its end) as it stands in the run shaped whole, the
    // run's font selected on Device; -1 where the run is not shaped or the
    // device keeps no measures.
    int OffsetInRun(IHtmlDevice& device, int index, int at) const;

    std::wstring Text;
    std::string BreakClasses;
    std::vector<ThtFontRun> Fonts;
    std::vector<ThtInlineObject> Objects;
    std::vector<LineRec> Lines;
    TTextAlign TextAlign = TTextAlign::Left;
    TClearFloats ClearFloats = TClearFloats::None;
    int LineHeight = -1;  // CSS line height in pixels; -1 none
    int FirstLineIndent = 0;
    int FirstLineIndentPercent = 0;  // capped at 90
    bool BreakWord = false;
    bool Preformatted = false;
    int TextWidth = 0;
    int FirstCaret = 0, AnchorY = 0, X = 0;

    // Caret indexes, points and source positions over the laid-out lines;
    // -1 or false for none. Points are in layout coordinates.
    bool CaretToPoint(IHtmlDevice& device, int caret, int& x, int& y) const;
    int PointToCaret(IHtmlDevice& device, int x, int y, int& xr, int& yr, int& caretHeight, bool& inText) const;
    // The place of the line at Y (the first below it above the lines)
    // nearest X, the end of the text below the lines.
    int NearestCaret(IHtmlDevice& device, int x, int y) const;
    // The top and bottom (FullHeight) of the line holding Caret.
    bool CaretLine(int caret, int& top, int& bottom) const;
    int CaretToSource(int caret) const;
    int SourceToCaret(int sourcePos) const;
    // Text is lower case already when MatchCase is false.
    int FindForward(int from, std::wstring_view text, bool matchCase) const;
    int FindBackward(int from, std::wstring_view text, bool matchCase) const;
    // The text of the selection's part in this section: no end space, line
    // breaks as CR LF, no object markers; CR LF after it when the selection
    // goes on.
    void CopySelection(int selStart, int selEnd, SelTextCount& sink) const;
    // The font run that covers Index; null before the first run.
    const ThtFontRun* FontRunAt(int index) const;
    // The font of the run that covers Index (the first run's before it).
    const TMyFont* FontAt(int index) const;
    // Where the font run that covers Index ends.
    int FontRunEnd(int index) const;
    // The bidirectional levels of Line, asked of the system once per
    // arrangement.
    const TLineLevels& LevelsOf(const LineRec& line) const;

    // The source positions of Text's characters.
    TSourceRuns SourceIndex;

private:
    friend class TLineArranger;
    const ThtInlineObject* ObjectAt(int index) const;
    ThtInlineObject* ObjectAt(int index);
    std::vector<ThtFontRun>::const_iterator NextFontRun(int index) const;
    std::vector<ThtInlineObject>::const_iterator FirstObjectFrom(int index) const;
    // Width of Count characters of Line with its justification.
    int JustifiedRun(IHtmlDevice& device, const LineRec& line, int count) const;
    void NearestFromTheLeft(IHtmlDevice& device, const TStretch& r, int left, int x, int& n, int& distance,
                            int& xr) const;
    std::wstring Searched(int length, bool matchCase) const;
    // Takes out the characters at Gone (ascending indexes).
    void EraseChars(std::span<const int> gone);
    void CollapseWhiteSpace();
    void AppendEndSpace(int endSourcePos);
    int ClearAmount(const TIndentManager& indent, int y) const;

    int cachedMin_ = 0, cachedMax_ = 0;
    mutable TShapedRuns shapedRuns_;
    // By the lines' start and length: each hit test and paint of a line
    // with right-to-left text asked the system for its levels again.
    mutable std::map<std::pair<int, int>, std::shared_ptr<const TLineLevels>> lineLevels_;
};

// The x where the characters of a laid-out line start (layout
// coordinates), as the caret finds them, asked left to right: one pass
// over the line however many are asked.
class TLineCursor {
public:
    TLineCursor(const TSectionText& text, IHtmlDevice& device, const LineRec& line)
        : text_(text), device_(device), line_(line), at_(line.Start) {}
    int XAt(int index);

private:
    int Advance(int index);

    const TSectionText& text_;
    IHtmlDevice& device_;
    const LineRec& line_;
    int at_, width_ = 0, spaces_ = 0;
};

bool IsBreakChar(wchar_t ch);
inline bool IsWideChar(wchar_t ch) { return ch >= 0x3000; }

}  // namespace kf
