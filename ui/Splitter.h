#pragma once
// Splitters: a thin bar docked beside a control aligned to the same edge;
// dragging it resizes that control, the controls aligned after it taking
// what is left.
#include "ui/WinControl.h"

namespace kf {

class TSplitter : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TSplitter(TComponent* owner);
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool beveled);
    // The smallest size the resized control and the rest keep.
    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = size; }
    TNotifyEvent OnMoved;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    bool Vertical() const;
    // The sibling the splitter resizes: the one docked against it on the
    // side of its alignment.
    TControl* Resized() const;
    void Drag(POINT at);

    bool beveled_ = false;
    int minSize_ = 30;
    TControl* resized_ = nullptr;  // while dragged
    POINT start_{};
    int startSize_ = 0;
};

}  // namespace kf
