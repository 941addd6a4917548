#include "html/ViewerHistory.h"

#include <algorithm>
#include <array>

#include "engine/core/PathText.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

struct TKindOfExtension {
    const wchar_t* Extension;
    THtmlDocType Kind;
};

// A style sheet opens as an HTML document.
constexpr std::array<TKindOfExtension, 11> kKinds{{
    {L"html", HTMLType}, {L"css", HTMLType}, {L"htm", HTMLType}, {L"php", HTMLType}, {L"xhtml", HTMLType},
    {L"xht", HTMLType}, {L"gif", ImgType}, {L"jpg", ImgType}, {L"jpeg", ImgType}, {L"png", ImgType},
    {L"bmp", ImgType},
}};

}  // namespace

THtmlDocType GetFileKind(const std::wstring& fileName) {
    const std::wstring ext = LowerCase(ExtractFileExtNoDot(fileName));
    if (ext == L"txt") return TextType;
    for (const TKindOfExtension& kind : kKinds)
        if (ext == kind.Extension) return kind.Kind;
    return OtherType;
}

void TViewerHistory::SetMaxCount(int value) {
    if (value < 0) return;
    if (value < maxCount_) Clear();
    maxCount_ = value;
}

bool TViewerHistory::Push(const THistoryEntry& old, const THistoryEntry& current) {
    if (maxCount_ <= 0 || current.File.empty()) return false;
    if (old.File == current.File && old.DocKind == current.DocKind && old.Mark == current.Mark) return false;
    if (!entries_.empty() && !old.File.empty()) {
        entries_[index_] = old;
        entries_.erase(entries_.begin(), entries_.begin() + index_);
    }
    index_ = 0;
    entries_.insert(entries_.begin(), current);
    if (static_cast<int>(entries_.size()) > maxCount_) entries_.erase(entries_.begin() + maxCount_);
    return true;
}

bool TViewerHistory::Clear() {
    const bool had = !entries_.empty();
    entries_.clear();
    index_ = 0;
    return had;
}

void TViewerHistory::UpdateCurrent(const TScrollMark& mark) {
    if (index_ < static_cast<int>(entries_.size())) entries_[index_].Mark = mark;
}

bool TViewerHistory::MoveTo(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
    index_ = index;
    return true;
}

void TVisitedLinks::SetMaxCount(int value) {
    maxCount_ = std::max(value, 0);
    Trim();
}

bool TVisitedLinks::Remember(const std::wstring& target) {
    if (maxCount_ == 0) return false;
    auto it = std::ranges::find_if(targets_, [&](const std::wstring& t) { return SameText(t, target); });
    if (it == targets_.begin() && it != targets_.end()) return false;
    const bool added = it == targets_.end();
    if (!added) targets_.erase(it);
    targets_.insert(targets_.begin(), target);
    Trim();
    return added;
}

bool TVisitedLinks::Contains(const std::wstring& target) const {
    return std::ranges::any_of(targets_, [&](const std::wstring& t) { return SameText(t, target); });
}

void TVisitedLinks::Trim() {
    if (static_cast<int>(targets_.size()) > maxCount_) targets_.resize(maxCount_);
}

}  // namespace kf
