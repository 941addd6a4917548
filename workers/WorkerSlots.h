#pragma once
// The thread object and finished flag of every worker kind that a watchdog
// timer of the hidden service form serves, in one place: the timers reach
// them all, and each worker's unit keeps its inputs and results beside it.
#include "workers/WorkerThread.h"

namespace kf {

extern TWorkerSlot NativeWorker;           // TNativeThread
extern TWorkerSlot DirectCompressWorker;   // TDirectCompressMedia
extern TWorkerSlot DirectExtractWorker;    // TDirectExtractMedia
extern TWorkerSlot DirectDeleteWorker;     // TDirectDeleteMedia
extern TWorkerSlot FindAllFilesWorker;     // TFindAllFilesThread
extern TWorkerSlot FindAllHotfixesWorker;  // TFindAllHotfixesThread
extern TWorkerSlot RestartWorker;          // TRestartThread
extern TWorkerSlot ExtractMediaWorker;     // TExtractMedia
extern TWorkerSlot GrabMediaWorker;        // TGrabMedia
extern TWorkerSlot CopyMediaWorker;        // TCopyMedia
extern TWorkerSlot ScriptWorker;           // TScriptThread (plug-ins)
extern TWorkerSlot SleepWorker;            // TSleep
extern TWorkerSlot CompressFileWorker;     // TCompressFile
extern TWorkerSlot RunAppWorker;           // TRunApp
extern TWorkerSlot RunAsWorker;            // TRunAs

}  // namespace kf
