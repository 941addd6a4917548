#include "html/HtmlLayout.h"

#include <algorithm>

namespace kf {

namespace {

class TLineBuilder {
public:
    TLineBuilder(int width, const THtmlMeasure& measure)
        : width_(width), measure_(measure), space_(measure(L" ")) {}

    void AddWord(const std::wstring& word, const std::wstring& href, bool spaceBefore) {
        SIZE size = measure_(word);
        int gap = spaceBefore && x_ > 0 ? space_.cx : 0;
        if (x_ > 0 && x_ + gap + size.cx > width_) NewLine(), gap = 0;
        x_ += gap;
        boxes_.push_back({word, href, RECT{x_, y_, x_ + size.cx, y_ + size.cy}});
        x_ += size.cx;
        height_ = std::max(height_, static_cast<int>(size.cy));
    }

    void NewLine() {
        y_ += x_ > 0 ? height_ : space_.cy;
        x_ = 0;
        height_ = 0;
    }

    std::vector<THtmlBox> Take() { return std::move(boxes_); }

private:
    int width_;
    const THtmlMeasure& measure_;
    SIZE space_;  // a space: its width, and the height of an empty line
    int x_ = 0, y_ = 0, height_ = 0;
    std::vector<THtmlBox> boxes_;
};

}  // namespace

std::vector<THtmlBox> LayoutHtml(const THtmlDocument& document, int width, const THtmlMeasure& measure) {
    TLineBuilder lines(width, measure);
    bool space = false;  // a space seen since the last word, also at a run's end
    for (const THtmlRun& run : document.Runs) {
        if (run.Break) {
            lines.NewLine();
            space = false;
            continue;
        }
        for (size_t start = 0; start < run.Text.size();) {
            if (run.Text[start] == L' ') {
                space = true;
                ++start;
                continue;
            }
            size_t end = std::min(run.Text.find(L' ', start), run.Text.size());
            lines.AddWord(run.Text.substr(start, end - start), run.Href, space);
            space = false;
            start = end;
        }
    }
    return lines.Take();
}

std::wstring HrefAt(const std::vector<THtmlBox>& boxes, POINT point) {
    for (const THtmlBox& box : boxes)
        if (!box.Href.empty() && PtInRect(&box.Bounds, point)) return box.Href;
    return {};
}

}  // namespace kf
