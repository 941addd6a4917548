#include "ui/ComCtrls.h"

#include "engine/platform/SystemLibrary.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view ProgressOrientationNames[] = {L"pbHorizontal", L"pbVertical"};
constexpr TTypeInfo TypeProgressOrientation = EnumType(L"TProgressBarOrientation", ProgressOrientationNames);
constexpr std::wstring_view TrackOrientationNames[] = {L"trHorizontal", L"trVertical"};
constexpr TTypeInfo TypeTrackOrientation = EnumType(L"TTrackBarOrientation", TrackOrientationNames);
constexpr std::wstring_view UpDownOrientationNames[] = {L"udHorizontal", L"udVertical"};
constexpr TTypeInfo TypeUpDownOrientation = EnumType(L"TUDOrientation", UpDownOrientationNames);
constexpr std::wstring_view CommonAviNames[] = {L"aviNone",        L"aviFindFolder",   L"aviFindFile",
                                                L"aviFindComputer", L"aviCopyFiles",   L"aviCopyFile",
                                                L"aviRecycleFile", L"aviEmptyRecycle", L"aviDeleteFile"};
constexpr TTypeInfo TypeCommonAvi = EnumType(L"TCommonAVI", CommonAviNames);
// The clips' resource numbers in shell32.dll.
constexpr int CommonAviResources[] = {0, 150, 151, 152, 160, 161, 162, 163, 164};

}  // namespace

void InitCommonControlClasses(DWORD flags) {
    static DWORD done = 0;
    if ((done & flags) == flags) return;
    INITCOMMONCONTROLSEX init{sizeof init, flags};
    if (InitCommonControlsEx(&init)) done |= flags;
}

const TClassInfo& TProgressBar::StaticClassInfo() {
    using P = TProgressBar;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 6>{
        Prop<&P::Min, &P::SetMin>(L"Min", TypeInteger, 0),
        Prop<&P::Max, &P::SetMax>(L"Max", TypeInteger, 100),
        Prop<&P::Position, &P::SetPosition>(L"Position", TypeInteger, 0),
        Prop<&P::Step, &P::SetStep>(L"Step", TypeInteger, 10),
        Prop<&P::Smooth, &P::SetSmooth>(L"Smooth", TypeBoolean, 0),
        Prop<&P::Orientation, &P::SetOrientation>(L"Orientation", TypeProgressOrientation, 0),
    });
    static const TClassInfo info{L"TProgressBar", &TWinControl::StaticClassInfo(), &Construct<TProgressBar>, props};
    return info;
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 17); }

