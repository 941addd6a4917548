#pragma once
// The stand-in of a component that is no control (a timer, a menu, a
// dialog) on a designed form: a 28 x 28 square with the component's class
// picture and, when the designer shows captions, its name below it. The
// designer selects, moves and hints it in place of its component; a move
// is kept in the component's design position. It hears of the end of its
// component and of its designer whoever owns them: a container whose
// component goes is freed by its designer, one whose designer goes keeps
// no pointer to it.
#include "designer/FormDesigner.h"
#include "ui/Bitmap.h"
#include "ui/Label.h"

namespace kf {

class TComponentContainer : public TWinControl {
    KF_CLASS_INFO
public:
    static constexpr int Size = 28;

    explicit TComponentContainer(TComponent* owner);
    // A container owned by Owner for Component (none allowed), with its
    // picture, placed at the component's design position on the designed
    // form of Designer.
    static TComponentContainer* CreateContainer(TComponent* owner, TCustomFormDesigner* designer,
                                                TComponent* component);

    TCustomFormDesigner* Designer() const { return designer_; }
    TComponent* Component() const { return component_; }
    TBitmap& Picture() { return picture_; }
    TStaticText& Caption() const { return *caption_; }
    // Texts the caption and centres it under the container.
    void UpdateContainerCaption();
    // Always Size x Size.
    void SetBounds(int left, int top, int width, int height) override;

    void Notification(TComponent* component, TOperation operation) override;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    void LoadPicture();

    TCustomFormDesigner* designer_ = nullptr;
    TComponent* component_ = nullptr;
    TBitmap picture_;
    TStaticText* caption_;
};

// The caption of Component's container: "[none]" without a component, else
// its name or, when that is empty, its class name; then the designer's
// OnComponentCaption may change it.
std::wstring GetComponentCaption(TCustomFormDesigner* designer, TComponent* component);

}  // namespace kf
