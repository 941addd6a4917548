#pragma once
// Printing a document: a print copy laid out at the printer's width (in
// screen pixels scaled by the print scale), split into pages where lines,
// rows, blocks and page markers end them, a wide document in up to
// MaxHPages pages side by side, each page painted through the screen's
// paint path onto the printer's canvas inside the margins, with header and
// footer callbacks. The same routine counts pages and fills a preview.
#include <windows.h>

#include <functional>

#include "html/HtmlDocument.h"
#include "ui/Colors.h"

namespace kf {

class IHtmlPaintDevice;
class THtmlPrinter;

struct THtmlPrintSettings {
    // Centimetres from the paper's edges.
    double MarginLeft = 2.0, MarginRight = 2.0, MarginTop = 2.0, MarginBottom = 2.0;
    double Scale = 1.0;  // 2: twice as much on a page, at half the size
    int MaxHPages = 2;
    int MarginHeight = 5;  // the document's own bottom margin, in pixels
    bool PrintBackground = false;
    // Table cells' colours print; block colours need PrintBackground too.
    bool PrintTableBackground = true;
    // Text in colours on a printer of two colours prints black.
    bool PrintMonochromeBlack = true;
    TColor Background = clWhite;  // the page's colour when backgrounds print
};

// Canvas, page number, width and height of the area (logical units, origin
// at its top left), StopPrinting.
using TPrintPageEvent = std::function<void(HDC canvas, int page, int width, int height, bool& stop)>;

// Fills Document with the HTML header (or footer) of Page; may narrow its
// span [XL, XR) (logical units of the page). LastPage: the document ends on
// this page.
using THtmlPartEvent =
    std::function<void(THtmlDocument& document, int page, bool lastPage, int& xl, int& xr, bool& stop)>;

struct THtmlPrintEvents {
    TPrintPageEvent OnPrintHeader, OnPrintFooter;
    // A header ends at the top of the text area (a taller one loses its
    // top); a footer starts at its bottom.
    THtmlPartEvent OnPrintHTMLHeader, OnPrintHTMLFooter;
    // Page (0 before the layout, 1 after it, then each page done), StopPrinting.
    std::function<void(int page, bool& stop)> OnPrintProgress;
};

enum class TPrintMode { Print = 0, Count = 1, Preview = 2, PrintRange = 3, PrintOther = 4 };

// Prints pages FromPage to ToPage of Copy (a document the caller made for
// printing; it is laid out anew) on Printer and returns the number of the
// last page produced (0 when nothing was). Print becomes Preview on a
// printer that records its pages and PrintOther on any other; Count and
// Preview need such a printer and close the document, PrintOther leaves it
// open for the caller. Raises EIllegalArgument before any printer call for
// a missing or unfit printer. An event may change Settings.MarginTop for
// the following pages; it is restored at the end. Text is measured and
// drawn through Device when one is given (tests), else on the printer.
int PrintPages(THtmlDocument& copy, THtmlPrinter* printer, int fromPage, int toPage, TPrintMode mode,
               THtmlPrintSettings& settings, const THtmlPrintEvents& events = {}, IHtmlPaintDevice* device = nullptr);

}  // namespace kf
