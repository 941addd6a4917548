#include "engine/core/TextLines.h"

#include <array>

namespace kf {

namespace {

constexpr std::array<std::wstring_view, 3> kLineEnds = {L"\r\n", L"\n", L"\r"};

// The end of the line that starts at From: CR LF, LF, a CR alone, or none
// at the text's end; Length is where the line's text stops.
std::wstring_view LineEndAt(std::wstring_view text, size_t from, size_t& length) {
    const size_t end = text.find_first_of(L"\r\n", from);
    if (end == std::wstring_view::npos) {
        length = text.size() - from;
        return {};
    }
    length = end - from;
    if (text[end] == L'\n') return kLineEnds[1];
    return end + 1 < text.size() && text[end + 1] == L'\n' ? kLineEnds[0] : kLineEnds[2];
}

// The most common end, the first met of equally common ones; CR LF when
// there is none.
std::wstring_view UsualEnd(const std::vector<std::wstring_view>& ends) {
    std::array<size_t, kLineEnds.size()> counts{}, firsts{};
    firsts.fill(ends.size());
    for (size_t i = 0; i < ends.size(); ++i)
        for (size_t kind = 0; kind < kLineEnds.size(); ++kind)
            if (ends[i] == kLineEnds[kind] && counts[kind]++ == 0) firsts[kind] = i;
    size_t best = 0;
    for (size_t kind = 1; kind < kLineEnds.size(); ++kind)
        if (counts[kind] > counts[best] || (counts[kind] == counts[best] && firsts[kind] < firsts[best])) best = kind;
    return kLineEnds[best];
}

}  // namespace

std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    for (size_t start = 0, length = 0; start < text.size();) {
        const std::wstring_view end = LineEndAt(text, start, length);
        lines.emplace_back(text.substr(start, length));
        start += length + end.size();
    }
    return lines;
}

std::wstring_view UsualLineEnd(std::wstring_view text) {
    std::vector<std::wstring_view> ends;
    for (size_t start = 0, length = 0; start < text.size();) {
        ends.push_back(LineEndAt(text, start, length));
        start += length + ends.back().size();
    }
    return UsualEnd(ends);
}

TTextLines::TTextLines(std::wstring_view text) {
    for (size_t start = 0, length = 0; start < text.size();) {
        ends_.push_back(LineEndAt(text, start, length));
        lines_.emplace_back(text.substr(start, length));
        start += length + ends_.back().size();
    }
    newEnd_ = UsualEnd(ends_);
}

void TTextLines::Set(size_t at, std::wstring line) { lines_[at] = std::move(line); }

void TTextLines::Insert(size_t at, std::wstring line) {
    std::wstring_view end = newEnd_;
    if (at == lines_.size() && !ends_.empty() && ends_.back().empty()) std::swap(end, ends_.back());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), end);
}

void TTextLines::Erase(size_t at) {
    if (at > 0 && at + 1 == lines_.size() && ends_[at].empty()) ends_[at - 1] = {};
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::wstring TTextLines::Text() const {
    size_t size = 0;
    for (size_t i = 0; i < lines_.size(); ++i) size += lines_[i].size() + ends_[i].size();
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < lines_.size(); ++i) text.append(lines_[i]).append(ends_[i]);
    return text;
}

}  // namespace kf
