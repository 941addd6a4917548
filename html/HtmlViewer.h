#pragma once
// THtmlViewer: shows an HTML document file (or a text) with its links, in
// a scrolling window (scroll bar, wheel, arrow, page and Home/End keys). A
// click on a link goes to OnHotSpotClick first; what that leaves is the
// viewer's own: a local HTML or text document opens in its place. A
// document's meta refresh is reported by OnMetaRefresh after it loads; the
// viewer itself never follows it.
#include <functional>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlPrint.h"
#include "html/ViewerLayout.h"
#include "ui/WinControl.h"

namespace kf {

inline constexpr TTypeInfo TypeHotSpotClickEvent = MethodType(L"THotSpotClickEvent");
inline constexpr TTypeInfo TypeMetaRefreshEvent = MethodType(L"TMetaRefreshEvent");
// Sender, the link's target as written, Handled (set when the link was taken care of).
using THotSpotClickEvent = TEvent<TypeHotSpotClickEvent, TObject*, const std::wstring&, bool&>;
// Sender, the delay in seconds, the target as written.
using TMetaRefreshEvent = TEvent<TypeMetaRefreshEvent, TObject*, int, const std::wstring&>;
class THtmlViewer;
inline constexpr TTypeInfo TypeHtmlPagePrinted = MethodType(L"ThtmlPagePrinted");
// Sender, the hidden viewer to load the header or footer into, the page,
// whether it is the last, the span XL and XR (may be narrowed), StopPrinting.
using ThtmlPagePrinted = TEvent<TypeHtmlPagePrinted, TObject*, THtmlViewer*, int, bool, int&, int&, bool&>;

// A scroll position that survives a new layout: the offset below the top
// of a section of the document's position list (Section -1: a plain position).
struct TScrollMark {
    int Section = -1;
    int Offset = 0;
};

class THtmlViewer : public TWinControl {
    KF_CLASS_INFO
public:
    explicit THtmlViewer(TComponent* owner);

    // Raises EEngineError naming the file when it cannot be read or is no
    // document the viewer takes (the shown document then stays).
    void LoadFromFile(const std::wstring& fileName);
    // Shows Text as a plain-text document.
    void LoadTextFromString(const std::wstring& text);
    const std::wstring& GetCurrentFile() const { return currentFile_; }
    const std::wstring& GetDocumentTitle() const { return document_.Title; }
    const THtmlDocument& Document() const { return document_; }
    // A link's file name against the current document's folder.
    std::wstring ExpandLinkFileName(const std::wstring& fileName) const;
    // What a click on a link with target Href does.
    void FollowLink(const std::wstring& href);
    // The character set of documents that do not declare their encoding.
    int CharSet() const { return charSet_; }
    void SetCharSet(int charSet) { charSet_ = charSet; }

    THotSpotClickEvent OnHotSpotClick;
    TMetaRefreshEvent OnMetaRefresh;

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
    THtmlPrintEvents PrintEvents;
    // HTML headers and footers: the handler loads a document into the
    // hidden viewer it is given, for each page.
    ThtmlPagePrinted OnPrintHTMLHeader, OnPrintHTMLFooter;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    void Show(THtmlDocument document, const std::wstring& file);
    void ShowText(const std::wstring& text, const std::wstring& file);
    void Relayout();
    TViewGeometry Geometry();
    void ArrangeScrollBars(const TViewArea& area);
    void ScrollTo(int position);
    void ScrollToX(int position);
    bool ScrollByKey(UINT key);
    // The link target at a client point, or under the cursor; empty for none.
    std::wstring HrefAt(POINT client);
    std::wstring HrefUnderCursor();

    int PrintPages(THtmlPrinter* printer, int fromPage, int toPage, TPrintMode mode);

    // Kept across documents; declared first, as the documents' images use it.
    std::shared_ptr<TStringBitmapList> imageCache_ = std::make_shared<TStringBitmapList>();
    THtmlDocument document_;
    // Reads the shown document again, for printing.
    std::function<THtmlDocument()> readAgain_;
    double printScale_ = 1.0;
    std::wstring currentFile_;
    int contentHeight_ = 0, scrollWidth_ = 0;
    int scroll_ = 0, hscroll_ = 0;
    // Showing or hiding a bar resizes the window while it is laid out.
    bool arranging_ = false;
    TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
    bool showVScroll_ = false;
    int charSet_ = 1;  // DEFAULT_CHARSET
};

void RegisterHtmlViewerClass();

}  // namespace kf
