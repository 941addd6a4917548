#include "dialogs/PageCommandGuard.h"

#include "dialogs/PageForm.h"
#include "dialogs/TaskbarAbout.h"

namespace kf {

namespace {

bool IsPostedOutsideCommand(const MSG& message) {
    return message.message == WM_COMMAND && !IsAboutButtonClick(message) &&
           dynamic_cast<TPoolTemplate*>(TWinControl::FindControl(message.hwnd));
}

// Sees every message a loop of this thread takes from the queue, the
// system's modal loops included. A control's notifications are sent, never
// posted: a command posted to a page came from outside. (The commands of a
// menu bar are posted too and go with them; no page handler acts on a menu
// item.)
LRESULT CALLBACK DropPostedCommands(int code, WPARAM removal, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && (removal & PM_REMOVE) && IsPostedOutsideCommand(*message)) message->message = WM_NULL;
    return CallNextHookEx(nullptr, code, removal, lParam);
}

}  // namespace

bool GuardPageCommands() {
    // Kept for the life of the GUI thread.
    static const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, DropPostedCommands, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

bool CommandSentFromOutside() { return InSendMessageEx(nullptr) != ISMEX_NOSEND; }

}  // namespace kf
