#pragma once
// The caret, hit-test, search and copy answers of a laid-out document: each
// is asked of its text sections in caret order (blocks, legends and table
// cells included), the first section that knows answering. Points are
// document coordinates.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/DocumentTree.h"

namespace kf {

class IHtmlDevice;

// The laid-out text sections under Cell, in caret order.
std::vector<TSection*> TextSections(const TCellBasic& cell);

// -1 when no text is near the point; InText false beside or past a line.
int DocumentPointToCaret(const ThtDocument& document, IHtmlDevice& device, int x, int y, bool& inText);
// The caret a drag to the point selects to: where the point hits text,
// else the nearest place of the line beside it, the end of the text above
// it, or the start of the document's text above all text; -1 without text.
int DocumentDragCaret(const ThtDocument& document, IHtmlDevice& device, int x, int y);
bool DocumentCaretToPoint(const ThtDocument& document, IHtmlDevice& device, int caret, int& x, int& y);
// The top and bottom of the laid-out line holding Caret; false past the text.
bool DocumentCaretLine(const ThtDocument& document, int caret, int& top, int& bottom);
// The image or panel painted under the point and the point within it; null
// when none.
TFloatingObj* DocumentFloatAtPoint(const ThtDocument& document, int x, int y, int& ix, int& iy);
// The character at Caret and the section holding it; false past the text.
bool DocumentCharAtCaret(const ThtDocument& document, int caret, wchar_t& ch, TSection*& section);
// The caret of the first character at or after SourcePos; -1 past the text.
int DocumentSourceToCaret(const ThtDocument& document, int sourcePos);
// The caret of the nearest match from From on (backwards: ending before
// From); -1 when none. Case is ignored unless MatchCase.
int DocumentFind(const ThtDocument& document, int from, std::wstring_view text, bool matchCase, bool reverse);
// The text between the carets, lines and sections ended by CR LF.
std::wstring DocumentSelectionText(const ThtDocument& document, int selStart, int selEnd);
// Every link of the document once, in the order of its first character,
// laid out or not.
std::vector<std::shared_ptr<TUrlTarget>> DocumentLinks(const ThtDocument& document);

}  // namespace kf
