#pragma once
// A page window lets WM_COMMAND in from lower-integrity processes, because
// the taskbar's thumbnail button speaks to it that way; an elevated setup
// must not let those processes press Next or Install. Only the thumbnail's
// About click may come from outside: every other command a page takes is
// a notification its own controls sent it on its own thread.
#include <windows.h>

namespace kf {

// Drops commands posted to a page window, in every message loop of the
// calling thread (the GUI thread), from now on. Installed once; false when
// the system refused it.
bool GuardPageCommands();

// In a page's window procedure: the command being handled was sent by
// another thread, so another process may have sent it.
bool CommandSentFromOutside();

}  // namespace kf
