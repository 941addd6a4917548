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
