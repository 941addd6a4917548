#include "workers/UpdateSearchThread.h"

#include "engine/platform/ComInit.h"
#include "workers/WorkerSlots.h"

namespace kf {

bool HotfixCheckOne = false;
std::wstring HotfixTitle;
TUpdateState HotfixFound = TUpdateState::SearchFailed;
std::vector<std::wstring> HotfixResult;
std::wstring HotfixError;

TFindAllHotfixesThread::TFindAllHotfixesThread()
    : TWorkerThread(FindAllHotfixesWorker), checkOne_(HotfixCheckOne), title_(HotfixTitle) {}

void TFindAllHotfixesThread::Execute() {
    TComInit com;
    if (checkOne_) {
        found_ = IsUpdateInstalled(title_, error_);
        return;
    }
    TUpdateSearch search = ListAvailableUpdates();
    result_ = std::move(search.Titles);
    error_ = std::move(search.Error);
}

void TFindAllHotfixesThread::PublishResults() {
    HotfixFound = found_;
    HotfixResult = std::move(result_);
    HotfixError = std::move(error_);
}

}  // namespace kf
