// Loading a deeply nested HTML document (not a test: it prints, it never
// fails on a figure): N DIVs, each inside the one before and each holding a
// line of text, from the HTML text to the first screen painted, as the
// viewer loads a page (parsed into the document tree, laid out, the first
// screen drawn). Each size is measured beside the bare nesting of the same
// depth (the DIVs without their text), and each size after the first
// against the one before: a ratio near the ratio of the sizes is linear.
//   nested_div_bench N [N ...]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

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

bench::THtmlLoadTimes Load(const std::wstring& html, TCanvas& canvas) {
    ThtGdiPaintDevice device(canvas);
    int height = 0;
    return bench::LoadHtmlDocument(html, device, canvas, kWidth, kScreen, height);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: nested_div_bench N [N ...]\n");
        return 2;
    }
    TBitmap bitmap(kWidth, kScreen);
    Load(NestedDivs(100, true), bitmap.Canvas());  // fonts and caches made before the first figure
    double previous = 0;
    int previousCount = 0;
    for (int i = 1; i < argc; ++i) {
        const int count = std::wcstol(argv[i], nullptr, 10);
        const std::wstring html = NestedDivs(count, true);
        const bench::THtmlLoadTimes times = Load(html, bitmap.Canvas());
        const bench::THtmlLoadTimes bare = Load(NestedDivs(count, false), bitmap.Canvas());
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
