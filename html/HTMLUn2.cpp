#include "html/HTMLUn2.h"

#include <algorithm>

namespace kf {

void TCharCollection::AddChar(wchar_t ch, int position) {
    chars_ += ch;
    positions_.push_back(position);
}

void TCharCollection::AddString(std::wstring_view s, int position) {
    chars_ += s;
    positions_.insert(positions_.end(), s.size(), position);
}

void TokenObj::Clear() {
    chars_.clear();
    positions_.clear();
}

void TokenObj::AddCollection(const TCharCollection& collection) {
    chars_ += collection.Chars();
    positions_.insert(positions_.end(), collection.Positions().begin(), collection.Positions().end());
}

void TokenObj::Truncate(int n) {
    if (n < 0 || n >= Count()) return;
    chars_.resize(static_cast<size_t>(n));
    positions_.resize(static_cast<size_t>(n));
}

// The length of a selection counts forced line breaks, not controls or images.
void SelTextCount::AddText(std::wstring_view text) {
    charCount_ += static_cast<int>(
        std::ranges::count_if(text, [](wchar_t c) { return c != kFormControlMarker && c != kImageMarker; }));
}

void SelTextBuf::AddText(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c == kFormControlMarker || c == kImageMarker || c == kLineBreakMarker) continue;
        if (charCount_ >= size_ - 1) return;
        buffer_[charCount_++] = c;
    }
}

int SelTextBuf::Terminate() {
    if (size_ <= 0) return 0;
    buffer_[charCount_] = 0;
    return charCount_ + 1;
}

int WidePos(std::wstring_view sub, std::wstring_view s) {
    size_t at = sub.empty() ? std::wstring_view::npos : s.find(sub);
    return at == std::wstring_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace kf
