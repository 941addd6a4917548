#pragma once
// The registry values a setup writes for Windows' program compatibility at
// start: the executable is a host application (no taskbar grouping under
// its own name) on Windows 7 and later, and Vista's compatibility assistant
// does not step in after it. They are hints for the run's own sake: a run
// that leaves no product behind takes back those it wrote, and the
// product's removal takes them whoever wrote them. Every error is ignored.
#include <string>

namespace kf {

// Which of the values this run wrote where there was none before.
struct TCompatibilityMarks {
    bool HostApp = false;
    bool Assistant = false;
};

TCompatibilityMarks WriteCompatibilityValues(const std::wstring& exePath);

// At the run's end: Written goes unless the run leaves its product
// installed; a run that removed the product takes the values it finds too.
void WithdrawCompatibilityValues(const std::wstring& exePath, const TCompatibilityMarks& written, bool productLeft,
                                 bool productRemoved);

}  // namespace kf
