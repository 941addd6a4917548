#pragma once
// The designer's calls that reach the whole display, replaced for the
// length of a scope: the desktop's activation and the pointer grab are
// shared with every other test program running at the same time, and Wine
// ends a program whose pointer grab meets another's. The designer takes
// Active for the active window, and its drags leave the pointer free.
#include <windows.h>

#include "designer/FormDesigner.h"

namespace kf::test {

class DesignerSeams {
public:
    explicit DesignerSeams(HWND active) {
        SetActive(active);
        SetActiveWindowQuery(&Active);
        SetCursorClip(&LeaveFree);
    }
    ~DesignerSeams() {
        SetActiveWindowQuery(nullptr);
        SetCursorClip(nullptr);
    }
    DesignerSeams(const DesignerSeams&) = delete;
    DesignerSeams& operator=(const DesignerSeams&) = delete;

    static void SetActive(HWND active) { active_ = active; }

private:
    static HWND WINAPI Active() { return active_; }
    static BOOL WINAPI LeaveFree(const RECT*) { return TRUE; }

    static inline HWND active_ = nullptr;
};

}  // namespace kf::test
