#pragma once
// A painting device over the fake font that records what is painted: text
// runs with their colours and justification, fills, focus frames, borders
// and background tiles.
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlPaintDevice.h"
#include "tests/html/FakeDevice.h"

namespace kf::test {

class TRecordingDevice : public THtmlPaintDeviceOver<TFakeDevice> {
public:
    struct TText {
        int X, Y;
        std::wstring Text;
        TColor Color, Background;
        std::vector<int> Extra;
        std::vector<RECT> Clip;
    };
    struct TBorder {
        RECT Outer, Inner;
        TBorderStyles Styles;
    };

    void PaintText(const ThtTextOut& t) override {
        Texts.push_back({t.X, t.Y, std::wstring(t.Text), t.Color, t.Background, {t.Extra.begin(), t.Extra.end()},
                         {t.Clip.begin(), t.Clip.end()}});
    }
    void FillRect(const RECT& rect, TColor color) override { Fills.push_back({rect, color}); }
    void FocusRect(const RECT& rect) override { Focus.push_back(rect); }
    void Border(const RECT& outer, const RECT& inner, const TBorderColors&, const TBorderStyles& styles,
                TColor) override {
        Borders.push_back({outer, inner, styles});
    }
    void TileImage(const ThtTiles& tiles) override { Tiles.push_back(tiles); }
    int ColorCount() override { return Colors; }
    int CharWidth() const { return layout_.CharWidth(); }
    const TFakeDevice& Layout() const { return layout_; }

    std::wstring Joined() const {
        std::wstring out;
        for (const TText& t : Texts) out += (out.empty() ? L"" : L"|") + t.Text;
        return out;
    }

    std::vector<TText> Texts;
    std::vector<std::pair<RECT, TColor>> Fills;
    std::vector<RECT> Focus;
    std::vector<TBorder> Borders;
    std::vector<ThtTiles> Tiles;
    int Colors = 1 << 24;
};

}  // namespace kf::test
