// Layout of a 1 MB licence: paragraphs of text sections broken into lines
// with the viewer's line layout through the GDI device, and the first
// screen of lines drawn; the same licence as an HTML document from load to
// first paint (parsed into the document tree, laid out as blocks and text
// sections, its first screen painted); against the system's own
// word-wrapping DrawText (measure everything, draw the first screen) on the
// same text in the same Wine. Prints the times and their ratios, the
// document's time split into loading, layout and painting with the text
// measurements layout asked for, and the system's own cost of one text
// measurement. Not a test: it never fails on a figure.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/HtmlDocumentLoad.h"
#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/HtmlPaintDevice.h"
#include "html/IndentManager.h"
#include "html/ReadHTML.h"
#include "html/SectionText.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

using namespace kf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 600, kScreen = 600;

std::vector<std::wstring> Licence(size_t bytes) {
    const std::wstring words[] = {L"licence", L"software", L"the", L"of", L"warranty", L"agreement", L"shall",
                                  L"any", L"without", L"limitation", L"copies", L"notwithstanding", L"and", L"to"};
    std::vector<std::wstring> paragraphs;
    size_t total = 0, n = 0;
    while (total < bytes) {
        std::wstring p;
        while (p.size() < 600) p += words[((n = n * 1103515245 + 12345) >> 16) % 14] + L' ';
        total += p.size();
        paragraphs.push_back(std::move(p));
    }
    return paragraphs;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double ViewerLayout(const std::vector<std::wstring>& paragraphs, TCanvas& canvas, const TMyFont& font, int& height) {
    const auto start = Clock::now();
    ThtGdiDevice device(canvas);
    TIndentManager indent;
    indent.Init(0, kWidth);
    std::vector<TSectionText> sections(paragraphs.size());
    int y = 0, caret = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        TSectionText& s = sections[i];
        s.ChangeFont(&font);
        s.Append(paragraphs[i], caret);
        s.FinishText(caret + static_cast<int>(paragraphs[i].size()));
        int maxWidth = 0;
        y += s.Arrange(device, 0, y, kWidth, indent, maxWidth, caret) + 12;
    }
    height = y;
    for (const TSectionText& s : sections) {
        if (s.AnchorY > kScreen) break;
        for (const LineRec& line : s.Lines)
            device.TextOut(line.PaintX, line.PaintY, std::wstring_view(s.Text).substr(line.Start, line.CharCount));
    }
    return Seconds(start);
}

// The screen device, counting the text measurements asked of it.
struct TCountingDevice : ThtGdiPaintDevice {
    using ThtGdiPaintDevice::ThtGdiPaintDevice;
    long long Calls = 0, Characters = 0;
    int TextWidth(std::wstring_view text) override {
        ++Calls, Characters += static_cast<long long>(text.size());
        return ThtGdiPaintDevice::TextWidth(text);
    }
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        ++Calls, Characters += static_cast<long long>(text.size());
        return ThtGdiPaintDevice::FitText(text, maxExtent, size);
    }
};

struct TDocumentTimes : bench::THtmlLoadTimes {
    long long Measurements = 0, Measured = 0;
};

// From the HTML text to the first screen painted.
TDocumentTimes DocumentLayout(const std::vector<std::wstring>& paragraphs, TCanvas& canvas, int& height) {
    std::wstring html = L"<html><body>";
    for (const std::wstring& p : paragraphs) html += L"<p>" + p + L"</p>\n";
    TCountingDevice device(canvas);
    TDocumentTimes times;
    static_cast<bench::THtmlLoadTimes&>(times) = bench::LoadHtmlDocument(html, device, canvas, kWidth, kScreen, height);
    times.Measurements = device.Calls, times.Measured = device.Characters;
    return times;
}

double SystemLayout(const std::vector<std::wstring>& paragraphs, TCanvas& canvas, const TMyFont& font, int& height) {
    const auto start = Clock::now();
    HDC dc = canvas.Handle();
    HGDIOBJ old = SelectObject(dc, font.Handle());
    int y = 0;
    std::vector<int> tops;
    for (const std::wstring& p : paragraphs) {
        RECT r{0, y, kWidth, y};
        tops.push_back(y);
        y += DrawTextW(dc, p.c_str(), static_cast<int>(p.size()), &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX) + 12;
    }
    height = y;
    for (size_t i = 0; i < paragraphs.size() && tops[i] <= kScreen; ++i) {
        RECT r{0, tops[i], kWidth, tops[i] + 10000};
        DrawTextW(dc, paragraphs[i].c_str(), static_cast<int>(paragraphs[i].size()), &r, DT_WORDBREAK | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    return Seconds(start);
}

// The system's own cost of measuring Length characters of Text once, in
// microseconds, each way layout measures: the width of a text, and how
// much of it fits a line with the extent of every character.
void MeasureCallCost(const std::wstring& text, TCanvas& canvas, const TMyFont& font, int length, double& width,
                     double& fit) {
    constexpr int kCalls = 20000;
    HDC dc = canvas.Handle();
    HGDIOBJ old = SelectObject(dc, font.Handle());
    std::vector<int> extents(static_cast<size_t>(length));
    const int span = static_cast<int>(text.size()) - length;
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str() + i * 7 % span, length, &size);
    }
    width = Seconds(start) * 1e6 / kCalls;
    start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        SIZE size{};
        int fitted = 0;
        GetTextExtentExPointW(dc, text.c_str() + i * 7 % span, length, kWidth, &fitted, extents.data(), &size);
    }
    fit = Seconds(start) * 1e6 / kCalls;
    SelectObject(dc, old);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const size_t bytes = argc > 1 ? _wtoi(argv[1]) : 1 << 20;
    const std::vector<std::wstring> paragraphs = Licence(bytes);
    TBitmap bitmap(kWidth, kScreen);
    TMyFont font;
    font.SetName(L"Tahoma");
    font.SetHeight(-13);
    int viewerHeight = 0, systemHeight = 0;
    const double viewer = ViewerLayout(paragraphs, bitmap.Canvas(), font, viewerHeight);
    int documentHeight = 0;
    const TDocumentTimes times = DocumentLayout(paragraphs, bitmap.Canvas(), documentHeight);
    const double document = times.Total();
    const double system = SystemLayout(paragraphs, bitmap.Canvas(), font, systemHeight);
    std::printf("licence: %zu characters in %zu paragraphs, %d pixels wide\n", bytes, paragraphs.size(), kWidth);
    std::printf("viewer line layout + first screen: %.3f s (document %d px)\n", viewer, viewerHeight);
    std::printf("system DrawText wrap + first screen: %.3f s (document %d px)\n", system, systemHeight);
    std::printf("HTML document load, layout + first paint: %.3f s (document %d px)\n", document, documentHeight);
    std::printf("  of which load %.3f s, layout %.3f s (%lld text measurements, %lld characters), first paint %.3f s\n",
                times.Parse, times.Layout, times.Measurements, times.Measured, times.Paint);
    for (int length : {1, 8, 64, 128}) {
        double width = 0, fit = 0;
        MeasureCallCost(paragraphs[0], bitmap.Canvas(), font, length, width, fit);
        std::printf("system text measuring of %d characters: width %.2f us, fit with extents %.2f us\n", length, width,
                    fit);
    }
    std::printf("ratio viewer/system: %.2f\n", system > 0 ? viewer / system : 0.0);
    std::printf("ratio document/system: %.2f\n", system > 0 ? document / system : 0.0);
    return 0;
}