void TProgressBar::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_PROGRESS_CLASS);
    TWinControl::CreateParams(params);
    params.UseSystemClass(PROGRESS_CLASSW);
    if (smooth_) params.Style |= PBS_SMOOTH;
    if (orientation_ == TOrientation::Vertical) params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(step_), 0);
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetMin(int value) {
    min_ = value;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

int TProgressBar::Position() const {
    return HandleAllocated() ? static_cast<int>(SendMessageW(ExistingHandle(), PBM_GETPOS, 0, 0)) : position_;
}

void TProgressBar::SetPosition(int value) {
    position_ = value < min_ ? min_ : value > max_ ? max_ : value;
    if (InState(csReading)) position_ = value;  // the range may follow in the stream
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetStep(int step) {
    step_ = step;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

void TProgressBar::SetSmooth(bool smooth) {
    smooth_ = smooth;
    RecreateWnd();
}

void TProgressBar::SetOrientation(TOrientation orientation) {
    orientation_ = orientation;
    RecreateWnd();
}

const TClassInfo& TTrackBar::StaticClassInfo() {
    using T = TTrackBar;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 6>{
        Prop<&T::Min, &T::SetMin>(L"Min", TypeInteger, 0),
        Prop<&T::Max, &T::SetMax>(L"Max", TypeInteger, 10),
        Prop<&T::Position, &T::SetPosition>(L"Position", TypeInteger, 0),
        Prop<&T::Frequency, &T::SetFrequency>(L"Frequency", TypeInteger, 1),
        Prop<&T::Orientation, &T::SetOrientation>(L"Orientation", TypeTrackOrientation, 0),
        Prop<&T::OnChange>(L"OnChange", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TTrackBar", &TWinControl::StaticClassInfo(), &Construct<TTrackBar>, props};
    return info;
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_BAR_CLASSES);
    TWinControl::CreateParams(params);
    params.UseSystemClass(TRACKBAR_CLASSW);
    params.Style |= TBS_AUTOTICKS | (orientation_ == TOrientation::Vertical ? TBS_VERT : TBS_HORZ);
}

void TTrackBar::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessageW(Handle(), TBM_SETRANGEMAX, FALSE, max_);
    SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
    SendMessageW(Handle(), TBM_SETPOS, TRUE, position_);
}

LRESULT TTrackBar::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_BASE + WM_HSCROLL || message == CN_BASE + WM_VSCROLL) {
        position_ = Position();
        OnChange(this);
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TTrackBar::SetMin(int value) {
    min_ = value;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETRANGEMIN, TRUE, value);
}

void TTrackBar::SetMax(int value) {
    max_ = value;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETRANGEMAX, TRUE, value);
}

int TTrackBar::Position() const {
    return HandleAllocated() ? static_cast<int>(SendMessageW(ExistingHandle(), TBM_GETPOS, 0, 0)) : position_;
}

void TTrackBar::SetPosition(int value) {
    position_ = value;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETPOS, TRUE, value);
    if (!InState(csLoading)) OnChange(this);
}

void TTrackBar::SetFrequency(int frequency) {
    frequency_ = frequency;
    if (HandleAllocated()) SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
}

void TTrackBar::SetOrientation(TOrientation orientation) {
    orientation_ = orientation;
    RecreateWnd();
}

const TClassInfo& TUpDown::StaticClassInfo() {
    using U = TUpDown;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 8>{
        Prop<&U::Min, &U::SetMin>(L"Min", TypeInteger, 0),
        Prop<&U::Max, &U::SetMax>(L"Max", TypeInteger, 100),
        Prop<&U::Position, &U::SetPosition>(L"Position", TypeInteger, 0),
        Prop<&U::Increment, &U::SetIncrement>(L"Increment", TypeInteger, 1),
        Prop<&U::Wrap, &U::SetWrap>(L"Wrap", TypeBoolean, 0),
        Prop<&U::Orientation, &U::SetOrientation>(L"Orientation", TypeUpDownOrientation, 1),
        Prop<&U::Associate, &U::SetAssociate>(L"Associate", TypeWinControl),
        Prop<&U::OnChanging>(L"OnChanging", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TUpDown", &TWinControl::StaticClassInfo(), &Construct<TUpDown>, props};
    return info;
}

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 17, 25); }

void TUpDown::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_UPDOWN_CLASS);
    TWinControl::CreateParams(params);
    params.UseSystemClass(UPDOWN_CLASSW);
    params.Style |= UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | (wrap_ ? UDS_WRAP : 0);
    if (orientation_ == TOrientation::Horizontal) params.Style |= UDS_HORZ;
}

void TUpDown::CreateWnd() {
    TWinControl::CreateWnd();
    ApplyRange();
    AttachBuddy();
}

