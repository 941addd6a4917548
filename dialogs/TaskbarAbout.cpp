#include "dialogs/TaskbarAbout.h"

#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"

#include <shobjidl.h>

namespace kf {

namespace {

constexpr wchar_t kAboutCaption[] = L"Kestrelforge Wizard";
constexpr wchar_t kAboutText[] =
    L"Kestrelforge Wizard\r\n\r\nThis setup was built with Kestrelforge.\r\n"
    L"Copyright (C) the Kestrelforge developers.";
constexpr wchar_t kAboutTooltip[] = L"About Kestrelforge";

}  // namespace

bool AddAboutThumbButton(HIMAGELIST images) {
    if (!TaskbarButton().Available()) return true;
    if (!TaskbarButton().AddThumbButton(images, 0, kAboutTooltip)) return false;
    // The button may be new (a page window made again): it shows what the
    // old one showed.
    SetTaskbarOverlayIcon(false, true);
    SetProgressMode(false, false, true);
    return true;
}

bool IsAboutButtonClick(const MSG& message) {
    return message.message == WM_COMMAND && HIWORD(message.wParam) == THBN_CLICKED &&
           message.hwnd == ModelessPageWindow();
}

void ShowAboutBox() {
    SetProgressMode(true, false, false);
    ShowMessageBox(ModelessPageWindow(), kAboutText, kAboutCaption, MB_ICONINFORMATION | MB_OK);
    SetProgressMode(false, false, false);
}

}  // namespace kf
