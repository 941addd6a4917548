#pragma once
// The worker of "Run Program" and "Run Light Mode Setup": starts a program
// through the shell in the program's own folder, optionally waits for it,
// and gives its exit code. It only waits on the program, so after a cancel
// its watchdog abandons it (the program runs on).
#include <cstdint>
#include <string>

#include "workers/WorkerThread.h"

namespace kf {

// Inputs, set by the command before it starts the worker.
extern std::wstring RunAppFile;
extern std::wstring RunAppParameters;
extern bool RunAppHidden;
extern bool RunAppWait;
// Result: the exit code; -1 when nothing was started, 259 (still active)
// for a program that was not waited for and still runs.
extern int32_t RunAppExitCode;

class TRunApp : public TWorkerThread {
public:
    TRunApp();

protected:
    void Execute() override;
    void PublishResults() override;
    bool OnlyWaits() const override { return true; }

private:
    std::wstring file_;
    std::wstring parameters_;
    bool hidden_;
    bool wait_;
    int32_t exitCode_ = -1;
};

}  // namespace kf
