#pragma once
// A document printed with the fake font on a small metafile printer: the
// texts each page drew, in order, with their y on the page.
#include <functional>
#include <string>
#include <vector>

#include "html/HtmlPrint.h"
#include "html/HtmlPrinter.h"
#include "tests/html/FakePaintDevice.h"

namespace kf::test {

struct TPrintedText {
    int Y;
    std::wstring Text;
};

// Records only the text that shows through the page's clip (not what is
// painted out of sight to lay a table out, or cut off at a page's edge).
class TVisibleTextDevice : public TRecordingDevice {
public:
    explicit TVisibleTextDevice(THtmlPrinter& printer) : printer_(printer) {}
    void PaintText(const ThtTextOut& text) override {
        const RECT box{text.X, text.Y, text.X + TextWidth(text.Text), text.Y + Metrics().Height};
        if (RectVisible(printer_.Canvas(), &box)) TRecordingDevice::PaintText(text);
    }

private:
    THtmlPrinter& printer_;
};

struct TPrintedPages {
    std::vector<std::vector<TPrintedText>> Pages;
    int Result = 0;
    // The text of each page, its pieces joined by spaces.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& page : Pages) {
            std::wstring text;
            for (const TPrintedText& piece : page) {
                std::wstring trimmed = piece.Text;
                while (!trimmed.empty() && trimmed.back() == L' ') trimmed.pop_back();
                text += (text.empty() ? L"" : L" ") + trimmed;
            }
            texts.push_back(text);
        }
        return texts;
    }
};

// A 100 x 60 mm paper with 0.5 cm margins: a text area of about 341 x 190
// pixels at 96 pixels per inch.
inline THtmlPrintSettings SmallPageSettings() {
    THtmlPrintSettings settings;
    settings.MarginLeft = settings.MarginRight = settings.MarginTop = settings.MarginBottom = 0.5;
    return settings;
}

// Prints Html; each page's texts are taken when its header is asked for.
// OnHeader, when given, runs in each page's header after its texts are taken.
inline TPrintedPages PrintWithFakeFont(const std::wstring& html, THtmlPrintSettings& settings,
                                       const std::function<void(int page)>& onHeader = {}) {
    THtmlDocument document;
    ParseHtml(html, document);
    TMetaFilePrinter printer(100, 60);
    TVisibleTextDevice device(printer);
    TPrintedPages printed;
    size_t taken = 0;
    THtmlPrintEvents events;
    events.OnPrintHeader = [&](HDC, int page, int, int, bool&) {
        auto& texts = printed.Pages.emplace_back();
        for (; taken < device.Texts.size(); ++taken) texts.push_back({device.Texts[taken].Y, device.Texts[taken].Text});
        if (onHeader) onHeader(page);
    };
    printed.Result = PrintPages(document, &printer, 1, 9999, TPrintMode::Preview, settings, events, &device);
    return printed;
}

inline TPrintedPages PrintWithFakeFont(const std::wstring& html) {
    THtmlPrintSettings settings = SmallPageSettings();
    return PrintWithFakeFont(html, settings);
}

}  // namespace kf::test
