#pragma once
// THtmlViewer: shows an HTML document file (or a text) with its links, in
// a scrolling window (scroll bar, wheel, arrow, page and Ctrl+Home/End keys). A
// click on a link goes to OnHotSpotClick first; what that leaves is the
// viewer's own: an anchor scrolls, a local HTML, text or image document
// opens in its place and the place left goes into the history; programs
// and other files are never opened. A document's meta refresh is reported
// by OnMetaRefresh after it loads; the viewer itself never follows it.
// Text is selected by dragging or double-clicking, copied with Ctrl+C and
// found with Find.
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "html/DocumentImages.h"
#include "html/HtmlDocument.h"
#include "html/HtmlPrint.h"
#include "html/HtmlViewerBase.h"
#include "html/LinkFocus.h"
#include "html/ViewerHistory.h"
#include "html/ViewerLayout.h"

namespace kf {

inline constexpr TTypeInfo TypeHotSpotClickEvent = MethodType(L"THotSpotClickEvent");
inline constexpr TTypeInfo TypeMetaRefreshEvent = MethodType(L"TMetaRefreshEvent");
inline constexpr TTypeInfo TypeHotSpotEvent = MethodType(L"THotSpotEvent");
// Sender, the link's target as written, Handled (set when the link was taken care of).
using THotSpotClickEvent = TEvent<TypeHotSpotClickEvent, TObject*, const std::wstring&, bool&>;
// Sender, the delay in seconds, the target as written.
using TMetaRefreshEvent = TEvent<TypeMetaRefreshEvent, TObject*, int, const std::wstring&>;
inline constexpr TTypeInfo TypeGetImageEvent = MethodType(L"TGetImageEvent");
// Sender, an image's source as written, the answer: its data, to wait for
// InsertImage, an error, or nothing for the viewer to load the file itself.
using TGetImageEvent = TEvent<TypeGetImageEvent, TObject*, const std::wstring&, TImageRequest&>;
class THtmlViewer;
class TImageObj;
inline constexpr TTypeInfo TypeHtmlPagePrinted = MethodType(L"ThtmlPagePrinted");
// Sender, the hidden viewer to load the header or footer into, the page,
// whether it is the last, the span XL and XR (may be narrowed), StopPrinting.
using ThtmlPagePrinted = TEvent<TypeHtmlPagePrinted, TObject*, THtmlViewer*, int, bool, int&, int&, bool&>;
inline constexpr TTypeInfo TypePrintProgressEvent = MethodType(L"TPrintProgressEvent");
// Sender, the page, StopPrinting.
using TPrintProgressEvent = TEvent<TypePrintProgressEvent, TObject*, int, bool&>;
// Sender, the link now under the pointer (empty when it left a link).
using THotSpotEvent = TEvent<TypeHotSpotEvent, TObject*, const std::wstring&>;
inline constexpr TTypeInfo TypeFormSubmitEvent = MethodType(L"TFormSubmitEvent");
inline constexpr TTypeInfo TypeObjectClickEvent = MethodType(L"TObjectClickEvent");
inline constexpr TTypeInfo TypehtObjectEvent = MethodType(L"ThtObjectEvent");
inline constexpr TTypeInfo TypeFileBrowseEvent = MethodType(L"TFileBrowseEvent");
// Sender, Action, Target, EncType, Method, the name=value texts (not encoded).
using TFormSubmitEvent = TEvent<TypeFormSubmitEvent, TObject*, const std::wstring&, const std::wstring&,
                                const std::wstring&, const std::wstring&, const std::vector<std::wstring>&>;
// Sender, the control, its ONCLICK text.
using TObjectClickEvent = TEvent<TypeObjectClickEvent, TObject*, TFormControlObj*, const std::wstring&>;
// Sender, the control, its ONFOCUS, ONBLUR or ONCHANGE text.
using ThtObjectEvent = TEvent<TypehtObjectEvent, TObject*, TFormControlObj*, const std::wstring&>;
// Sender, a file input's edit, the file name (the handler may change it).
using TFileBrowseEvent = TEvent<TypeFileBrowseEvent, TObject*, TFormControlObj*, std::wstring&>;

// What lies under the pointer of a right click; empty where nothing is.
struct TRightClickParameters {
    std::wstring LinkUrl, LinkTarget;
    // The image and the pointer within its picture.
    TImageObj* ImageObject = nullptr;
    int ImageOffsetX = 0, ImageOffsetY = 0;
    std::wstring WordUnderPointer;
};
inline constexpr TTypeInfo TypeRightClickEvent = MethodType(L"TRightClickEvent");
using TRightClickEvent = TEvent<TypeRightClickEvent, TObject*, const TRightClickParameters&>;

class THtmlViewer : public THtmlViewerBase, private ILinkFocusHost {
    KF_CLASS_INFO
public:
    explicit THtmlViewer(TComponent* owner);

