#pragma once
// An HTML document from its text to the first screen painted, as the viewer
// loads a page, with the time of each step; for the HTML benchmarks.
#include <chrono>
#include <string>

#include "html/DocumentTree.h"
#include "html/HtmlPaintDevice.h"
#include "html/ReadHTML.h"
#include "ui/Canvas.h"

namespace kf::bench {

struct THtmlLoadTimes {
    double Parse = 0, Layout = 0, Paint = 0;
    double Total() const { return Parse + Layout + Paint; }
};

// Parsed, laid out Width pixels wide on Device and its first Screen pixels
// painted on Canvas; Height receives the document's height.
inline THtmlLoadTimes LoadHtmlDocument(const std::wstring& html, IHtmlPaintDevice& device, TCanvas& canvas, int width,
                                       int screen, int& height) {
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    THtmlLoadTimes times;
    auto start = Clock::now();
    TBuffer buffer(html, L"");
    ThtDocument document;
    THtmlParser(buffer).ParseHTML(document);
    times.Parse = since(start);
    start = Clock::now();
    int scrollWidth = 0;
    height = document.ArrangeDocument(device, width, screen, scrollWidth);
    times.Layout = since(start);
    start = Clock::now();
    ThtPainter painter{device, canvas.Handle(), RECT{0, 0, width, screen}, 0};
    document.PaintDocument(painter, 0);
    times.Paint = since(start);
    return times;
}

}  // namespace kf::bench
