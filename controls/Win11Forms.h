#pragma once
// The form base of the dialog page form and the start-up window: the
// class library's form plus how the Desktop Window Manager rounds the
// window's corners (0 the system's default, 1 not rounded, 2 rounded,
// 3 rounded with a small radius), applied whenever the window is created.
// It also carries the glass frame those forms ask for.
#include <cstdint>

#include "ui/Form.h"

namespace kf::Win11Forms {

// DWMWA_WINDOW_CORNER_PREFERENCE.
inline constexpr DWORD WindowCornerPreferenceAttribute = 33;

class TForm : public ::kf::TForm {
    KF_CLASS_INFO
public:
    using ::kf::TForm::TForm;

    uint8_t CornerPreference() const { return cornerPreference_; }
    // Stores the value and applies it, also when it is unchanged.
    void SetCornerPreference(uint8_t value);
    // 1, 2 or 3 as stored; 0 for every other value.
    int GetCornerPreference() const;
    // Sends the preference when the system is Windows 10 or later and the
    // window exists; the result is ignored (older builds do not know it).
    void ApplyCornerPreference();

    // The glass frame as a sheet of glass over the whole window.
    bool SheetOfGlass() const { return sheetOfGlass_; }
    void SetSheetOfGlass(bool sheet);

protected:
    void CreateWnd() override;

private:
    void ApplyGlassFrame();

    uint8_t cornerPreference_ = 0;
    bool sheetOfGlass_ = false;
};

// True when Control sits on its form's glass frame and the system draws
// glass: visual styles and composition on, not in a designer.
bool IsOnGlassFrame(const TControl& control);

}  // namespace kf::Win11Forms
