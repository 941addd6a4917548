#pragma once
// Lays a document's words out in lines of a given width, headless: the
// caller measures the texts (on a screen, or in a test by a rule of its
// own).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"

namespace kf {

// One placed piece of text; Href is its link target, empty for plain text.
struct THtmlBox {
    std::wstring Text;
    std::wstring Href;
    RECT Bounds{};
};

using THtmlMeasure = std::function<SIZE(const std::wstring& text)>;

// Words wrap at Width (a word wider than Width keeps a line to itself);
// breaks start new lines; an empty line is one space high.
std::vector<THtmlBox> LayoutHtml(const THtmlDocument& document, int width, const THtmlMeasure& measure);

// The link target under the point, or empty.
std::wstring HrefAt(const std::vector<THtmlBox>& boxes, POINT point);

}  // namespace kf
