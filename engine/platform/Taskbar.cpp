#include "engine/platform/Taskbar.h"

#include "engine/platform/ComInit.h"
#include "engine/platform/Platform.h"

#include <shobjidl.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <string>

namespace kf {

namespace {

std::atomic<ITaskbarButton*> buttonOverride{nullptr};
std::atomic<HWND> modelessPageWindow{nullptr};
std::atomic<HICON> overlayImage{nullptr};

// Each call creates the taskbar list on the calling thread: the Windows
// Installer worker changes the button too, and COM objects belong to the
// apartment that made them.
bool WithTaskbarList(const std::function<void(ITaskbarList3&)>& use) {
    TComInit com;
    Microsoft::WRL::ComPtr<ITaskbarList3> list;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&list))) ||
        FAILED(list->HrInit()))
        return false;
    use(*list.Get());
    return true;
}

TBPFLAG ShellState(TTaskbarProgress state) {
    switch (state) {
        case TTaskbarProgress::Indeterminate: return TBPF_INDETERMINATE;
        case TTaskbarProgress::Paused: return TBPF_PAUSED;
        case TTaskbarProgress::Error: return TBPF_ERROR;
        default: return TBPF_NORMAL;
    }
}

class TShellTaskbarButton : public ITaskbarButton {
public:
    bool Available() override {
        return IsWindows7OrLater() && WithTaskbarList([](ITaskbarList3&) {});
    }
    void SetProgressState(TTaskbarProgress state) override {
        WithTaskbarList([&](ITaskbarList3& list) { list.SetProgressState(ModelessPageWindow(), ShellState(state)); });
    }
    void SetProgressValue(uint64_t completed, uint64_t total) override {
        WithTaskbarList([&](ITaskbarList3& list) { list.SetProgressValue(ModelessPageWindow(), completed, total); });
    }
    void SetOverlayIcon(bool show, std::wstring_view description) override {
        std::wstring text(description);
        WithTaskbarList([&](ITaskbarList3& list) {
            list.SetOverlayIcon(ModelessPageWindow(), show ? overlayImage.load() : nullptr,
                                show ? text.c_str() : nullptr);
        });
    }
    bool AddThumbButton(HIMAGELIST images, unsigned image, std::wstring_view tooltip) override {
        THUMBBUTTON button{};
        button.dwMask = THB_FLAGS | THB_BITMAP | THB_TOOLTIP;
        button.iBitmap = image;
        tooltip.copy(button.szTip, std::size(button.szTip) - 1);
        button.dwFlags = THBF_DISMISSONCLICK;
        bool added = false;
        WithTaskbarList([&](ITaskbarList3& list) {
            HWND window = ModelessPageWindow();
            added = SUCCEEDED(list.ThumbBarSetImageList(window, images)) &&
                    SUCCEEDED(list.ThumbBarAddButtons(window, 1, &button));
        });
        return added;
    }
};

}  // namespace

ITaskbarButton& TaskbarButton() {
    static TShellTaskbarButton shell;
    ITaskbarButton* chosen = buttonOverride.load();
    return chosen ? *chosen : shell;
}

void SetTaskbarButton(ITaskbarButton* button) { buttonOverride.store(button); }
HWND ModelessPageWindow() { return modelessPageWindow.load(); }
void SetModelessPageWindow(HWND window) { modelessPageWindow.store(window); }
void SetTaskbarOverlayImage(HICON icon) { overlayImage.store(icon); }

}  // namespace kf
