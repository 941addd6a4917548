#include "html/SourceRuns.h"

#include <algorithm>

namespace kf {

void TSourceRuns::Append(int source) {
    if (!runs_.empty()) {
        TSourceRun& run = runs_.back();
        const int length = count_ - run.Start;
        const int step = source - (run.Source + (length - 1) * run.Step);
        if (length == 1 && (step == 1 || step == 2)) run.Step = step;
        if (step == run.Step) {
            ++count_;
            return;
        }
    }
    runs_.push_back({count_++, source, 1});
}

void TSourceRuns::Append(std::span<const int> sources) {
    for (const int source : sources) Append(source);
}

void TSourceRuns::AppendRun(int source, int length, int step) {
    if (length <= 0) return;
    Append(source);
    if (step != 1 && step != 2) {
        for (int k = 1; k < length; ++k) Append(source + k * step);
        return;
    }
    if (length == 1) return;
    TSourceRun& run = runs_.back();  // it ends with Source
    if (count_ - run.Start == 1) run.Step = step;
    if (run.Step != step) runs_.push_back({count_, source + step, step});
    count_ += length - 1;
}

void TSourceRuns::AppendFrom(const TSourceRuns& other, int first, int count) {
    if (count <= 0 || other.runs_.empty()) return;
    for (size_t r = other.RunOf(first); count > 0 && r < other.runs_.size(); ++r) {
        const TSourceRun& run = other.runs_[r];
        const int end = r + 1 < other.runs_.size() ? other.runs_[r + 1].Start : other.count_;
        const int n = std::min(count, end - first);
        AppendRun(run.Source + (first - run.Start) * run.Step, n, run.Step);
        first += n, count -= n;
    }
}

// Each run keeps its stretches of characters that stay as runs of their
// own: a position between two stretches is one of a collapsed character.
void TSourceRuns::Erase(std::span<const int> gone) {
    std::vector<TSourceRun> kept;
    kept.reserve(runs_.size());
    auto next = gone.begin();
    int removed = 0;
    for (size_t r = 0; r < runs_.size(); ++r) {
        const TSourceRun run = runs_[r];
        const int end = r + 1 < runs_.size() ? runs_[r + 1].Start : count_;
        for (int from = run.Start; from < end;) {
            const int to = next != gone.end() && *next < end ? *next : end;
            if (to > from) kept.push_back({from - removed, run.Source + (from - run.Start) * run.Step, run.Step});
            if (to < end) ++removed, ++next;
            from = to + 1;
        }
    }
    count_ -= removed;
    runs_ = std::move(kept);
}

// A reader in order finds the character in the hint's run or the next; a
// jump elsewhere halves, since a long paragraph has a run at every tag.
int TSourceRuns::At(int index, size_t& hint) const {
    if (!Holds(hint, index)) hint = Holds(hint + 1, index) ? hint + 1 : RunOf(index);
    const TSourceRun& run = runs_[hint];
    return run.Source + (index - run.Start) * run.Step;
}

bool TSourceRuns::Holds(size_t run, int index) const {
    return run < runs_.size() && runs_[run].Start <= index && (run + 1 == runs_.size() || index < runs_[run + 1].Start);
}

size_t TSourceRuns::RunOf(int index) const {
    return static_cast<size_t>(std::ranges::upper_bound(runs_, index, {}, &TSourceRun::Start) - runs_.begin()) - 1;
}

int TSourceRuns::LastAtOrBefore(int source) const {
    auto after = std::ranges::upper_bound(runs_, source, {}, &TSourceRun::Source);
    if (after == runs_.begin()) return -1;
    const TSourceRun& run = *std::prev(after);
    const int end = after == runs_.end() ? count_ : after->Start;
    return std::min(run.Start + (source - run.Source) / run.Step, end - 1);
}

}  // namespace kf
