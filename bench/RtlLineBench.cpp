// One long right-to-left line against a Latin line of the same length, in
// one process under Wine: an Arabic word in a table cell, a Hebrew PRE line
// and Arabic words in a block styled not to wrap (the viewer does not read
// white-space, so they wrap into lines) loaded from their text to the first
// screen painted, and a selection dragged across the shown line in a viewer
// by mouse messages, each painted, each beside the same page with Latin
// letters. Prints the times and their ratios. Not a test: it never fails on
// a figure.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/HtmlDocumentLoad.h"
#include "bench/MessagePump.h"
#include "bench/ShownViewer.h"
#include "html/HtmlPaintDevice.h"
#include "html/HtmlViewer.h"
#include "ui/Bitmap.h"

using namespace kf;

namespace {

constexpr int kWidth = 800, kScreen = 600;

// Letters in no repeating order (a text that repeats shapes alike in every
// piece, which no page does), with a space every so many letters where
// Letters ends with one.
std::wstring Repeated(const wchar_t* letters, size_t count) {
    const size_t n = wcslen(letters), kinds = letters[n - 1] == L' ' ? n - 1 : n;
    std::wstring text;
    unsigned seed = 12345;
    for (size_t i = 0; text.size() < count; ++i) {
        seed = seed * 1103515245 + 12345;
        text += kinds < n && i % n == kinds ? L' ' : letters[(seed >> 16) % kinds];
    }
    return text;
}

bench::THtmlLoadTimes Load(const std::wstring& html, TBitmap& bitmap) {
    ThtGdiPaintDevice device(bitmap.Canvas());
    int height = 0;
    return bench::LoadHtmlDocument(html, device, bitmap.Canvas(), kWidth, kScreen, height);
}

constexpr int kMoves = 40;

// A selection dragged from the left of the first line to its right in
// kMoves steps, the viewer painted after each; the time from the press to
// the release.
double Drag(THtmlViewer& viewer, const std::wstring& html) {
    viewer.LoadStringDocument(html, L"page.htm");
    bench::Pump();
    HWND window = viewer.Handle();
    const int y = 16;
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, y));
    for (int i = 1; i <= kMoves; ++i) {
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12 + i * (kWidth - 40) / kMoves, y));
        UpdateWindow(window);
    }
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(kWidth - 28, y));
    UpdateWindow(window);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(const char* name, const std::wstring& before, const std::wstring& after, const wchar_t* rtl,
             const wchar_t* latin, size_t count, TBitmap& bitmap, THtmlViewer& viewer) {
    const std::wstring rtlPage = before + Repeated(rtl, count) + after, latinPage = before + Repeated(latin, count) + after;
    const bench::THtmlLoadTimes r = Load(rtlPage, bitmap);
    const bench::THtmlLoadTimes l = Load(latinPage, bitmap);
    std::printf("%s\n  right-to-left %.3f s (layout %.3f, first paint %.3f), Latin %.3f s (layout %.3f, first paint "
                "%.3f)\n  ratio %.2f\n",
                name, r.Total(), r.Layout, r.Paint, l.Total(), l.Layout, l.Paint,
                l.Total() > 0 ? r.Total() / l.Total() : 0.0);
    const double rd = Drag(viewer, rtlPage), ld = Drag(viewer, latinPage);
    std::printf("  drag selection (%d moves): right-to-left %.3f s, Latin %.3f s, ratio %.2f\n", kMoves, rd, ld,
                ld > 0 ? rd / ld : 0.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const size_t count = argc > 1 ? static_cast<size_t>(_wtoi(argv[1])) : 40000;
    TBitmap bitmap(kWidth, kScreen);
    bench::TShownViewer shown(kWidth, kScreen);
    THtmlViewer& viewer = shown.Viewer;
    std::printf("%zu characters on one line, %d pixels wide\n", count, kWidth);
    Compare("Arabic word in a cell:", L"<table><tr><td>", L"</td></tr></table>", L"\x0643\x062A\x0627\x0628",
            L"book", count, bitmap, viewer);
    Compare("Hebrew PRE line:", L"<pre>", L"</pre>", L"\x05E1\x05E4\x05E8 ", L"book ", count, bitmap, viewer);
    Compare("Arabic nowrap words:", L"<p style=\"white-space:nowrap\">", L"</p>", L"\x0643\x062A\x0627\x0628 ",
            L"book ", count, bitmap, viewer);
    return 0;
}
