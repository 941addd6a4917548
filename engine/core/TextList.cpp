#include "engine/core/TextList.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

size_t CheckedIndex(long long index, size_t count) {
    if (index < 0 || static_cast<unsigned long long>(index) >= count)
        throw EEngineError(L"List index out of bounds (" + IntToText(index) + L")");
    return static_cast<size_t>(index);
}

}  // namespace

const std::wstring& TTextList::At(long long index) const { return lines_[CheckedIndex(index, lines_.size())]; }

void TTextList::Set(long long index, std::wstring line) {
    lines_[CheckedIndex(index, lines_.size())] = std::move(line);
    if (hashed_) RebuildIndex();
}

void TTextList::Add(std::wstring line) {
    // An appended entry is the last of its kind.
    if (hashed_) index_[UpperCase(line)] = lines_.size();
    lines_.push_back(std::move(line));
}

void TTextList::Clear() {
    lines_.clear();
    index_.clear();
}

ptrdiff_t TTextList::IndexOf(std::wstring_view text) const {
    if (!hashed_) {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (SameText(lines_[i], text)) return static_cast<ptrdiff_t>(i);
        return npos;
    }
    auto found = index_.find(UpperCase(text));
    return found == index_.end() ? npos : static_cast<ptrdiff_t>(found->second);
}

void TTextList::RebuildIndex() {
    index_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) index_[UpperCase(lines_[i])] = i;
}

std::wstring PairValue(const TTextList& pairs, std::wstring_view name) {
    for (size_t i = 0; i + 1 < pairs.Count(); i += 2)
        if (SameText(pairs.At(i), name)) return pairs.At(i + 1);
    return {};
}

}  // namespace kf