void TUpDown::ApplyRange() {
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    UDACCEL accel{0, static_cast<UINT>(increment_)};
    SendMessageW(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    SendMessageW(Handle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::AttachBuddy() {
    if (!HandleAllocated() || !associate_ || !associate_->HandleAllocated()) return;
    SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(associate_->Handle()), 0);
    SendMessageW(Handle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::Loaded() {
    TWinControl::Loaded();
    AttachBuddy();
}

LRESULT TUpDown::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) {
        OnChanging(this);
        return 0;
    }
    if (message == CN_BASE + WM_VSCROLL || message == CN_BASE + WM_HSCROLL) {
        position_ = Position();
        Click();
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

int TUpDown::Position() const {
    if (!HandleAllocated()) return position_;
    return static_cast<int>(SendMessageW(ExistingHandle(), UDM_GETPOS32, 0, 0));
}

void TUpDown::SetMin(int value) { min_ = value, ApplyRange(); }
void TUpDown::SetMax(int value) { max_ = value, ApplyRange(); }
void TUpDown::SetPosition(int value) { position_ = value, ApplyRange(); }
void TUpDown::SetIncrement(int increment) { increment_ = increment, ApplyRange(); }

void TUpDown::SetWrap(bool wrap) {
    wrap_ = wrap;
    RecreateWnd();
}

void TUpDown::SetOrientation(TOrientation orientation) {
    orientation_ = orientation;
    RecreateWnd();
}

void TUpDown::SetAssociate(TWinControl* control) {
    associate_ = control;
    if (control) control->FreeNotification(this);
    AttachBuddy();
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::Remove && component == associate_) associate_ = nullptr;
}

const TClassInfo& TAnimate::StaticClassInfo() {
    using A = TAnimate;
    static constexpr auto props = JoinProps(CommonControlProps, std::array<TPropInfo, 5>{
        Prop<&A::CommonAVI, &A::SetCommonAVI>(L"CommonAVI", TypeCommonAvi, 0),
        Prop<&A::FileName, &A::SetFileName>(L"FileName", TypeString),
        Prop<&A::Active, &A::SetActive>(L"Active", TypeBoolean, 0),
        Prop<&A::Center, &A::SetCenter>(L"Center", TypeBoolean, 1),
        Prop<&A::Transparent, &A::SetTransparent>(L"Transparent", TypeBoolean, 1),
    });
    static const TClassInfo info{L"TAnimate", &TWinControl::StaticClassInfo(), &Construct<TAnimate>, props};
    return info;
}

TAnimate::TAnimate(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 100, 80); }

void TAnimate::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_ANIMATE_CLASS);
    TWinControl::CreateParams(params);
    params.UseSystemClass(ANIMATE_CLASSW);
    if (center_) params.Style |= ACS_CENTER;
    if (transparent_) params.Style |= ACS_TRANSPARENT;
}

void TAnimate::CreateWnd() {
    TWinControl::CreateWnd();
    OpenClip();
}

void TAnimate::OpenClip() {
    if (!HandleAllocated()) return;
    if (commonAvi_ != TCommonAVI::aviNone) {
        HMODULE shell = GetModuleHandleW(L"shell32.dll");
        if (!shell) shell = LoadSystemLibrary(L"shell32.dll");
        WPARAM module = reinterpret_cast<WPARAM>(shell);
        int resource = CommonAviResources[static_cast<int>(commonAvi_)];
        opened_ = SendMessageW(Handle(), ACM_OPENW, module, static_cast<LPARAM>(resource)) != 0;
    } else if (!fileName_.empty()) {
        opened_ = SendMessageW(Handle(), ACM_OPENW, 0, reinterpret_cast<LPARAM>(fileName_.c_str())) != 0;
    } else {
        opened_ = false;
        SendMessageW(Handle(), ACM_OPENW, 0, 0);
    }
    if (opened_ && active_) SendMessageW(Handle(), ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
}

void TAnimate::SetCommonAVI(TCommonAVI avi) {
    commonAvi_ = avi;
    if (avi != TCommonAVI::aviNone) fileName_.clear();
    OpenClip();
}

void TAnimate::SetFileName(const std::wstring& fileName) {
    fileName_ = fileName;
    if (!fileName.empty()) commonAvi_ = TCommonAVI::aviNone;
    OpenClip();
}

void TAnimate::SetActive(bool active) {
    active_ = active;
    if (!HandleAllocated() || !opened_) return;
    if (active) SendMessageW(Handle(), ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    else SendMessageW(Handle(), ACM_STOP, 0, 0);
}

void TAnimate::SetCenter(bool center) {
    center_ = center;
    RecreateWnd();
}

void TAnimate::SetTransparent(bool transparent) {
    transparent_ = transparent;
    RecreateWnd();
}

}  // namespace kf
