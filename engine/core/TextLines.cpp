#include "engine/core/TextLines.h"

namespace kf {

std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

TLineStyle LineStyleOf(std::wstring_view text) {
    TLineStyle style;
    const size_t first = text.find(L'\n');
    if (first != std::wstring_view::npos && (first == 0 || text[first - 1] != L'\r')) style.End = L"\n";
    style.LastEnded = text.empty() || text.back() == L'\n';
    return style;
}

std::wstring JoinLines(const std::vector<std::wstring>& lines, const TLineStyle& style) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || style.LastEnded) text += style.End;
    }
    return text;
}

}  // namespace kf
