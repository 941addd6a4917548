#include "dialogs/TaskbarAbout.h"

#include "engine/MessageBoxSeam.h"
#include "engine/Taskbar.h"
#include "engine/ThreadProgress.h"

#include <commctrl.h>
#include <shobjidl.h>

namespace kf {

namespace {

constexpr wchar_t kAboutCaption[] = L"Kestrelforge Wizard";
constexpr wchar_t kAboutText[] =
    L"Kestrelforge Wizard\r\n\r\nThis setup was built with Kestrelforge.\r\n"
    L"Copyright (C) the Kestrelforge developers.";
constexpr wchar_t kAboutTooltip[] = L"About Kestrelforge";

// The thumbnail toolbar's images: the system's information icon.
HIMAGELIST AboutImages() {
    struct TImages {
        HIMAGELIST list = ImageList_Create(24, 24, ILC_COLOR32 | ILC_MASK, 1, 0);
        TImages() {
            auto icon = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, 24, 24, LR_SHARED));
            if (list && icon) ImageList_ReplaceIcon(list, -1, icon);
        }
        ~TImages() {
            if (list) ImageList_Destroy(list);
        }
    };
    static TImages images;
    return images.list;
}

}  // namespace

bool AddAboutThumbButton() {
    if (!TaskbarButton().Available()) return true;
    if (!TaskbarButton().AddThumbButton(AboutImages(), 0, kAboutTooltip)) return false;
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
