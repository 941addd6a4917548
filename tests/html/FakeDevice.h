#pragma once
// A device with a fixed-width fake font for layout tests: every character
// is half the font's pixel height wide, a wide (CJK) character twice that;
// the descent is a quarter of the height. Text output is recorded, and the
// characters handed to the measurements are counted.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"

namespace kf::test {

class TFakeDevice : public IHtmlDevice {
public:
    struct TText {
        int X, Y;
        std::wstring Text;
    };

    void SelectFont(const TMyFont& font) override { height_ = font.Height() < 0 ? -font.Height() : font.Height(); }
    ThtFontMetrics Metrics() override { return {height_, height_ / 4, 2 * CharWidth(), 0}; }
    int TextWidth(std::wstring_view text) override {
        ++WidthCalls;
        MeasuredCharacters += static_cast<long long>(text.size());
        int width = 0;
        for (wchar_t ch : text) width += Width(ch);
        return width;
    }
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        size = {0, 0};
        FittedCharacters += static_cast<long long>(text.size());
        if (maxExtent <= 0) return 0;
        int fit = 0;
        for (wchar_t ch : text) {
            if (size.cx + Width(ch) > maxExtent) break;
            size.cx += Width(ch);
            ++fit;
        }
        size.cy = fit ? height_ : 0;
        return fit;
    }
    void TextOut(int x, int y, std::wstring_view text) override { Drawn.push_back({x, y, std::wstring(text)}); }

    int CharWidth() const { return height_ / 2; }
    std::vector<TText> Drawn;
    long long WidthCalls = 0, FittedCharacters = 0, MeasuredCharacters = 0;

private:
    int Width(wchar_t ch) const { return ch >= 0x3000 ? 2 * CharWidth() : CharWidth(); }
    int height_ = 20;
};

// A font of the given pixel height for the fake device.
inline std::unique_ptr<TMyFont> FakeFont(int height) {
    auto font = std::make_unique<TMyFont>();
    font->SetHeight(height);
    return font;
}

}  // namespace kf::test
