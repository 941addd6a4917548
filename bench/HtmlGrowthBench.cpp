// Loading HTML documents of growing size (not a test: it prints, it never
// fails on a figure), from the HTML text to the first screen painted, as
// the viewer loads a page (parsed into the document tree, laid out, the
// first screen drawn). Each size is measured beside a plainer document of
// the same size, and each size after the first against the one before: a
// ratio near the ratio of the sizes is linear.
//   html_growth_bench nested N [N ...]   N DIVs, each inside the one before
//       and each holding a line of text, beside the bare nesting
//   html_growth_bench blanks MB [MB ...]  one paragraph of MB megabytes whose
//       words stand in inline elements with a space on both sides of each
//       tag and soft hyphens in words, beside the same words with single
//       spaces
//   html_growth_bench inline N [N ...]   N runs of B, FONT, A and SPAN, each
//       run inside the one before and none closed (the A closes the one
//       before it: links do not nest), beside the same runs each closed at
//       once
//   html_growth_bench forms N [N ...]   N form controls (INPUT, TEXTAREA,
//       SELECT, BUTTON by turns) holding Arabic words, one ending on
//       lam-alef with a mark, in a page that names no face, beside the same
//       controls holding Latin words
//   html_growth_bench after EARLIER N   EARLIER runs left open as the first
//       page of the process, then N runs, and N runs again after 2N blocks
//       of 1 to 3 KB were freed between blocks that stay: each against the
//       first page (a ratio near the sizes' ratio is a page whose cost does
//       not depend on what the process did before it)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "bench/HtmlDocumentLoad.h"
#include "html/HtmlPaintDevice.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;

namespace {

constexpr int kWidth = 1024, kScreen = 1000;

std::wstring NestedDivs(int count, bool withText) {
    std::wstring html = L"<html><body>\n";
    for (int i = 0; i < count; ++i) {
        html += L"<div>";
        // 79 characters a DIV with its end tag, as in the document that was reported.
        if (withText)
            html += L"Line " + std::to_wstring(100000 + i).substr(1) +
                    L" of the deeply nested page, one line of text in every DIV\n";
    }
    for (int i = 0; i < count; ++i) html += L"</div>";
    return html + L"\n</body></html>\n";
}

// Every tag stands between two spaces, so that each collapses with the
// one across it; the plain piece has the same words with one space each.
std::wstring BlankRuns(int megabytes, bool withBlanks) {
    const std::wstring piece = withBlanks ? L"word <b> bold </b> hyph&shy;enated <i> italic </i> more\n"
                                          : L"word <b>bold</b> hyphenated <i>italic</i> more\n";
    const size_t size = static_cast<size_t>(megabytes) * 1000000;
    std::wstring html = L"<html><body><p>\n";
    html.reserve(size + piece.size() + 32);
    while (html.size() < size) html += piece;
    return html + L"</p></body></html>\n";
}

// The runs nest 3N deep; the plain document has the same elements flat.
std::wstring NestedInline(int count, bool unclosed) {
    const std::wstring run = L"<b><font size=+1><a href=x><span>";
    const std::wstring closed = run + L"</span></a></font></b>";
    std::wstring html = L"<html><body>kept";
    html.reserve(static_cast<size_t>(count) * closed.size() + 64);
    for (int i = 0; i < count; ++i) html += unclosed ? run : closed;
    return html + L"unclosed</body></html>\n";
}

// Each control's face is fitted to its text: the Arabic words take the
// face that shows them.
std::wstring FormControls(int count, bool arabic) {
    const std::wstring text = arabic ? L"\x0645\x0631\x062D\x0628\x0627 \x0623\x0635\x0644\x0627\x064B" : L"Welcome here";
    const std::wstring controls[] = {L"<input value=\"" + text + L"\">", L"<textarea>" + text + L"</textarea>",
                                     L"<select><option>" + text + L"<option>" + text + L"</select>",
                                     L"<button>" + text + L"</button>"};
    std::wstring html = L"<html><body><form>\n";
    for (int i = 0; i < count; ++i) html += controls[i % 4] + L"\n";
    return html + L"</form></body></html>\n";
}

struct TGrowthDocument {
    const wchar_t* Kind;
    const char *Unit, *Measured, *Beside;
    std::wstring (*Make)(int size, bool full);
};

const TGrowthDocument kDocuments[] = {
    {L"nested", "nested DIVs", "with text", "bare nesting", NestedDivs},
    {L"blanks", "MB paragraph", "with blank runs", "single spaces", BlankRuns},
    {L"inline", "inline runs", "left open", "each closed at once", NestedInline},
    {L"forms", "form controls", "with Arabic text", "with Latin text", FormControls},
};

bench::THtmlLoadTimes Load(const std::wstring& html, TCanvas& canvas) {
    ThtGdiPaintDevice device(canvas);
    int height = 0;
    return bench::LoadHtmlDocument(html, device, canvas, kWidth, kScreen, height);
}

}  // namespace

