#pragma once
// Task dialogs: a caption, an instruction and a text, standard and custom
// buttons (shown as command links on request), radio buttons, an
// expandable part, a verification check box and a footer. They are shown
// by TaskDialogIndirect of the common controls version 6, looked up when a
// dialog is shown; where it is missing, Execute raises instead of
// answering. Tests replace the call through SetTaskDialogSeam.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/Component.h"

namespace kf {

// In the order of the TDCBF_ bits.
enum TTaskDialogCommonButton { tcbOk, tcbYes, tcbNo, tcbCancel, tcbRetry, tcbClose };
using TTaskDialogCommonButtons = uint32_t;  // bits by TTaskDialogCommonButton
// In the order of the TDF_ bits.
enum TTaskDialogFlag {
    tfEnableHyperlinks, tfUseHiconMain, tfUseHiconFooter, tfAllowDialogCancellation, tfUseCommandLinks,
    tfUseCommandLinksNoIcon, tfExpandFooterArea, tfExpandedByDefault, tfVerificationFlagChecked, tfShowProgressBar,
    tfShowMarqueeProgressBar, tfCallbackTimer, tfPositionRelativeToWindow, tfRtlLayout, tfNoDefaultRadioButton,
    tfCanBeMinimized,
};
using TTaskDialogFlags = uint32_t;  // bits by TTaskDialogFlag
enum class TTaskDialogIcon { tdiNone, tdiWarning, tdiError, tdiInformation, tdiShield };

struct TTaskDialogButton {
    std::wstring Caption;
    std::wstring CommandLinkHint;  // the note under a command link
    int ModalResult = 0;           // the button's id, and Execute's result when pressed
    bool Default = false;
    bool ElevationRequired = false;  // the shield on the button
};

struct TTaskDialogRadioButton {
    std::wstring Caption;
    bool Default = false;
};

// The one call that shows a task dialog, argument for argument.
class ITaskDialogSeam {
public:
    virtual ~ITaskDialogSeam() = default;
    virtual HRESULT Show(const TASKDIALOGCONFIG& config, int* button, int* radioButton, BOOL* verified) = 0;
};
// Replaces the seam (null restores the real call); returns the previous one.
ITaskDialogSeam* SetTaskDialogSeam(ITaskDialogSeam* seam);
using TTaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
// TaskDialogIndirect of the loaded Library; raises EEngineError when it
// has none (the common controls before version 6).
TTaskDialogIndirectFn FindTaskDialogIndirect(HMODULE library);

class TTaskDialog : public TComponent {
    KF_CLASS_INFO
public:
    explicit TTaskDialog(TComponent* owner) : TComponent(owner) {}

    std::wstring Caption, Title, Text, ExpandButtonCaption, ExpandedText, VerificationText, FooterText;
    TTaskDialogCommonButtons CommonButtons = 1u << tcbOk;
    TTaskDialogFlags Flags = 1u << tfAllowDialogCancellation;
    TTaskDialogIcon MainIcon = TTaskDialogIcon::tdiInformation, FooterIcon = TTaskDialogIcon::tdiNone;
    HICON CustomMainIcon = nullptr, CustomFooterIcon = nullptr;  // with tfUseHiconMain / tfUseHiconFooter
    std::vector<TTaskDialogButton> Buttons;
    std::vector<TTaskDialogRadioButton> RadioButtons;
    // Raised for a clicked link (<a href="...">) of a text; URL() names it.
    TNotifyEvent OnHyperlinkClicked;

    // Shows the dialog owned by Owner and waits for its answer: true when it
    // was shown. Raises EEngineError when the system has no task dialogs or
    // refuses to show one.
    bool Execute(HWND owner);
    // After Execute: the id of the pressed button, the index of the chosen
    // radio button (-1: none), and the check box's state in Flags.
    int ModalResult() const { return modalResult_; }
    int RadioButton() const { return radioButton_; }
    // While the dialog shows: its window, and the link being clicked.
    HWND Handle() const { return handle_; }
    const std::wstring& URL() const { return url_; }

    // What Execute hands to TaskDialogIndirect; the texts stay owned by the
    // dialog and by Storage.
    TASKDIALOGCONFIG BuildConfig(HWND owner, std::vector<TASKDIALOG_BUTTON>& buttons,
                                 std::vector<TASKDIALOG_BUTTON>& radioButtons, std::vector<std::wstring>& storage);

private:
    static HRESULT CALLBACK Callback(HWND window, UINT notification, WPARAM wParam, LPARAM lParam, LONG_PTR data);

    int modalResult_ = 0, radioButton_ = -1;
    HWND handle_ = nullptr;
    std::wstring url_;
};

}  // namespace kf