    // FileName may end in "#" and an anchor. Lets no exception out: false
    // when the file cannot be read or is no document the viewer takes (too
    // large, damaged, no memory), with the reason in LoadError; the shown
    // document, the current file and the history then stay.
    bool LoadFromFile(const std::wstring& fileName, THtmlDocType docType = HTMLType);
    // Why the last LoadFromFile failed; empty after one that succeeded.
    const std::wstring& LoadError() const { return loadError_; }
    // Shows Text as a plain-text document.
    void LoadTextFromString(const std::wstring& text);
    // Shows the document read from Stream (from its start; the caller keeps
    // it). Name, which may end in "#" and an anchor, is the document's file
    // name; for an image type the document is that one image. Nothing
    // happens while a load is processing. Raises EEngineError as
    // LoadFromFile does.
    void LoadStreamDocument(const std::wstring& name, std::istream& stream, THtmlDocType docType = HTMLType);
    // Shows Text as a document of the type (HTML, or plain text for the
    // others; an image type raises EEngineError), named Name.
    void LoadStringDocument(const std::wstring& text, const std::wstring& name, THtmlDocType docType = HTMLType);
    // Empties the viewer: no content, title, base, selection or scroll bars,
    // and an empty image cache; the current file and the history stay.
    void ClearDocument();
    // The current values of the document's form controls, one list per form
    // (disabled controls too); empty without forms.
    std::vector<std::vector<std::wstring>> CollectFormData() const;
    const std::wstring& GetCurrentFile() const { return currentFile_; }
    const std::wstring& GetDocumentTitle() const { return document_.Title; }
    const THtmlDocument& Document() const { return document_; }
    // A link or source name as a full file name: against the document's
    // base or its folder; names with a scheme other than file stay as written.
    std::wstring ExpandSourceName(const std::wstring& name) const;
    // What a click on a link with target Href does; raises EEngineError when
    // its document cannot be loaded (the shown one stays).
    void FollowLink(const std::wstring& href);
    // Scrolls to the element named Dest ("#" optional); false when none.
    bool ScrollToAnchor(const std::wstring& dest);

    // The documents left, newest first; the entry at HistoryIndex is the one shown.
    const std::vector<THistoryEntry>& History() const { return history_.Entries(); }
    int HistoryIndex() const { return history_.Index(); }
    // Shows the history entry at Index where it was left; raises
    // EEngineError when its file cannot be loaded any more.
    void SetHistoryIndex(int index);
    void GoBack() { SetHistoryIndex(HistoryIndex() + 1); }
    void GoForward() { SetHistoryIndex(HistoryIndex() - 1); }
    void ClearHistory();
    int HistoryMaxCount() const { return history_.MaxCount(); }
    void SetHistoryMaxCount(int value);
    int VisitedMaxCount() const { return visited_.MaxCount(); }
    void SetVisitedMaxCount(int value);
    const std::vector<std::wstring>& VisitedLinks() const { return visited_.Targets(); }
    const std::wstring& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const std::wstring& value);

