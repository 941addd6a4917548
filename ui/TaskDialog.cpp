#include "ui/TaskDialog.h"

#include "engine/core/EngineError.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/OleError.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemLibrary.h"

namespace kf {

namespace {

constexpr std::wstring_view CommonButtonNames[] = {L"tcbOk", L"tcbYes", L"tcbNo", L"tcbCancel", L"tcbRetry",
                                                   L"tcbClose"};
constexpr TTypeInfo TypeCommonButton = EnumType(L"TTaskDialogCommonButton", CommonButtonNames);
constexpr TTypeInfo TypeCommonButtons = SetType(L"TTaskDialogCommonButtons", TypeCommonButton);
constexpr std::wstring_view FlagNames[] = {
    L"tfEnableHyperlinks", L"tfUseHiconMain", L"tfUseHiconFooter", L"tfAllowDialogCancellation",
    L"tfUseCommandLinks", L"tfUseCommandLinksNoIcon", L"tfExpandFooterArea", L"tfExpandedByDefault",
    L"tfVerificationFlagChecked", L"tfShowProgressBar", L"tfShowMarqueeProgressBar", L"tfCallbackTimer",
    L"tfPositionRelativeToWindow", L"tfRtlLayout", L"tfNoDefaultRadioButton", L"tfCanBeMinimized"};
constexpr TTypeInfo TypeFlag = EnumType(L"TTaskDialogFlag", FlagNames);
constexpr TTypeInfo TypeFlags = SetType(L"TTaskDialogFlags", TypeFlag);
constexpr std::wstring_view IconNames[] = {L"tdiNone", L"tdiWarning", L"tdiError", L"tdiInformation", L"tdiShield"};
constexpr TTypeInfo TypeIcon = EnumType(L"TTaskDialogIcon", IconNames);

// Radio buttons have ids of their own: this one and up.
constexpr int FirstRadioId = 200;

PCWSTR IconResource(TTaskDialogIcon icon) {
    switch (icon) {
    case TTaskDialogIcon::tdiWarning: return TD_WARNING_ICON;
    case TTaskDialogIcon::tdiError: return TD_ERROR_ICON;
    case TTaskDialogIcon::tdiInformation: return TD_INFORMATION_ICON;
    case TTaskDialogIcon::tdiShield: return TD_SHIELD_ICON;
    case TTaskDialogIcon::tdiNone: break;
    }
    return nullptr;
}

class TSystemTaskDialog : public ITaskDialogSeam {
public:
    HRESULT Show(const TASKDIALOGCONFIG& config, int* button, int* radioButton, BOOL* verified) override {
        TModule comctl(LoadSystemLibrary(L"comctl32.dll"));
        if (!comctl) RaiseLastOSError();
        return FindTaskDialogIndirect(comctl.Get())(&config, button, radioButton, verified);
    }
};

TSystemTaskDialog systemTaskDialog;
ITaskDialogSeam* taskDialogSeam = &systemTaskDialog;

}  // namespace

ITaskDialogSeam* SetTaskDialogSeam(ITaskDialogSeam* seam) {
    ITaskDialogSeam* previous = taskDialogSeam;
    taskDialogSeam = seam ? seam : &systemTaskDialog;
    return previous;
}

TTaskDialogIndirectFn FindTaskDialogIndirect(HMODULE library) {
    FARPROC found = GetProcAddress(library, "TaskDialogIndirect");
    if (!found) throw EEngineError(L"Task dialogs need version 6 of the common controls");
    return reinterpret_cast<TTaskDialogIndirectFn>(reinterpret_cast<void*>(found));
}

const TClassInfo& TTaskDialog::StaticClassInfo() {
    using D = TTaskDialog;
    static const TPropInfo props[] = {
        Prop<&D::Caption>(L"Caption", TypeString),
        Prop<&D::Title>(L"Title", TypeString),
        Prop<&D::Text>(L"Text", TypeString),
        Prop<&D::CommonButtons>(L"CommonButtons", TypeCommonButtons, 1u << tcbOk),
        Prop<&D::Flags>(L"Flags", TypeFlags, 1u << tfAllowDialogCancellation),
        Prop<&D::MainIcon>(L"MainIcon", TypeIcon, static_cast<int>(TTaskDialogIcon::tdiInformation)),
        Prop<&D::FooterIcon>(L"FooterIcon", TypeIcon, 0),
        Prop<&D::ExpandButtonCaption>(L"ExpandButtonCaption", TypeString),
        Prop<&D::ExpandedText>(L"ExpandedText", TypeString),
        Prop<&D::VerificationText>(L"VerificationText", TypeString),
        Prop<&D::FooterText>(L"FooterText", TypeString),
        Prop<&D::OnHyperlinkClicked>(L"OnHyperlinkClicked", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TTaskDialog", &TComponent::StaticClassInfo(), &Construct<TTaskDialog>, props};
    return info;
}

TASKDIALOGCONFIG TTaskDialog::BuildConfig(HWND owner, std::vector<TASKDIALOG_BUTTON>& buttons,
                                          std::vector<TASKDIALOG_BUTTON>& radioButtons,
                                          std::vector<std::wstring>& storage) {
    // Reserved first: the texts must not move while the config points at them.
    storage.clear();
    storage.reserve(Buttons.size());
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = Flags;
    config.dwCommonButtons = CommonButtons;
    config.pszWindowTitle = Caption.c_str();
    config.pszMainInstruction = Title.c_str();
    config.pszContent = Text.c_str();
    if (Flags & (1u << tfUseHiconMain)) config.hMainIcon = CustomMainIcon;
    else config.pszMainIcon = IconResource(MainIcon);
    if (Flags & (1u << tfUseHiconFooter)) config.hFooterIcon = CustomFooterIcon;
    else config.pszFooterIcon = IconResource(FooterIcon);
    config.pszExpandedControlText = ExpandButtonCaption.c_str();
    config.pszExpandedInformation = ExpandedText.c_str();
    config.pszVerificationText = VerificationText.c_str();
    config.pszFooter = FooterText.c_str();
    buttons.clear();
    for (const TTaskDialogButton& b : Buttons) {
        storage.push_back(b.CommandLinkHint.empty() ? b.Caption : b.Caption + L"\n" + b.CommandLinkHint);
        buttons.push_back({b.ModalResult, storage.back().c_str()});
        if (b.Default) config.nDefaultButton = b.ModalResult;
    }
    radioButtons.clear();
    for (size_t i = 0; i < RadioButtons.size(); ++i) {
        radioButtons.push_back({FirstRadioId + static_cast<int>(i), RadioButtons[i].Caption.c_str()});
        if (RadioButtons[i].Default) config.nDefaultRadioButton = radioButtons.back().nButtonID;
    }
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    config.cRadioButtons = static_cast<UINT>(radioButtons.size());
    config.pRadioButtons = radioButtons.empty() ? nullptr : radioButtons.data();
    config.pfCallback = &TTaskDialog::Callback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
    return config;
}

HRESULT CALLBACK TTaskDialog::Callback(HWND window, UINT notification, WPARAM, LPARAM lParam, LONG_PTR data) {
    auto* dialog = reinterpret_cast<TTaskDialog*>(data);
    switch (notification) {
    case TDN_CREATED:
        dialog->handle_ = window;
        for (const TTaskDialogButton& b : dialog->Buttons)
            if (b.ElevationRequired) SendMessageW(window, TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE, b.ModalResult, TRUE);
        break;
    case TDN_HYPERLINK_CLICKED:
        dialog->url_ = reinterpret_cast<const wchar_t*>(lParam);
        dialog->OnHyperlinkClicked(dialog);
        break;
    case TDN_DESTROYED: dialog->handle_ = nullptr; break;
    }
    return S_OK;
}

bool TTaskDialog::Execute(HWND owner) {
    std::vector<TASKDIALOG_BUTTON> buttons, radioButtons;
    std::vector<std::wstring> storage;
    TASKDIALOGCONFIG config = BuildConfig(owner, buttons, radioButtons, storage);
    int pressed = 0, radio = 0;
    BOOL verified = FALSE;
    HRESULT result = taskDialogSeam->Show(config, &pressed, &radio, &verified);
    OleCheck(result);
    modalResult_ = pressed;
    radioButton_ = radio >= FirstRadioId ? radio - FirstRadioId : -1;
    Flags = verified ? Flags | (1u << tfVerificationFlagChecked) : Flags & ~(1u << tfVerificationFlagChecked);
    return true;
}

}  // namespace kf
