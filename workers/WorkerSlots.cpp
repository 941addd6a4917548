#include "workers/WorkerSlots.h"

namespace kf {

TWorkerSlot NativeWorker;
TWorkerSlot DirectCompressWorker;
TWorkerSlot DirectExtractWorker;
TWorkerSlot DirectDeleteWorker;
TWorkerSlot FindAllFilesWorker;
TWorkerSlot FindAllHotfixesWorker;
TWorkerSlot RestartWorker;
TWorkerSlot ExtractMediaWorker;
TWorkerSlot GrabMediaWorker;
TWorkerSlot CopyMediaWorker;
TWorkerSlot ScriptWorker;
TWorkerSlot SleepWorker;
TWorkerSlot CompressFileWorker;
TWorkerSlot RunAppWorker;
TWorkerSlot RunAsWorker;

}  // namespace kf
