#pragma once
// The worker behind "Is Hotfix Installed" and "Find All Hotfixes": one
// Windows Update Agent search on a thread of its own.
#include <string>
#include <vector>

#include "services/UpdateAgent.h"
#include "workers/WorkerThread.h"

namespace kf {

// Inputs and results (main thread). HotfixCheckOne: test HotfixTitle
// rather than list the updates offered.
extern bool HotfixCheckOne;
extern std::wstring HotfixTitle;
extern TUpdateState HotfixFound;
extern std::vector<std::wstring> HotfixResult;
extern std::wstring HotfixError;  // why the search failed; empty when it did not

class TFindAllHotfixesThread : public TWorkerThread {
public:
    TFindAllHotfixesThread();

protected:
    void Execute() override;
    void PublishResults() override;

private:
    bool checkOne_;
    std::wstring title_, error_;
    TUpdateState found_ = TUpdateState::SearchFailed;
    std::vector<std::wstring> result_;
};

}  // namespace kf
