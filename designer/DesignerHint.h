#pragma once
// The designer's hint window: a small tip beside the pointer that names the
// component under it, or tells the position or size of what is dragged.
#include "ui/WinControl.h"

namespace kf {

class TDesignerHintWindow : public TWinControl {
public:
    explicit TDesignerHintWindow(TComponent* owner);
    // Shows Text (wrapped at 255 pixels) with its top left at At (screen).
    void ActivateHint(POINT at, const std::wstring& text);
    // Hides the hint; its window stays for the next one (a drag shows one
    // on every move of the pointer).
    void Hide();

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;
};

}  // namespace kf
