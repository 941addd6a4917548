#include "workers/CompressFile.h"

#include "engine/platform/FileCompression.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

#include <memory>

namespace kf {

std::wstring CompressPath;
uint16_t CompressMode = 0;

namespace {

struct TCompressionCall {
    std::wstring Path;
    uint16_t Mode;
};

DWORD WINAPI RunCompressionCall(void* parameter) {
    std::unique_ptr<TCompressionCall> call(static_cast<TCompressionCall*>(parameter));
    TForcedWow64Off redirectionOff;
    SetCompressionMode(call->Mode == 0 || call->Mode == 2, call->Path, call->Mode);
    return 0;
}

}  // namespace

TCompressFile::TCompressFile() : TWorkerThread(CompressFileWorker), path_(CompressPath), mode_(CompressMode) {}

// The compression of a large file is one long call of the file system that
// reports nothing: slow, not stalled. It runs on a thread of its own while
// this worker looks at the cancel; asked to stop, the worker ends and the
// call finishes alone (it holds no lock of the process meanwhile).
void TCompressFile::Execute() {
    auto* call = new TCompressionCall{path_, mode_};
    HANDLE thread = CreateThread(nullptr, 0, RunCompressionCall, call, 0, nullptr);
    if (!thread) {
        RunCompressionCall(call);
        return;
    }
    WaitSignalledOrTerminated(thread);
    CloseHandle(thread);
}

}  // namespace kf
