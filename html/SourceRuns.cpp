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
    size_t hint = 0;
    other.At(first, hint);
    for (size_t r = hint; count > 0 && r < other.runs_.size(); ++r) {
        const TSourceRun& run = other.runs_[r];
        const int end = r + 1 < other.runs_.size() ? other.runs_[r + 1].Start : other.count_;
        const int n = std::min(count, end - first);
        AppendRun(run.Source + (first - run.Start) * run.Step, n, run.Step);
        first += n, count -= n;
    }
}

void TSourceRuns::Erase(int index) {
    auto run = std::prev(std::ranges::upper_bound(runs_, index, {}, &TSourceRun::Start));
    const int offset = index - run->Start;
    const int length = (std::next(run) == runs_.end() ? count_ : std::next(run)->Start) - run->Start;
    if (length == 1) {
        run = runs_.erase(run);
    } else if (offset == 0) {
        run->Source += run->Step;  // the next character starts the run where it stands
        ++run;
    } else if (offset == length - 1) {
        ++run;
    } else {
        run = runs_.insert(std::next(run), {index + 1, run->Source + (offset + 1) * run->Step, run->Step});
    }
    for (; run != runs_.end(); ++run) --run->Start;
    --count_;
}

int TSourceRuns::At(int index, size_t& hint) const {
    if (hint >= runs_.size() || runs_[hint].Start > index) hint = 0;
    while (hint + 1 < runs_.size() && runs_[hint + 1].Start <= index) ++hint;
    const TSourceRun& run = runs_[hint];
    return run.Source + (index - run.Start) * run.Step;
}

int TSourceRuns::LastAtOrBefore(int source) const {
    auto after = std::ranges::upper_bound(runs_, source, {}, &TSourceRun::Source);
    if (after == runs_.begin()) return -1;
    const TSourceRun& run = *std::prev(after);
    const int end = after == runs_.end() ? count_ : after->Start;
    return std::min(run.Start + (source - run.Source) / run.Step, end - 1);
}

}  // namespace kf
