#pragma once
// The form base of the dialog page form and the start-up window: the
// class library's form plus how the Desktop Window Manager rounds the
// window's corners (0 the system's default, 1 not rounded, 2 rounded,
// 3 rounded with a small radius), applied whenever the window is created.
// It also carries the glass frame those forms ask for.
#include <windows.h>

#include <uxtheme.h>

#include <cstdint>

#include "ui/Form.h"

namespace kf::Win11Forms {

// The glass frame a form asks the window manager for: the frame extended
// into the client area by the four margins, or over all of it as a sheet
// of glass; only while Enabled.
class TGlassFrame : public TPersistent {
    KF_CLASS_INFO
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { Change(enabled_, enabled); }
    int Left() const { return margins_.cxLeftWidth; }
    void SetLeft(int value) { Change(margins_.cxLeftWidth, value); }
    int Top() const { return margins_.cyTopHeight; }
    void SetTop(int value) { Change(margins_.cyTopHeight, value); }
    int Right() const { return margins_.cxRightWidth; }
    void SetRight(int value) { Change(margins_.cxRightWidth, value); }
    int Bottom() const { return margins_.cyBottomHeight; }
    void SetBottom(int value) { Change(margins_.cyBottomHeight, value); }
    bool SheetOfGlass() const { return sheetOfGlass_; }
    void SetSheetOfGlass(bool sheet) { Change(sheetOfGlass_, sheet); }
    // The margins handed to the window manager (-1 everywhere for a sheet).
    MARGINS FrameMargins() const { return sheetOfGlass_ ? MARGINS{-1, -1, -1, -1} : margins_; }
    void Assign(const TPersistent& source) override;

    TNotifyEvent OnChange;

private:
    template <typename T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = value;
        OnChange(this);
    }

    bool enabled_ = false;
    bool sheetOfGlass_ = false;
    MARGINS margins_{};
};

inline constexpr TTypeInfo TypeGlassFrame = ClassTypeInfo(L"TGlassFrame", &TGlassFrame::StaticClassInfo);

// DWMWA_WINDOW_CORNER_PREFERENCE.
inline constexpr DWORD WindowCornerPreferenceAttribute = 33;

class TForm : public ::kf::TForm {
    KF_CLASS_INFO
public:
    explicit TForm(TComponent* owner);

    uint8_t CornerPreference() const { return cornerPreference_; }
    // Stores the value and applies it, also when it is unchanged.
    void SetCornerPreference(uint8_t value);
    // 1, 2 or 3 as stored; 0 for every other value.
    int GetCornerPreference() const;
    // Sends the preference when the system is Windows 10 or later and the
    // window exists; the result is ignored (older builds do not know it).
    void ApplyCornerPreference();

    TGlassFrame& GlassFrame() { return glassFrame_; }
    const TGlassFrame& GlassFrame() const { return glassFrame_; }
    TGlassFrame* GlassFrameObject() const { return const_cast<TGlassFrame*>(&glassFrame_); }
    // The glass frame is enabled as one sheet of glass over the whole window.
    bool SheetOfGlass() const { return glassFrame_.Enabled() && glassFrame_.SheetOfGlass(); }
    void SetSheetOfGlass(bool sheet);

protected:
    void CreateWnd() override;

private:
    void ApplyGlassFrame();
    void GlassFrameChanged(TObject*) { ApplyGlassFrame(); }

    uint8_t cornerPreference_ = 0;
    TGlassFrame glassFrame_;
};

// The form's glass frame is enabled and covers part of Control: a sheet of
// glass, or a margin band that Control reaches into.
bool GlassFrameReaches(TForm& form, const TControl& control);
// True when Control sits on its form's glass frame and the system draws
// glass: visual styles and composition on, not in a designer.
bool IsOnGlassFrame(const TControl& control);

}  // namespace kf::Win11Forms
