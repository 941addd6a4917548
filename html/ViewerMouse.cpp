// The viewer's mouse: the cursor and the link under the pointer, text
// selected by dragging, Shift-clicking or double-clicking, links followed
// by a click, images reported under the pointer and clicked, panning with
// the middle button, and the selection copied or searched.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/EngineError.h"
#include "html/DocumentCaret.h"
#include "html/FormControls.h"
#include "html/HtmlDevice.h"
#include "html/HtmlViewer.h"
#include "html/ImageObj.h"
#include "html/SectionText.h"
#include "html/ViewerCursors.h"
#include "ui/Clipboard.h"

namespace kf {

namespace {

bool IsWordChar(wchar_t ch) {
    return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch >= 0xC0;
}

constexpr int kLineRoom = 24;  // room a line of text needs
constexpr int kPanStill = 20;  // pixels the pointer may move from where panning began without scrolling

bool Has(TShiftState shift, TShiftStateBit bit) { return (shift & (1u << bit)) != 0; }

// A drag step for a pointer at P against the edges 0 and Size: a line
// when past an edge, 8 lines when more than 15 pixels past; 0 inside.
int EdgeStep(int p, int size, int line) {
    if (p > 0 && p < size) return 0;
    const int step = p < -15 || p > size + 15 ? 8 * line : line;
    return p <= 0 ? -step : step;
}

}  // namespace

ThtLinkHit THtmlViewer::LinkAtPoint(int x, int y) {
    ThtScreenDevice device;
    ThtLinkHit hit;
    if (!document_.Tree->LinkAtPoint(device, x + hscroll_, y + scroll_, hit)) return {};
    return hit;
}

int THtmlViewer::PointToCaret(int x, int y, bool& inText) {
    ThtScreenDevice device;
    return DocumentPointToCaret(*document_.Tree, device, x + hscroll_, y + scroll_, inText);
}

TFloatingObj* THtmlViewer::FloatAtPoint(int x, int y, int& ix, int& iy) {
    return DocumentFloatAtPoint(*document_.Tree, x + hscroll_, y + scroll_, ix, iy);
}

void THtmlViewer::MouseDown(TShiftState shift, int x, int y) {
    SetFocus(Handle());
    SetCapture(Handle());
    linkClicked_ = false;
    if (panning_) return StopPanning();
    int ix = 0, iy = 0;
    HoverImage(dynamic_cast<TImageObj*>(FloatAtPoint(x, y, ix, iy)), kImagePressed);
    leftDown_ = true;
    // With htNoLinkHilite a drag that starts on a link selects nothing.
    dragSelect_ = !HasOption(htNoLinkHilite) || !LinkAtPoint(x, y).Link;
    // A press where no text is starts at the text's nearest end, as a
    // browser's does: below the last line at its end.
    mouseDownPos_ = DragCaret(x, y);
    if (mouseDownPos_ < 0) return;
    if (Has(shift, ssShift))
        SetSelection(std::min(caretPos_, mouseDownPos_), std::max(caretPos_, mouseDownPos_));
    else
        SetSelection(mouseDownPos_, mouseDownPos_), caretPos_ = mouseDownPos_;
}

// The hand over a link, the arrow over an image that has events, the
// I-beam over text, else the arrow.
void THtmlViewer::MouseMove(TShiftState shift, int x, int y) {
    if (panning_) return PanMove(x, y);
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
    TrackMouseEvent(&track);
    const ThtLinkHit hit = LinkAtPoint(x, y);
    const auto& link = hit.Link;
    int ix = 0, iy = 0;
    TFloatingObj* image = FloatAtPoint(x, y, ix, iy);
    HoverImage(dynamic_cast<TImageObj*>(image), leftDown_ ? kImagePressed : kImageOver);
    const bool imageEvents = image && (OnImageClick || OnImageOver);
    if (imageEvents) OnImageOver(this, image, shift, ix, iy);
    bool inText = false;
    const LPCWSTR shape = link || hit.FormControl ? IDC_HAND
                          : imageEvents           ? IDC_ARROW
                          : PointToCaret(x, y, inText) >= 0 && inText ? IDC_IBEAM
                                                                      : IDC_ARROW;
    UseCursor(LoadCursorW(nullptr, shape));
    HoverLink(link.get());
    const std::wstring url = link ? link->Url : L"", target = link ? link->Target : L"";
    if (url != url_ || target != target_) {
        url_ = url;
        target_ = target;
        OnHotSpotCovered(this, url_);
    }
    if (!leftDown_ || !Has(shift, ssLeft)) return;
    dragPoint_ = {x, y};
    const RECT client = ClientRect();
    if (EdgeStep(x, client.right, kColumn) || EdgeStep(y, client.bottom, kLine)) StartAutoScroll();
    if (!noSelect_) ExtendSelectionTo(x, y);
}

// Only documents whose links are active (htOverLinksActive, a hover rule
// or OLINK) show the link under the pointer in its hover colours.
void THtmlViewer::HoverLink(const TUrlTarget* link) {
    ThtDocument& document = *document_.Tree;
    if (!document.LinksActive) link = nullptr;
    if (document.HoverLink == link) return;
    document.HoverLink = link;
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

// An image with ACTIVE shows the pointer over it and the left button
// pressed on it.
void THtmlViewer::HoverImage(TImageObj* image, int state) {
    if (hoverImage_ && hoverImage_ != image) hoverImage_->SetHover(kImageNormal);
    hoverImage_ = image;
    if (image) image->SetHover(state);
}

void THtmlViewer::UseCursor(HCURSOR cursor) {
    cursor_ = cursor;
    ::SetCursor(cursor_);
}

void THtmlViewer::StartAutoScroll() {
    if (autoScrolling_) return;
    autoScrolling_ = true;
    SetTimer(Handle(), kAutoScrollTimer, kAutoScrollInterval, nullptr);
}

void THtmlViewer::AutoScrollStep() {
    if (panning_) return PanStep();
    const RECT client = ClientRect();
    const int dx = EdgeStep(dragPoint_.x, client.right, kColumn), dy = EdgeStep(dragPoint_.y, client.bottom, kLine);
    if (!leftDown_ || (!dx && !dy)) return StopAutoScroll();
    ScrollTo(scroll_ + dy);
    ScrollToX(hscroll_ + dx);
    ExtendSelectionTo(dragPoint_.x, dragPoint_.y);
}

void THtmlViewer::StopAutoScroll() {
    if (!autoScrolling_) return;
    KillTimer(Handle(), kAutoScrollTimer);
    autoScrolling_ = false;
}

// A middle click starts panning, unless the wheel is switched off; any
// click while panning ends it.
void THtmlViewer::MiddleDown(int y) {
    SetFocus(Handle());
    if (panning_) return StopPanning();
    if (HasOption(htNoWheelMouse)) return;
    panning_ = true;
    panY_ = y;
    UseCursor(PanCursor(TPanCursor::UpDown));
}

// Releasing the button where it was pressed keeps panning, so that a
// click starts it and the next click ends it; a release after a move ends it.
void THtmlViewer::MiddleUp(TShiftState shift, int x, int y) {
    if (panning_) {
        if (y != panY_) StopPanning();
        return;
    }
    ButtonUp(TMouseButton::mbMiddle, shift, x, y);
}

void THtmlViewer::StopPanning() {
    if (!panning_) return;
    panning_ = false;
    StopAutoScroll();
    UseCursor(LoadCursorW(nullptr, IDC_IBEAM));
}

void THtmlViewer::PanMove(int x, int y) {
    dragPoint_ = {x, y};
    if (std::abs(y - panY_) > kPanStill) StartAutoScroll();
}

// Each step scrolls a quarter of the pointer's distance beyond 16 pixels
// from where panning began, towards the pointer.
void THtmlViewer::PanStep() {
    int distance = dragPoint_.y - panY_;
    if (std::abs(distance) <= kPanStill) {
        StopAutoScroll();
        return UseCursor(PanCursor(TPanCursor::UpDown));
    }
    distance += distance > 0 ? -kLine : kLine;
    UseCursor(PanCursor(distance > 0 ? TPanCursor::DownOnly : TPanCursor::UpOnly));
    ScrollTo(scroll_ + distance / 4);
}

// Any button's release over an image or panel tells OnImageClick; the
// right button's tells OnRightClick what lies under the pointer.
void THtmlViewer::ButtonUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!OnImageClick && !OnRightClick) return;
    int ix = 0, iy = 0;
    TFloatingObj* object = FloatAtPoint(x, y, ix, iy);
    if (object) OnImageClick(this, object, button, shift, ix, iy);
    // The right click's parameters name an image only.
    auto* image = dynamic_cast<TImageObj*>(object);
    if (button == TMouseButton::mbRight && OnRightClick) RightClick(x, y, image, image ? ix : 0, image ? iy : 0);
}