    // The selection as caret indexes, and its text (lines ended by CR LF).
    int SelStart() const { return document_.Tree->SelStart; }
    int SelEnd() const { return document_.Tree->SelEnd; }
    int SelLength() const { return static_cast<int>(SelText().size()); }
    std::wstring SelText() const;
    void SetSelection(int start, int end);
    // The selected text to the clipboard (Ctrl+C does the same).
    void CopyToClipboard();
    // Selects the next match of Text after the caret (before it with
    // Reverse) and scrolls it into view; false when there is none.
    bool Find(const std::wstring& text, bool matchCase, bool reverse = false);
    bool NoSelect() const { return noSelect_; }
    void SetNoSelect(bool value);
    // The word of letters and digits under a client point and the carets
    // around it; false when the point is over no such character.
    bool WordAtPoint(int x, int y, std::wstring& word, int& afterEnd, int& beforeStart);
    // The character set of documents that do not declare their encoding.
    int CharSet() const { return charSet_; }
    void SetCharSet(int charSet) { charSet_ = charSet; }

    THotSpotClickEvent OnHotSpotClick;
    TMetaRefreshEvent OnMetaRefresh;
    TNotifyEvent OnHistoryChange;
    THotSpotEvent OnHotSpotCovered;
    TMouseEvent OnMouseDouble;
    TRightClickEvent OnRightClick;
    // The form events come after the control's own message handling (a
    // handler may load another document); those still waiting when the
    // document changes are dropped.
    TFormSubmitEvent OnFormSubmit;
    TObjectClickEvent OnObjectClick;
    ThtObjectEvent OnObjectFocus, OnObjectBlur, OnObjectChange;
    TFileBrowseEvent OnFileBrowse;

    // The timer of the steps that scroll a selection dragged past the
    // window's edge, and of the middle button's panning.
    static constexpr UINT_PTR kAutoScrollTimer = 1;
    static constexpr int kLine = 16;    // pixels scrolled by a line step
    static constexpr int kColumn = 15;  // pixels scrolled sideways by a step
    // Asked for each image of the documents loaded while it is assigned;
    // OnImageRequested is told when the data it gave has been read.
    TGetImageEvent OnImageRequest, OnImageRequested;
    // The picture OnImageRequest said to wait for: shown where its images
    // kept its place, the document laid out again when a box depended on it.
    void InsertImage(const std::wstring& source, std::span<const uint8_t> data);

    TScrollMark GetScrollMark() const;
    void RestoreScrollMark(const TScrollMark& mark);

