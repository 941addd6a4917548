#pragma once
// Forms: top-level windowed controls, registered as the application's
// global components. A form class that handles its own events runs
// DoCreate at the end of its constructor and DoDestroy at the start of its
// destructor, while the whole object still exists.
#include "ui/WinControl.h"

namespace kf {

class TButton;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = uint32_t;  // bits by TBorderIcon
enum class TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter,
};
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Posted to a form that closes with caFree: it frees itself once the
// message that closed it is done.
inline constexpr UINT CM_RELEASE = 0xB021;

using TModalResult = int;
inline constexpr TTypeInfo TypeModalResult{L"TModalResult", TTypeKind::Integer, INT32_MIN, INT32_MAX};

inline constexpr TTypeInfo TypeCloseEvent = MethodType(L"TCloseEvent");
inline constexpr TTypeInfo TypeCloseQueryEvent = MethodType(L"TCloseQueryEvent");
inline constexpr TTypeInfo TypeCanResizeEvent = MethodType(L"TCanResizeEvent");
inline constexpr TTypeInfo TypeHelpEvent = MethodType(L"THelpEvent");
using TCloseEvent = TEvent<TypeCloseEvent, TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TypeCloseQueryEvent, TObject*, bool&>;
using TCanResizeEvent = TEvent<TypeCanResizeEvent, TObject*, int&, int&, bool&>;
// Command, Data, var CallHelp, var Handled.
using THelpEvent = TEvent<TypeHelpEvent, uint16_t, intptr_t, bool&, bool&>;

class TCustomForm : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    int ClientWidth();
    int ClientHeight();
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool preview) { keyPreview_ = preview; }
    // The main menu, shown as the window's menu bar; the client area keeps
    // its size, the window grows or shrinks by the bar.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    // Builds the menu bar again from the menu's items.
    void RefreshMenu();
    // A shortcut of its main menu clicks the item; false when it is none.
    bool IsShortCut(TShortCut shortCut) { return menu_ && menu_->IsShortCut(shortCut); }

    void Show();
    // Shows the form as Show does, without activating it: the window that
    // was active stays so.
    void ShowInactive();
    void Hide();
    // Asks OnCloseQuery, then acts as OnClose decides (hide by default).
    // A modal form is ended instead, as its cancel button would.
    void Close();
    // Shows the form with the thread's other windows disabled until a modal
    // result is set: by a button that has one, by Enter (the default
    // button's) or Escape (the cancel button's) unless the focused control
    // takes the key itself, or by closing the form (the cancel button's
    // result, else 2). OnCloseQuery may refuse it, OnClose runs knowing it;
    // then the form is hidden and the result returned.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // The form's first button with Flag (Default, Cancel), or none.
    TButton* ButtonWhere(bool (TButton::*flag)() const);
    void SetVisible(bool visible) override;
    void KeyDown(uint16_t& key, TShiftState shift);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    // Stream compatibility: kept, not acted on (no scaling is done).
    bool OldCreateOrder = false;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool Scaled = true;

    TNotifyEvent OnCreate, OnDestroy, OnShow, OnHide, OnActivate, OnDeactivate, OnPaint, OnResize;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TCanResizeEvent OnCanResize;
    THelpEvent OnHelp;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override { OnPaint(this); }
    void DoCreate() { OnCreate(this); }
    void DoDestroy() { OnDestroy(this); }

private:
    SIZE FrameSize();
    void PlaceAtShow();
    bool CanResize(WINDOWPOS& pos);
    bool MenuCommand(WPARAM wParam, LPARAM lParam);
    bool ModalKey(const MSG& message);
    bool ModalEnds();
    // Ends a modal form as its cancel button would.
    void CancelModal();

    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
    TPosition position_ = TPosition::poDesigned;
    TWindowState windowState_ = TWindowState::wsNormal;
    bool keyPreview_ = false;
    bool showWhenLoaded_ = false;
    bool modal_ = false;
    TModalResult modalResult_ = 0;
    TMainMenu* menu_ = nullptr;
};

class TForm : public TCustomForm {
    KF_CLASS_INFO
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The form that contains Control (Control itself when it is a form).
TCustomForm* GetParentForm(TControl* control);

}  // namespace kf