void THtmlViewer::RightClick(int x, int y, TImageObj* image, int ix, int iy) {
    TRightClickParameters parameters;
    parameters.ImageObject = image;
    parameters.ImageOffsetX = ix;
    parameters.ImageOffsetY = iy;
    if (auto link = LinkAtPoint(x, y).Link) {
        parameters.LinkUrl = link->Url;
        parameters.LinkTarget = link->Target;
    }
    int afterEnd = 0, beforeStart = 0;
    WordAtPoint(x, y, parameters.WordUnderPointer, afterEnd, beforeStart);
    OnRightClick(this, parameters);
}

// The pointer left the window: it is over no link any more.
void THtmlViewer::MouseLeave() {
    HoverLink(nullptr);
    HoverImage(nullptr, kImageNormal);
    if (url_.empty() && target_.empty()) return;
    url_.clear();
    target_.clear();
    OnHotSpotCovered(this, url_);
}

int THtmlViewer::DragCaret(int x, int y) {
    ThtScreenDevice device;
    const int clamped = std::clamp(y, 0, static_cast<int>(ClientRect().bottom));
    return DocumentDragCaret(*document_.Tree, device, x + hscroll_, clamped + scroll_);
}

void THtmlViewer::ExtendSelectionTo(int x, int y) {
    if (!dragSelect_ || mouseDownPos_ < 0) return;
    const int caret = DragCaret(x, y);
    if (caret < 0) return;
    if (!noSelect_) SetSelection(std::min(mouseDownPos_, caret), std::max(mouseDownPos_, caret));
    caretPos_ = caret;
}

