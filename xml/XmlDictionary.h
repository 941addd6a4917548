#pragma once
// Names and attribute values are stored once per document: a text's index
// is its position in the list, and entries are never removed, so an index
// stays valid for the document's life.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kf::xml {

class TDictionary {
public:
    int intern(std::wstring_view text);
    const std::wstring& textAt(int index) const { return texts_[static_cast<size_t>(index)]; }
    int count() const { return static_cast<int>(texts_.size()); }

private:
    std::vector<std::wstring> texts_;
    std::unordered_map<std::wstring, int> index_;
};

}  // namespace kf::xml
