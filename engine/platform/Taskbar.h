#pragma once
// The setup's taskbar button: its progress state and overlay icon. Reached
// through a small interface so that tests never touch the shell; the
// default is the shell's taskbar list (Windows 7 and later).
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string_view>

namespace kf {

enum class TTaskbarProgress { Normal, Indeterminate, Paused, Error };

class ITaskbarButton {
public:
    virtual ~ITaskbarButton() = default;
    // False before Windows 7 or when the shell's taskbar list is missing.
    virtual bool Available() = 0;
    virtual void SetProgressState(TTaskbarProgress state) = 0;
    // Completed out of Total on the button.
    virtual void SetProgressValue(uint64_t completed, uint64_t total) = 0;
    // With Show the overlay image and Description, else no overlay.
    virtual void SetOverlayIcon(bool show, std::wstring_view description) = 0;
    // Gives the button's thumbnail toolbar one button (id 0): image Image of
    // Images with Tooltip, closing the thumbnail when clicked. False when the
    // shell refused either call.
    virtual bool AddThumbButton(HIMAGELIST images, unsigned image, std::wstring_view tooltip) = 0;
};

ITaskbarButton& TaskbarButton();
// Replaces the button (tests); null restores the shell's.
void SetTaskbarButton(ITaskbarButton* button);

// The page shown without waiting, whose taskbar button is changed (none: 0);
// the page commands set it.
HWND ModelessPageWindow();
void SetModelessPageWindow(HWND window);
// The icon laid over the button (the service form's overlay image).
void SetTaskbarOverlayImage(HICON icon);

}  // namespace kf
