#pragma once
// An ordered list of texts, the engine's in-memory form of the compiled
// script's lists. A list is either plain or hashed, and the two kinds find
// content differently (callers rely on the difference):
// - plain: IndexOf gives the first equal entry;
// - hashed: IndexOf gives the last equal entry, through an index of the
//   upper-cased entries (the parameter store is searched for every
//   parameter of every command the interpreter runs).
// Both compare without regard to case.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kf {

class TTextList {
public:
    static constexpr ptrdiff_t npos = -1;

    TTextList() = default;
    explicit TTextList(bool hashed) : hashed_(hashed) {}

    bool Hashed() const { return hashed_; }
    size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    const std::vector<std::wstring>& Lines() const { return lines_; }

    // Entry Index; an index outside the list raises EEngineError
    // "List index out of bounds (Index)".
    const std::wstring& At(long long index) const;
    void Set(long long index, std::wstring line);
    void Add(std::wstring line);
    void Clear();

    ptrdiff_t IndexOf(std::wstring_view text) const;

private:
    void RebuildIndex();

    std::vector<std::wstring> lines_;
    bool hashed_ = false;
    // Upper-cased entry to its last position. Kept up to date by every
    // change, so that lookups never write and can run on several threads.
    std::unordered_map<std::wstring, size_t> index_;
};

// In a list of name/value pairs, the value after the first name (even
// positions only) equal to Name without regard to case; empty when none.
std::wstring PairValue(const TTextList& pairs, std::wstring_view name);

// The lists that LookupScriptParameter searches, in order. The lists are
// owned elsewhere (the main block puts the parameter store here).
using ListSet = std::vector<const TTextList*>;

}  // namespace kf
