#pragma once
// What the Wine prefix holds of the demo product and of the second product
// that shares its file. The tests that install them run one after another
// in one prefix: a product, file or count that one of them leaves makes the
// next install a maintenance run or its count one too high. Each such test
// starts from none of it and leaves none of it, also when it fails, and
// says what it found when it does not.
#include <windows.h>

#include <string>

namespace kf::test {

class TPackageRun;

// A silent run of the package with the setup's trace file: its exit code,
// and the trace for a failure message (what the run did and answered).
struct TTracedRun {
    DWORD ExitCode;
    std::string Trace;
};
TTracedRun RunTraced(TPackageRun& run, const std::wstring& arguments);

// A line for each thing found (a registration, a cache record, a file or
// folder, a shared count, a file waiting for a restart); empty when none.
std::wstring DemoProductLeftovers();

// Held by a test that installs: at its start it fails the test when the
// prefix holds something of the products, naming it, and clears it so that
// the test's own checks still count; at its end, when the test left the
// products installed (an assertion ended it early, a removal failed), it
// fails the test naming what was left, runs the products' removal and
// clears by hand whatever that left too.
class TDemoProductScope {
public:
    TDemoProductScope();
    ~TDemoProductScope();
    TDemoProductScope(const TDemoProductScope&) = delete;
    TDemoProductScope& operator=(const TDemoProductScope&) = delete;
};

}  // namespace kf::test
