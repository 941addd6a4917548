#include "workers/CompressFile.h"

#include "engine/platform/FileCompression.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

namespace kf {

std::wstring CompressPath;
uint16_t CompressMode = 0;

TCompressFile::TCompressFile() : TWorkerThread(CompressFileWorker), path_(CompressPath), mode_(CompressMode) {}

void TCompressFile::Execute() {
    TForcedWow64Off redirectionOff;
    SetCompressionMode(mode_ == 0 || mode_ == 2, path_, mode_);
}

}  // namespace kf
