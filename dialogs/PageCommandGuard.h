#pragma once
// Another process must not press Next or Install on a page: every command a
// page acts on is a notification its own controls sent it on its own
// thread. Only the taskbar thumbnail's About click comes from outside (the
// shell sends it) and is taken from there.
#include <windows.h>

namespace kf {

// Drops commands posted to a page window, in every message loop of the
// calling thread (the GUI thread), from now on. Installed once; false when
// the system refused it.
bool GuardPageCommands();

// In a page's window procedure: the command being handled came from
// another thread, so another process may have sent it, whichever way it
// was sent (a plain send, a notification or a send with a callback).
bool CommandSentFromOutside();

}  // namespace kf