    // Printing draws a copy of the shown document, read again from its
    // source. CountOnly counts the pages, else pages FromPage to ToPage
    // are previewed; both on a metafile printer. Returns the last page.
    virtual int PrintOrCount(THtmlPrinter* printer, bool countOnly, int fromPage, int toPage);
    // Prints pages FromPage to ToPage: a preview on a metafile printer;
    // any other printer's document is left open for the caller to end.
    int Print(THtmlPrinter* printer, int fromPage = 1, int toPage = 9999);
    double PrintMarginLeft = 2.0, PrintMarginRight = 2.0, PrintMarginTop = 2.0, PrintMarginBottom = 2.0;  // cm
    int PrintMaxHPages = 2;
    double PrintScale() const { return printScale_; }
    void SetPrintScale(double scale);
    // HTML headers and footers: the handler loads a document into the
    // hidden viewer it is given, for each page.
    ThtmlPagePrinted OnPrintHTMLHeader, OnPrintHTMLFooter;
    // The page done (0 before the layout, 1 after it), StopPrinting; told
    // after OnPrinting.
    TPrintProgressEvent OnPrintProgress;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The viewer's own handling of a message, between its events.
    LRESULT ViewerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The viewer raises its input events itself (KeyEventTakes,
    // RaiseWindowEvent), each once, around ViewerMessage.
    bool InputEventTakes(UINT, WPARAM&, LPARAM) override { return false; }
    void Paint(HDC dc) override;
    TStringBitmapList& ImageCache() override { return *imageCache_; }
    void ViewImagesChanged() override;
    void FrameChanged() override;

private:
    // ExpandSourceName before OnFilenameExpanded.
    std::wstring FullSourceName(const std::wstring& name) const;
    // A document and how to read it again for printing.
    struct TReadDocument {
        THtmlDocument Document;
        std::function<THtmlDocument()> ReadAgain;
    };
    TReadDocument ReadDocument(const std::wstring& path, THtmlDocType docType);
    // A document from the bytes of a file or stream named Path.
    TReadDocument ReadBytes(std::string bytes, const std::wstring& path, THtmlDocType docType);
    TReadDocument ReadHtml(std::unique_ptr<TBuffer> source, const std::wstring& path);
    TReadDocument ReadText(const std::wstring& text);
    // Reads and shows a document while processing, then reports its meta
    // refresh; false when another load is processing.
    // LoadFromFile raising EEngineError where it fails.
    void LoadFile(const std::wstring& fileName, THtmlDocType docType);
    bool Load(const std::function<TReadDocument()>& read, const std::wstring& file, THtmlDocType docType,
              const std::wstring& anchor);
    // Shows Document as File; scrolls to Anchor, else to the top unless the
    // same file is shown again.
    void Show(TReadDocument document, const std::wstring& file, THtmlDocType docType, const std::wstring& anchor);
    THistoryEntry CurrentEntry() const;
    void PushHistory(const THistoryEntry& old);
    void RememberVisitedLink(const std::wstring& target);
    void MarkVisitedLinks();
    // The link's target as the visited list names it.
    std::wstring VisitedName(const std::wstring& url) const;
    void Relayout();
    void AttachImages(THtmlDocument& document);
    TViewGeometry Geometry();
    void ArrangeScrollBars(const TViewArea& area);
    void ScrollTo(int position);
    void ScrollToX(int position);
    bool ScrollByKey(UINT key);
    // The link, or the image input, at a client point.
    ThtLinkHit LinkAtPoint(int x, int y);
    // The caret at a client point; -1 for none.
    int PointToCaret(int x, int y, bool& inText);
    // The caret a press or a drag at the client point selects from or to:
    // where the point hits text, else the text's nearest end.
    int DragCaret(int x, int y);
    // The image at a client point and the point within its picture; null for none.
    TFloatingObj* FloatAtPoint(int x, int y, int& ix, int& iy);
    // Mouse handling (ViewerMouse.cpp).
    void MouseDown(TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TShiftState shift, int x, int y);
    void DoubleClick(TShiftState shift, int x, int y);
    void MouseLeave();
    void MiddleDown(int y);
    void MiddleUp(TShiftState shift, int x, int y);
    void ButtonUp(TMouseButton button, TShiftState shift, int x, int y);
    void RightClick(int x, int y, TImageObj* image, int ix, int iy);
    void ExtendSelectionTo(int x, int y);
    void InvalidateSelectionChange(int oldStart, int oldEnd, int start, int end);
    void UseCursor(HCURSOR cursor);
    void HoverLink(const TUrlTarget* link);
    static constexpr int kImageNormal = 0, kImageOver = 1, kImagePressed = 2;
    void HoverImage(TImageObj* image, int state);
    // While a selection is dragged past an edge of the window, each step
    // scrolls towards the pointer: a line or column, or 8 of them when it
    // is more than 15 pixels away.
    void StartAutoScroll();
    void AutoScrollStep();
    void StopAutoScroll();
    void PanMove(int x, int y);
    void PanStep();
    void StopPanning();
    static constexpr UINT kAutoScrollInterval = 100;
    void ClickLink(int x, int y);
    // Ctrl+C; false for other keys.
    bool CopyKey(UINT key);
    // Scrolls a caret outside the window, or on its last line, to the
    // window's upper third.
    void BringCaretIntoView(int caret);
    // The links' tab stops (LinkFocus.cpp).
    void LinkFocused(const TUrlTarget& link) override;
    void LinkLeft(const TUrlTarget& link) override;
    // Frames the characters [Start, End) as the focused link; -1 for none.
    void FrameLink(int start, int end);
    void LinkActivated(const TUrlTarget& link) override;
    // Follows the link last clicked or activated; a document that cannot be
    // read leaves the shown one in place.
    void FollowCurrentLink();
    // Posted by Enter on a link, so that the link is followed once its
    // window has handled the key.
    static constexpr UINT kFollowLinkMessage = WM_USER + 103;
    void AttachForms();
    // The panels' events, and OnObjectTag, for a document read to be shown
    // or read again to be printed (ViewerPanels.cpp).
    void AddPanelHooks(THtmlParseSettings& settings, bool printCopy);
    void AttachPanels();
    void QueueFormEvent(std::function<void()> event);
    void DeliverFormEvents();
    // A focused control out of view comes to the middle of the window.
    void ScrollIntoView(const TFormControlObj& control);

    int PrintPages(THtmlPrinter* printer, int fromPage, int toPage, TPrintMode mode);
    // The published printing events as the print routine calls them.
    THtmlPrintEvents PageEvents(THtmlPrintSettings& settings, THtmlViewer& header, THtmlViewer& footer);

    // The standard events of the window's messages (ViewerEvents.cpp).
    // Key events come first: true when a handler took the key (set it to 0).
    bool KeyEventTakes(UINT message, WPARAM& wParam);
    // OnMouseWheel; true when its handler scrolled.
    bool WheelEventTakes(WPARAM wParam, LPARAM lParam);
    // Mouse and focus events, after the viewer's own handling.
    void RaiseWindowEvent(UINT message, WPARAM wParam, LPARAM lParam);
    // A single frame always with htSingle, while the viewer has the focus
    // with htFocused; both keep its room, htNone none.
    bool BorderRoom() const;
    bool BorderShown() const;
    void UpdateBorderRoom();
    void RedrawBorder();
    void PaintHiddenBorder();
    // The colour the page is painted in.
    TColor PageColor() const;

    // Kept across documents; declared first, as the documents' images use it.
    std::shared_ptr<TStringBitmapList> imageCache_ = std::make_shared<TStringBitmapList>();
    THtmlDocument document_;
    // Reads the shown document again, for printing.
    std::function<THtmlDocument()> readAgain_;
    double printScale_ = 1.0;
    std::wstring currentFile_;
    std::wstring loadError_;
    THtmlDocType currentFileType_ = HTMLType;
    std::wstring serverRoot_;
    TViewerHistory history_;
    TVisitedLinks visited_;
    int contentHeight_ = 0, scrollWidth_ = 0;
    int scroll_ = 0, hscroll_ = 0;
    // Showing or hiding a bar resizes the window while it is laid out.
    bool arranging_ = false;
    int charSet_ = 1;  // DEFAULT_CHARSET
    // The mouse: caret and mouse-down carets (-1 none), the link under the
    // pointer and the cursor shown there.
    int caretPos_ = 0, mouseDownPos_ = -1;
    bool leftDown_ = false, dragSelect_ = false, linkClicked_ = false, noSelect_ = false;
    std::wstring url_, target_;
    HCURSOR cursor_ = nullptr;
    TLinkFocusList linkFocus_;
    bool hasFocus_ = false;  // the viewer's own window has the focus
    bool focusByClick_ = false;  // a click gives a link's window the focus: no scrolling
    bool autoScrolling_ = false;
    // The pointer of the last move with the left button held, or while panning.
    POINT dragPoint_{};
    TImageObj* hoverImage_ = nullptr;  // of the document shown
    // While a one-image document read from a stream is loaded: the picture,
    // whatever source the document names.
    std::shared_ptr<const std::string> pendingImage_;
    bool panning_ = false;
    int panY_ = 0;  // where the middle click began panning
    std::vector<std::function<void()>> formEvents_;
    unsigned documentSerial_ = 0;
};

void RegisterHtmlViewerClass();

}  // namespace kf
