#include "controls/TaskbarPlacement.h"

#include <shellapi.h>

#include "engine/platform/SystemLibrary.h"

namespace kf {

namespace {

using GetRectFn = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);

HWND NotificationArea() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    return taskbar ? FindWindowExW(taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
}

bool IconRect(HWND window, UINT id, RECT& rect) {
    static auto getRect = SystemFunction<GetRectFn>(L"shell32.dll", "Shell_NotifyIconGetRect");
    NOTIFYICONIDENTIFIER icon{sizeof(icon), window, id, {}};
    return getRect && SUCCEEDED(getRect(&icon, &rect)) && !IsRectEmpty(&rect);
}

bool LiesOverNotificationArea(const RECT& rect) {
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    wchar_t name[32];
    for (HWND window = WindowFromPoint(centre); window; window = GetAncestor(window, GA_PARENT)) {
        if (GetClassNameW(window, name, 32) && lstrcmpiW(name, L"TrayNotifyWnd") == 0) return true;
    }
    return false;
}

}  // namespace

TBalloonAnchor TrayIconAnchor(HWND window, UINT id) {
    TBalloonAnchor anchor;
    if (!IconRect(window, id, anchor.Rect)) {
        RECT area{};
        HWND tray = NotificationArea();
        if (tray && GetWindowRect(tray, &area)) anchor.Rect = {area.left, area.top, area.left + 17, area.top + 16};
    }
    if (IsRectEmpty(&anchor.Rect)) return anchor;
    anchor.OverTray = LiesOverNotificationArea(anchor.Rect);
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) anchor.TaskbarEdge = bar.uEdge;
    return anchor;
}

}  // namespace kf
