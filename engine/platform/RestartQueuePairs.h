#pragma once
// The pairs of the system's restart queue (RestartQueue.h) that name one
// file, read before an install takes them off and queued again when that
// install is taken back: a file a removal left to the restart's deletion
// is to go at the restart still once the install that kept it is undone.
#include "engine/platform/RestartQueue.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kf {

// The queued pairs that would take File away at the restart (those
// KeepFileAtRestart takes off), in order, the queue's before its second
// part's; none of a queue that cannot be read.
std::vector<TRestartPair> RestartPairsTakingAway(std::wstring_view file);
// Queues Pair again as MoveFileEx queues it; 0, or the system's error. A
// pair whose source is gone has nothing left to do at the restart: 0.
DWORD QueueRestartPair(const TRestartPair& pair);

}  // namespace kf
