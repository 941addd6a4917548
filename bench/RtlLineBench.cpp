// One long right-to-left line against a Latin line of the same length, in
// one process under Wine: an Arabic word in a table cell and a Hebrew PRE
// line loaded from their text to the first screen painted, each beside the
// same page with Latin letters. Prints the times and their ratios. Not a
// test: it never fails on a figure.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/HtmlDocumentLoad.h"
#include "html/HtmlPaintDevice.h"
#include "ui/Bitmap.h"

using namespace kf;

namespace {

constexpr int kWidth = 800, kScreen = 600;

std::wstring Repeated(const wchar_t* letters, size_t count) {
    std::wstring text;
    for (size_t i = 0; text.size() < count; ++i) text += letters[i % wcslen(letters)];
    return text;
}

bench::THtmlLoadTimes Load(const std::wstring& html, TBitmap& bitmap) {
    ThtGdiPaintDevice device(bitmap.Canvas());
    int height = 0;
    return bench::LoadHtmlDocument(html, device, bitmap.Canvas(), kWidth, kScreen, height);
}

void Compare(const char* name, const std::wstring& before, const std::wstring& after, const wchar_t* rtl,
             const wchar_t* latin, size_t count, TBitmap& bitmap) {
    const bench::THtmlLoadTimes r = Load(before + Repeated(rtl, count) + after, bitmap);
    const bench::THtmlLoadTimes l = Load(before + Repeated(latin, count) + after, bitmap);
    std::printf("%s\n  right-to-left %.3f s (layout %.3f, first paint %.3f), Latin %.3f s (layout %.3f, first paint "
                "%.3f)\n  ratio %.2f\n",
                name, r.Total(), r.Layout, r.Paint, l.Total(), l.Layout, l.Paint,
                l.Total() > 0 ? r.Total() / l.Total() : 0.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const size_t count = argc > 1 ? static_cast<size_t>(_wtoi(argv[1])) : 40000;
    TBitmap bitmap(kWidth, kScreen);
    std::printf("%zu characters on one line, %d pixels wide\n", count, kWidth);
    Compare("Arabic word in a cell:", L"<table><tr><td>", L"</td></tr></table>", L"\x0643\x062A\x0627\x0628",
            L"book", count, bitmap);
    Compare("Hebrew PRE line:", L"<pre>", L"</pre>", L"\x05E1\x05E4\x05E8 ", L"book ", count, bitmap);
    Compare("Arabic nowrap words:", L"<p style=\"white-space:nowrap\">", L"</p>", L"\x0643\x062A\x0627\x0628 ",
            L"book ", count, bitmap);
    return 0;
}
