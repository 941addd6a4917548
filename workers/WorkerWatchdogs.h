#pragma once
// The watchdog timers of the hidden service form, one per worker kind, that
// give up a worker after the user cancelled and the worker stopped reporting.
// They are the form's heart, but need nothing of the GUI, so they live with
// the workers they watch.
#include "workers/Watchdog.h"
#include "workers/WorkerSlots.h"

namespace kf {

struct TWorkerWatchdogs {
    // Re-arming watchdogs: for workers that report progress.
    TWatchdog spoolTimer{NativeWorker, TWatchdogKind::Rearming};
    TWatchdog tcemTimer{DirectCompressWorker, TWatchdogKind::Rearming};
    TWatchdog tdemTimer{DirectExtractWorker, TWatchdogKind::Rearming};
    TWatchdog teemTimer{DirectDeleteWorker, TWatchdogKind::Rearming};
    TWatchdog tfafTimer{FindAllFilesWorker, TWatchdogKind::Rearming};
    TWatchdog tfahTimer{FindAllHotfixesWorker, TWatchdogKind::Rearming};
    TWatchdog thrmTimer{RestartWorker, TWatchdogKind::Rearming};
    TWatchdog thxTimer{ExtractMediaWorker, TWatchdogKind::Rearming};
    TWatchdog thyTimer{GrabMediaWorker, TWatchdogKind::Rearming};
    TWatchdog thzTimer{CopyMediaWorker, TWatchdogKind::Rearming};
    TWatchdog plugTimer{ScriptWorker, TWatchdogKind::Rearming};
    // Watchdogs that act at once: for workers that never report.
    TWatchdog sTimer{SleepWorker, TWatchdogKind::KillAtOnce};
    TWatchdog tcfTimer{CompressFileWorker, TWatchdogKind::KillAtOnce};
    TWatchdog traTimer{RunAppWorker, TWatchdogKind::KillAtOnce};
    TWatchdog traxTimer{RunAsWorker, TWatchdogKind::KillAtOnce};
};

// The one set, created on the main thread at its first use (the dialog
// runtime's start creates it), and freed with the dialog runtime.
TWorkerWatchdogs& WorkerWatchdogs();
void FreeWorkerWatchdogs();

}  // namespace kf