// A click that selected nothing follows the link under it.
void THtmlViewer::MouseUp(TShiftState shift, int x, int y) {
    ReleaseCapture();
    if (panning_) return StopPanning();
    int ix = 0, iy = 0;
    HoverImage(dynamic_cast<TImageObj*>(FloatAtPoint(x, y, ix, iy)), kImageOver);
    ButtonUp(TMouseButton::mbLeft, shift, x, y);
    const bool wasDown = leftDown_;
    leftDown_ = false;
    StopAutoScroll();
    if (Has(shift, ssShift)) return;
    ExtendSelectionTo(x, y);
    dragSelect_ = false;
    if (wasDown && SelEnd() <= SelStart()) ClickLink(x, y);
}

// An image input is clicked at the point within its image.
void THtmlViewer::ClickLink(int x, int y) {
    const ThtLinkHit hit = LinkAtPoint(x, y);
    if (hit.FormControl) return hit.FormControl->ImageClick();
    const auto& link = hit.Link;
    if (!link) return;
    url_ = link->Url;
    target_ = link->Target;
    // The keyboard goes on from the link clicked.
    if (ThtTabControl* window = linkFocus_.WindowOf(*link); window && window->HandleAllocated()) {
        focusByClick_ = true;
        SetFocus(window->Handle());
        focusByClick_ = false;
    }
    linkClicked_ = true;
    FollowCurrentLink();
}

// The second click of a link's click does not select.
void THtmlViewer::DoubleClick(TShiftState shift, int x, int y) {
    std::wstring word;
    int afterEnd = 0, beforeStart = 0;
    if (!linkClicked_ && !noSelect_ && WordAtPoint(x, y, word, afterEnd, beforeStart)) {
        SetSelection(beforeStart + 1, afterEnd);
        caretPos_ = beforeStart + 1;
    }
    OnMouseDouble(this, TMouseButton::mbLeft, shift, x, y);
}

