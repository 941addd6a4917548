#pragma once
// Page display: a prepared page goes on screen in place of the page shown
// before, where the user left that one when both have the same size and
// centred otherwise; a waiting display runs the message loop until one of
// the page's controls sets its result.
#include <cstdint>
#include <string>

namespace kf {

// The page result when Wait is set (6 next, 7 back, 2 cancel, 12 ended by
// the control named in ActionName), else the page's window handle; 6 at
// once in a silent run, which shows nothing. A page that cannot be had
// raises.
intptr_t ShowDialogPage(const std::wstring& name, std::wstring& actionName, bool wait);
// Hides the current page and the page Name.
void HideDialogPage(const std::wstring& name);
// The next page shown is centred.
void RecentreNextPage();
// After the page was minimised: with the notification-area icon shown, the
// setup goes there (and pages shown meanwhile wait for the icon's click).
void MinimisePageToTray();

}  // namespace kf
