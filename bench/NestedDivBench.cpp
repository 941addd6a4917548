// Loading a deeply nested HTML document (not a test: it prints, it never
// fails on a figure): N DIVs, each inside the one before and each holding a
// line of text, from the HTML text to the first screen painted, as the
// viewer loads a page (parsed into the document tree, laid out, the first
// screen drawn). Each size is measured beside the bare nesting of the same
// depth (the DIVs without their text), and each size after the first
// against the one before: a ratio near the ratio of the sizes is linear.
//   nested_div_bench N [N ...]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

#include "html/DocumentTree.h"
#include "html/HtmlPaintDevice.h"
#include "html/ReadHTML.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;
using Clock = std::chrono::steady_clock;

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

struct TLoadTimes {
    double Parse = 0, Layout = 0, Paint = 0;
    double Total() const { return Parse + Layout + Paint; }
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TLoadTimes Load(const std::wstring& html, TCanvas& canvas) {
    TLoadTimes times;
    auto start = Clock::now();
    TBuffer buffer(html, L"");
    ThtDocument document;
    THtmlParser(buffer).ParseHTML(document);
    times.Parse = Seconds(start);
    start = Clock::now();
    ThtGdiPaintDevice device(canvas);
    int scrollWidth = 0;
    document.ArrangeDocument(device, kWidth, kScreen, scrollWidth);
    times.Layout = Seconds(start);
    start = Clock::now();
    ThtPainter painter{device, canvas.Handle(), RECT{0, 0, kWidth, kScreen}, 0};
    document.PaintDocument(painter, 0);
    times.Paint = Seconds(start);
    return times;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: nested_div_bench N [N ...]\n");
        return 2;
    }
    TBitmap bitmap(kWidth, kScreen);
    double previous = 0;
    int previousCount = 0;
    for (int i = 1; i < argc; ++i) {
        const int count = std::wcstol(argv[i], nullptr, 10);
        const std::wstring html = NestedDivs(count, true);
        const TLoadTimes times = Load(html, bitmap.Canvas());
        const TLoadTimes bare = Load(NestedDivs(count, false), bitmap.Canvas());
        std::printf("%d nested DIVs with text (%.2f MB): %.3f s (parse %.3f, layout %.3f, first paint %.3f); "
                    "bare nesting %.3f s\n",
                    count, static_cast<double>(html.size()) / 1e6, times.Total(), times.Parse, times.Layout,
                    times.Paint, bare.Total());
        if (previousCount > 0)
            std::printf("  growth %d -> %d DIVs: ratio %.2f (the sizes' ratio %.2f)\n", previousCount, count,
                        previous > 0 ? times.Total() / previous : 0.0,
                        static_cast<double>(count) / previousCount);
        previous = times.Total(), previousCount = count;
    }
    return 0;
}
