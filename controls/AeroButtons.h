#pragma once
// Buttons that look right on a glass frame: a focusable button drawn from
// four PNG images (normal, disabled, down, hot; a missing one is made from
// the normal image), the same button with a back arrow from the program's
// resources, and a push button that draws its face and caption through the
// visual-style theme so that its text stays legible on glass.
#include "ui/Buttons.h"
#include "ui/PngImage.h"
#include "ui/WinControl.h"

namespace kf {

class TAeroPngButton : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TAeroPngButton(TComponent* owner);

    enum TImageKind { piNormal, piDisabled, piDown, piHot, ImageCount };
    TPngImage& Image(TImageKind kind) { return images_[kind]; }
    template <TImageKind Kind>
    TPngImage* Get() const {
        return const_cast<TPngImage*>(&images_[Kind]);
    }
    // Copies Image into the owned one.
    template <TImageKind Kind>
    void Set(TPngImage* image) {
        if (image) images_[Kind].Assign(*image);
    }
    void SetEnabled(bool enabled) override;
    void SetParent(TWinControl* parent) override;
    void Loaded() override;
    bool Pressed() const { return pressed_; }
    bool IsHot() const { return hot_; }

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    void ImageChanged(TObject*);
    void UpdateDoubleBuffered();
    bool EraseOnGlass(HDC dc);
    void SetPressed(bool pressed);
    void KeyDown(uint16_t key);
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);

    TPngImage images_[ImageCount];
    bool tracking_ = false, pressed_ = false, hot_ = false;
};

// The back button: its four images come from the program's resources, in
// the size for the screen's pixel density and the look of the system.
class TAeroBackButton : public TAeroPngButton {
    KF_CLASS_INFO
public:
    using TAeroPngButton::TAeroPngButton;
    // The resource names of the four images (normal, disabled, down, hot).
    static std::array<std::wstring, 4> BackImageNames(int pixelsPerInch, DWORD major, DWORD minor);

protected:
    void CreateWnd() override;

private:
    void LoadBackImages();
};

class TAeroButton : public TButton {
    KF_CLASS_INFO
public:
    explicit TAeroButton(TComponent* owner);
    void SetParent(TWinControl* parent) override;
    void Loaded() override;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void DrawPlainButton(const DRAWITEMSTRUCT& item);
    void DrawGlassButton(const DRAWITEMSTRUCT& item);
    int ThemeState(const DRAWITEMSTRUCT& item) const;
    std::wstring ShownCaption();
    bool HidesFocus();
    void UpdateDoubleBuffered();

    bool hot_ = false;
};

// Whether Button reaches into its form's glass area (always, for a sheet of
// glass).
bool ReachesGlassMargin(TWinControl& form, TControl& button);

}  // namespace kf
