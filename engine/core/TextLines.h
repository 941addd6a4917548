#pragma once
// A text taken apart into its lines, and put together again as it was.
// CR LF, LF and a CR alone each end a line, for every reader and writer of
// text the engine shares with others: a line a writer keeps is one line a
// reader gives.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The lines of a text, without their ends; no entry after a final line end.
std::vector<std::wstring> SplitLines(std::wstring_view text);

// The end most of the text's lines end with, the first met of equally
// common kinds; CR LF in a text without a line end. A line a writer adds
// ends so.
std::wstring_view UsualLineEnd(std::wstring_view text);

// The lines of a text that a rewrite changes here and there: each line
// keeps its own end (CR LF, LF, a CR alone, or none for a last line without
// one), so the text put together again differs only where it was changed.
class TTextLines {
public:
    explicit TTextLines(std::wstring_view text = {});

    const std::vector<std::wstring>& Lines() const { return lines_; }
    // A line's text; its end stays.
    void Set(size_t at, std::wstring line);
    // A new line before the one at At (or after the last) ends as most of
    // the text's lines end, with the first of equally common kinds, or CR LF
    // in a text without a line end. A line added after a last line without
    // an end gives that line the end and is itself the last without one.
    void Insert(size_t at, std::wstring line);
    // Takes out the line and its end; taking out a last line without an end
    // leaves the line before it the last without one.
    void Erase(size_t at);
    std::wstring Text() const;

private:
    std::vector<std::wstring> lines_;
    std::vector<std::wstring_view> ends_;
    std::wstring_view newEnd_;
};

}  // namespace kf
