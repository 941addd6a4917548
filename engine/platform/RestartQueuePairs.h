#pragma once
// The pairs of the system's restart queue (RestartQueue.h) an install took
// off for one file, queued again when that install is taken back: a file a
// removal left to the restart's deletion is to go at the restart still
// once the install that kept it is undone.
#include "engine/platform/RestartQueue.h"

#include <windows.h>


namespace kf {

// Queues Pair again as MoveFileEx queues it; 0, or the system's error. A
// pair whose source is gone has nothing left to do at the restart: 0.
DWORD QueueRestartPair(const TRestartPair& pair);

}  // namespace kf
