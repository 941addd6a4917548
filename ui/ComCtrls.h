#pragma once
// Common controls with a range: TProgressBar, TTrackBar and TUpDown, and
// TAnimate (an AVI clip of the system's or of a file).
#include <windows.h>

#include <commctrl.h>

#include "ui/WinControl.h"

namespace kf {

// Registers the common control classes of Flags (ICC_*) once each.
void InitCommonControlClasses(DWORD flags);

enum class TOrientation { Horizontal, Vertical };

class TProgressBar : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int Step() const { return step_; }
    void SetStep(int step);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool smooth);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation orientation);
    void StepIt() { SetPosition(Position() + step_); }
    void StepBy(int delta) { SetPosition(Position() + delta); }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    bool smooth_ = false;
    TOrientation orientation_ = TOrientation::Horizontal;
};

class TTrackBar : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int Frequency() const { return frequency_; }
    void SetFrequency(int frequency);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation orientation);
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1;
    TOrientation orientation_ = TOrientation::Horizontal;
};

class TUpDown : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TUpDown(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int increment);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation orientation);
    // The edit whose text shows the position, placed beside it.
    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* control);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    TNotifyEvent OnChanging;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyRange();
    void AttachBuddy();

    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false;
    TOrientation orientation_ = TOrientation::Vertical;
    TWinControl* associate_ = nullptr;
};

enum class TCommonAVI {
    aviNone, aviFindFolder, aviFindFile, aviFindComputer, aviCopyFiles, aviCopyFile, aviRecycleFile, aviEmptyRecycle,
    aviDeleteFile,
};

class TAnimate : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TAnimate(TComponent* owner);
    TCommonAVI CommonAVI() const { return commonAvi_; }
    void SetCommonAVI(TCommonAVI avi);
    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(const std::wstring& fileName);
    bool Active() const { return active_; }
    void SetActive(bool active);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // The clip could be opened (the system's clips are missing on some systems).
    bool Opened() const { return opened_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void OpenClip();

    TCommonAVI commonAvi_ = TCommonAVI::aviNone;
    std::wstring fileName_;
    bool active_ = false, center_ = true, transparent_ = true, opened_ = false;
};

}  // namespace kf
