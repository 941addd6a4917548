// A page of characters that no installed face has, from its text to the
// first screen painted, against the same page of characters the page's own
// font has, in one process under Wine. The fallback looks every character
// up once, so the lacking page may cost about what the covered one does;
// the first lacking page of the process also reads every face's character
// map once, and is shown on its own.
// Prints the times and their ratios. Not a test: it never fails on a figure.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/HtmlDocumentLoad.h"
#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
#include "ui/Bitmap.h"
#include "ui/GdiObject.h"

using namespace kf;

namespace {

constexpr int kWidth = 1000, kScreen = 1000;
constexpr wchar_t kFace[] = L"Tahoma";

// Which BMP characters a face has, asked of GDI for all of them at once.
void MarkCovered(HDC dc, const std::wstring& face, std::vector<bool>& covered) {
    const TGdiObject<HFONT> font(
        CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
    TSelectObject selected(dc, font.Get());
    std::wstring all(0x10000 - 1, L' ');
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<wchar_t>(i + 1);
    std::vector<WORD> glyphs(all.size());
    if (GetGlyphIndicesW(dc, all.data(), static_cast<int>(all.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) ==
        GDI_ERROR)
        return;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0xFFFF) covered[i + 1] = true;
}

// Count characters of Pick in paragraphs, a space after every tenth.
std::wstring Page(const std::vector<wchar_t>& pick, size_t count) {
    std::wstring html = L"<html><body style=\"font-family:" + std::wstring(kFace) + L"\"><p>";
    for (size_t i = 0; i < count; ++i) {
        html += pick[i % pick.size()];
        if (i % 10 == 9) html += L' ';
        if (i % 1000 == 999) html += L"<p>";
    }
    return html;
}

bench::THtmlLoadTimes Load(const std::wstring& html, TBitmap& bitmap, int& height) {
    ThtGdiPaintDevice device(bitmap.Canvas());
    return bench::LoadHtmlDocument(html, device, bitmap.Canvas(), kWidth, kScreen, height);
}

void Print(const char* name, const bench::THtmlLoadTimes& t, int height) {
    std::printf("%-32s %.3f s (load %.3f, layout %.3f, first paint %.3f; %d px)\n", name, t.Total(), t.Parse,
                t.Layout, t.Paint, height);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const size_t count = argc > 1 ? _wtoi(argv[1]) : 20000;
    TBitmap bitmap(kWidth, kScreen);
    HDC dc = bitmap.Canvas().Handle();
    std::vector<bool> anyFace(0x10000), ownFace(0x10000);
    for (const std::wstring& face : ScreenFonts())
        if (!face.starts_with(L'@')) MarkCovered(dc, face, anyFace);
    MarkCovered(dc, kFace, ownFace);
    std::vector<wchar_t> lacking, covered;
    for (int c = 1; c < 0x10000; ++c) {
        if (!NeedsGlyph(static_cast<wchar_t>(c)) || c == L'<' || c == L'&') continue;
        if (!anyFace[c] && lacking.size() < count) lacking.push_back(static_cast<wchar_t>(c));
        if (ownFace[c]) covered.push_back(static_cast<wchar_t>(c));
    }
    if (lacking.empty() || covered.empty()) {
        std::printf("no character lacks a face, or %ls has none\n", kFace);
        return 0;
    }
    std::printf("%zu faces; %zu distinct BMP characters no face has, %zu the page's face (%ls) has\n",
                ScreenFonts().size(), lacking.size(), covered.size(), kFace);
    int coveredHeight = 0, lackingHeight = 0, againHeight = 0;
    const std::wstring coveredPage = Page(covered, count), lackingPage = Page(lacking, count);
    Load(Page(covered, 100), bitmap, coveredHeight);  // the system's first text, out of the count
    const bench::THtmlLoadTimes first = Load(lackingPage, bitmap, lackingHeight);
    // The best of three for the pages loaded again, so that a slow spell of
    // the machine falls on neither alone.
    auto best = [&](const std::wstring& page, int& height) {
        bench::THtmlLoadTimes fastest = Load(page, bitmap, height);
        for (int round = 0; round < 2; ++round)
            if (const bench::THtmlLoadTimes t = Load(page, bitmap, height); t.Total() < fastest.Total()) fastest = t;
        return fastest;
    };
    const bench::THtmlLoadTimes peer = best(coveredPage, coveredHeight);
    const bench::THtmlLoadTimes again = best(lackingPage, againHeight);
    std::printf("%zu characters a page, %d pixels wide, first %d pixels painted\n", count, kWidth, kScreen);
    Print("covered characters (best of 3):", peer, coveredHeight);
    Print("lacking characters, first page:", first, lackingHeight);
    Print("lacking characters (best of 3):", again, againHeight);
    std::printf("ratio lacking/covered, first page: %.2f\n", first.Total() / peer.Total());
    std::printf("ratio lacking/covered, again: %.2f\n", again.Total() / peer.Total());
    return 0;
}