// A point on the right half of a word's last letter puts the caret after
// the word: the letter before the caret then names the word.
bool THtmlViewer::WordAtPoint(int x, int y, std::wstring& word, int& afterEnd, int& beforeStart) {
    word.clear();
    bool inText = false;
    const int caret = PointToCaret(x, y, inText);
    if (caret < 0) return false;
    caretPos_ = caret;
    wchar_t ch = 0;
    TSection* section = nullptr;
    int at = caret;
    if (!DocumentCharAtCaret(*document_.Tree, at, ch, section) || !IsWordChar(ch)) {
        if (!DocumentCharAtCaret(*document_.Tree, --at, ch, section) || !IsWordChar(ch)) return false;
    }
    // Characters of another section count as spaces.
    const TSectionText& text = section->Lines();
    auto isWordAt = [&](int c) {
        const int index = c - text.FirstCaret;
        return index >= 0 && index < static_cast<int>(text.Text.size()) && IsWordChar(text.Text[index]);
    };
    afterEnd = at;
    while (isWordAt(afterEnd)) ++afterEnd;
    beforeStart = at;
    while (isWordAt(beforeStart)) --beforeStart;
    word = text.Text.substr(beforeStart + 1 - text.FirstCaret, afterEnd - beforeStart - 1);
    return true;
}

std::wstring THtmlViewer::SelText() const { return DocumentSelectionText(*document_.Tree, SelStart(), SelEnd()); }

void THtmlViewer::SetSelection(int start, int end) {
    ThtDocument& document = *document_.Tree;
    if (document.SelStart == start && document.SelEnd == end) return;
    const int oldStart = document.SelStart, oldEnd = document.SelEnd;
    document.SelStart = start;
    document.SelEnd = end;
    if (HandleAllocated()) InvalidateSelectionChange(oldStart, oldEnd, start, end);
}

// A drag moves one end of the selection: only the lines between where that
// end was and where it is now are painted again, not the whole window.
void THtmlViewer::InvalidateSelectionChange(int oldStart, int oldEnd, int start, int end) {
    std::vector<std::pair<int, int>> changed;
    if (oldStart >= 0 && start >= 0 && oldEnd > oldStart && end > start) {
        for (auto [a, b] : {std::pair{oldStart, start}, {oldEnd, end}})
            if (a != b) changed.push_back({std::min(a, b), std::max(a, b)});
    } else
        for (auto [from, to] : {std::pair{oldStart, oldEnd}, {start, end}})
            if (from >= 0) changed.push_back({from, std::max(from, to)});
    const RECT client = ClientRect();
    for (auto [from, to] : changed) {
        int top = 0, bottom = 0, lastTop = 0, lastBottom = 0;
        // The end past the text: its last character's line.
        if (!DocumentCaretLine(*document_.Tree, from, top, bottom) ||
            (!DocumentCaretLine(*document_.Tree, to, lastTop, lastBottom) &&
             !DocumentCaretLine(*document_.Tree, to - 1, lastTop, lastBottom)))
            return static_cast<void>(::InvalidateRect(Handle(), nullptr, FALSE));
        const RECT band{client.left, std::min(top, lastTop) - scroll_, client.right, std::max(bottom, lastBottom) - scroll_};
        ::InvalidateRect(Handle(), &band, FALSE);
    }
}

void THtmlViewer::SetNoSelect(bool value) {
    noSelect_ = value;
    if (value) SetSelection(-1, -1);
}

void THtmlViewer::CopyToClipboard() {
    const std::wstring text = SelText();
    if (!text.empty()) SetClipboardText(Handle(), text);
}

bool THtmlViewer::CopyKey(UINT key) {
    if ((key != 'C' && key != VK_INSERT) || !Has(KeyboardShiftState(), ssCtrl)) return false;
    CopyToClipboard();
    return true;
}

bool THtmlViewer::Find(const std::wstring& text, bool matchCase, bool reverse) {
    const int from = reverse && SelEnd() > SelStart() ? SelStart() : caretPos_;
    const int found = DocumentFind(*document_.Tree, from, text, matchCase, reverse);
    if (found < 0) return false;
    const int end = found + static_cast<int>(text.size());
    SetSelection(found, end);
    caretPos_ = reverse ? found : end;
    BringCaretIntoView(found);
    return true;
}

void THtmlViewer::BringCaretIntoView(int caret) {
    ThtScreenDevice device;
    int x = 0, y = 0;
    if (!DocumentCaretToPoint(*document_.Tree, device, caret, x, y)) return;
    const RECT client = ClientRect();
    const int page = static_cast<int>(client.bottom), width = static_cast<int>(client.right);
    if (y < scroll_ || y + kLineRoom > scroll_ + page) ScrollTo(y - page / 3);
    if (x < hscroll_ || x + kLineRoom > hscroll_ + width) ScrollToX(x - width / 3);
}

}  // namespace kf
