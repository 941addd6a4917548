#pragma once
// Handling the calling thread's pending window messages while it waits. A
// quit message is put back so that the thread's own loop still sees it.
namespace kf {

// Handles one pending message; false when none was pending.
bool ProcessOneMessage();
// Handles every pending message.
void ProcessPendingMessages();

}  // namespace kf