// Blocks of 1 to 3 KB freed between small ones that stay: what a page
// that freed many objects leaves on the heap. Holes are freed at once,
// Keepers when the returned list goes.
std::vector<std::unique_ptr<char[]>> LeaveHoles(int holes) {
    std::vector<std::unique_ptr<char[]>> freed, keepers;
    for (int i = 0; i < holes; ++i) {
        freed.push_back(std::make_unique<char[]>(1024 + static_cast<size_t>(i % 64) * 30));
        keepers.push_back(std::make_unique<char[]>(16));
    }
    return keepers;
}

// A smaller page first in the process, on a heap nothing has used yet; then
// the page after it, and again after the heap was left with holes; each
// against the first.
int LoadAfterEarlierPage(int earlier, int size) {
    TBitmap bitmap(kWidth, kScreen);
    const double first = Load(NestedInline(earlier, true), bitmap.Canvas()).Total();
    const std::wstring html = NestedInline(size, true);
    const double afterPage = Load(html, bitmap.Canvas()).Total();
    const auto keepers = LeaveHoles(size * 2);
    const double afterHoles = Load(html, bitmap.Canvas()).Total();
    std::printf("%d inline runs left open, the first page: %.3f s; then %d runs %.3f s, ratio %.2f; "
                "again after %d holes of 1 to 3 KB %.3f s, ratio %.2f (the sizes' ratio %.2f)\n",
                earlier, first, size, afterPage, afterPage / first, size * 2, afterHoles, afterHoles / first,
                static_cast<double>(size) / earlier);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"after") == 0)
        return LoadAfterEarlierPage(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10));
    const TGrowthDocument* document = nullptr;
    for (const TGrowthDocument& d : kDocuments)
        if (argc > 1 && std::wcscmp(argv[1], d.Kind) == 0) document = &d;
    if (!document || argc < 3) {
        std::fwprintf(stderr, L"usage: html_growth_bench nested|blanks|inline|forms SIZE [SIZE ...] | after EARLIER SIZE\n");
        return 2;
    }
    TBitmap bitmap(kWidth, kScreen);
    Load(NestedDivs(100, true), bitmap.Canvas());  // fonts and caches made before the first figure
    double previous = 0;
    int previousSize = 0;
    for (int i = 2; i < argc; ++i) {
        const int size = std::wcstol(argv[i], nullptr, 10);
        const std::wstring html = document->Make(size, true);
        const bench::THtmlLoadTimes times = Load(html, bitmap.Canvas());
        const bench::THtmlLoadTimes plain = Load(document->Make(size, false), bitmap.Canvas());
        std::printf("%d %s %s (%.2f MB): %.3f s (parse %.3f, layout %.3f, first paint %.3f); %s %.3f s\n", size,
                    document->Unit, document->Measured, static_cast<double>(html.size()) / 1e6, times.Total(),
                    times.Parse, times.Layout, times.Paint, document->Beside, plain.Total());
        if (previousSize > 0)
            std::printf("  growth %d -> %d: ratio %.2f (the sizes' ratio %.2f)\n", previousSize, size,
                        previous > 0 ? times.Total() / previous : 0.0, static_cast<double>(size) / previousSize);
        previous = times.Total(), previousSize = size;
    }
    return 0;
}
