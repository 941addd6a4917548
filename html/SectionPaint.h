#pragma once
// Painting of a laid-out text section, on a screen or a printer: lines
// outside the clip skipped, lines moved to the next printed page, text runs
// in their fonts and colours with script offsets, justification, the
// selection, the caret and the focus of a link, the boxes of inline
// elements that carry a background or borders, and the inline objects
// handed to their owners at their places.
#include <windows.h>

#include <span>
#include <vector>

#include "html/BoxValues.h"
#include "html/SectionText.h"

namespace kf {

class IHtmlPaintDevice;

// An inline element with a background or borders: its caret range
// [StartCaret, EndCaret) (EndCaret -1 while it is open) and its converted
// box values (background colour, paddings, border widths, colours, styles).
struct ThtInlineBox {
    int StartCaret = 0, EndCaret = -1;
    TMarginArray Style{};
};

// The owners of a section's images, panels and form controls.
class ISectionObjects {
public:
    virtual ~ISectionObjects() = default;
    // Object at (X, Y), the top-left corner of the object itself (its
    // spaces outside) on the canvas: an inline image paints itself there,
    // a floating one goes on the document's draw list, a panel or form
    // control moves its window there (a print copy paints it instead); a
    // hidden control does nothing. Radio buttons and check boxes add their
    // own offsets and focus frames.
    virtual void PlaceObject(const ThtInlineObject& object, int x, int y) = 0;
};

// What the document tells the painting of a section. PageBottom and
// FirstPageItem are written back.
struct ThtSectionPaintContext {
    int ScrollTop = 0;
    int SelStart = 0, SelEnd = 0;  // caret indexes
    int Caret = -1;
    bool ShowCaret = false;
    // The link with the keyboard focus, as caret indexes; framed when the
    // viewer has the focus.
    int FocusStart = -1, FocusEnd = -1;
    bool ViewerFocused = false;
    // The link under the pointer, shown in its hover state.
    const TUrlTarget* HoverLink = nullptr;
    bool Printing = false, IsCopy = false, NoOutput = false;
    bool PrintTableBackground = false, PrintMonochromeBlack = false;
    int PageBottom = 0;
    bool PageShortened = false;
    bool OwnerAbsolute = false;  // the owning block is positioned absolutely
    bool FirstPageItem = false;
    // Preformatted text is clipped to [ClipLeft, ClipRight) when set.
    bool ClipPreformatted = false;
    int ClipLeft = 0, ClipRight = 0;
    std::span<const ThtInlineBox> InlineBoxes;
    ISectionObjects* Objects = nullptr;
};

// The painter of one section keeps the inline boxes of each line, measured
// once after each arrangement.
class TSectionPainter {
public:
    // The section was arranged again: its boxes are measured anew.
    void Rearranged() { boxes_.clear(), measured_.clear(); }
    // Paints the section at X (its x when painted; its lines are laid out
    // from S.X) and returns the y below it, in document coordinates.
    int Paint(const TSectionText& s, IHtmlPaintDevice& device, const RECT& clip, int x,
              ThtSectionPaintContext& ctx);

    struct BorderRec {
        int BoxStart = 0, BoxEnd = 0;  // characters of the section on this line
        bool OpenStart = false, OpenEnd = false;
        bool Started = false;
        RECT BoxRect{};  // content box: x from the section's x, y in the document
        TMarginArray Style{};
    };

private:
    void CollectBoxes(const TSectionText& s, const ThtSectionPaintContext& ctx);
    void PaintBoxes(IHtmlPaintDevice& device, size_t line, int x, int scrollTop) const;
    static bool Visible(const LineRec& line, int y, const RECT& clip, ThtSectionPaintContext& ctx);

    std::vector<std::vector<BorderRec>> boxes_;  // per line
    std::vector<bool> measured_;
};

}  // namespace kf
