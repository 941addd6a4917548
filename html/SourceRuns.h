#pragma once
// Where each character of a text came from in the document's source, kept
// as runs: inside a run every character lies one step past the one before
// (a step of 1 in a byte buffer, 2 in a UTF-16 one). A paragraph is a few
// runs, not a number per character: under Wine every fresh page a
// document's memory touches costs more than its layout.
#include <span>
#include <vector>

namespace kf {

struct TSourceRun {
    int Start = 0;   // index of the run's first character
    int Source = 0;  // its source position
    int Step = 1;    // 1 or 2; 1 for a run of one character
};

class TSourceRuns {
public:
    // The next character came from Source.
    void Append(int source);
    void Append(std::span<const int> sources);
    // Length characters from Source on, Step apart.
    void AppendRun(int source, int length, int step);
    // The positions of Count characters of Other from its index First on.
    void AppendFrom(const TSourceRuns& other, int first, int count);
    void Clear() { runs_.clear(), count_ = 0; }
    // The characters at Gone (ascending indexes; those past the end are
    // none of these) are gone; those after them move down.
    void Erase(std::span<const int> gone);

    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    const std::vector<TSourceRun>& Runs() const { return runs_; }
    // The source position of the character at Index (0 <= Index; past the
    // end, where the last run would put it); the runs must not be empty.
    // Hint is the run the caller's last reading found; start it at 0.
    int At(int index, size_t& hint) const;
    // The index of the last character whose position is at most Source, -1
    // when there is none; positions must not decrease.
    int LastAtOrBefore(int source) const;

private:
    // Whether the run at Run holds the character at Index (0 <= Index).
    bool Holds(size_t run, int index) const;
    // The run that holds the character at Index (0 <= Index).
    size_t RunOf(int index) const;

    std::vector<TSourceRun> runs_;
    int count_ = 0;
};

}  // namespace kf
