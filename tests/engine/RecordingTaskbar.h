#pragma once
// A taskbar button for tests: keeps every state, value and overlay it is
// given; its thumbnail toolbar refuses the first ThumbRefusals buttons.
#include "engine/platform/Taskbar.h"

#include <commctrl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf::test {

class TRecordingTaskbar : public ITaskbarButton {
public:
    bool Available() override { return Present; }
    void SetProgressState(TTaskbarProgress state) override { States.push_back(state); }
    void SetProgressValue(uint64_t completed, uint64_t total) override { Values.push_back({completed, total}); }
    void SetOverlayIcon(bool show, std::wstring_view description) override {
        Overlays.push_back(show ? std::wstring(description) : L"<none>");
    }
    bool AddThumbButton(HIMAGELIST images, unsigned image, std::wstring_view tooltip) override {
        if (++ThumbAttempts <= ThumbRefusals) return false;
        ThumbImages = images;
        ThumbTooltip = std::wstring(tooltip) + L"#" + std::to_wstring(image);
        return true;
    }

    bool Present = true;
    std::vector<TTaskbarProgress> States;
    std::vector<std::pair<uint64_t, uint64_t>> Values;
    std::vector<std::wstring> Overlays;
    int ThumbRefusals = 0;
    int ThumbAttempts = 0;
    HIMAGELIST ThumbImages = nullptr;
    std::wstring ThumbTooltip;
};

}  // namespace kf::test
