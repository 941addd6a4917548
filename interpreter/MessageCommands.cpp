// "MessageBox" and "Task Dialog": questions outside the wizard pages, owned
// by the page shown without waiting. From Windows Vista on both are the
// service form's task dialog. A silent run shows neither and writes no
// variable: the script's own value (or its absence) is what it goes on with.
#include "dialogs/ServiceForm.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/InterpreterServices.h"

#include <array>

namespace kf {

namespace {

// The answers by button id (IDOK .. IDCLOSE); Close means "ignore" to a
// message box but "close" to a task dialog.
std::wstring ButtonText(int id, bool closeIsIgnore) {
    switch (id) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"CANCEL";
    case IDABORT: return L"ABORT";
    case IDRETRY: return L"RETRY";
    case IDIGNORE: return L"IGNORE";
    case IDYES: return L"YES";
    case IDNO: return L"NO";
    case IDCLOSE: return closeIsIgnore ? L"IGNORE" : L"CLOSE";
    default: return {};
    }
}

TTaskDialogIcon DialogIcon(long long code) {
    switch (code) {
    case 1: return TTaskDialogIcon::tdiInformation;
    case 2: return TTaskDialogIcon::tdiWarning;
    case 3: return TTaskDialogIcon::tdiError;
    case 4: return TTaskDialogIcon::tdiShield;
    default: return TTaskDialogIcon::tdiNone;
    }
}

// ---- MessageBox ----

struct TBoxButtons {
    UINT Style;                          // the MessageBoxW buttons
    TTaskDialogCommonButtons Common;     // the task dialog's
};

constexpr TTaskDialogCommonButtons Bit(TTaskDialogCommonButton b) { return 1u << b; }

// By parameter 4, "0" to "5"; other codes add no buttons.
TBoxButtons BoxButtons(long long code) {
    static constexpr std::array<TBoxButtons, 6> kButtons = {{
        {MB_ABORTRETRYIGNORE, Bit(tcbCancel) | Bit(tcbRetry) | Bit(tcbClose)},
        {MB_OK, Bit(tcbOk)},
        {MB_OKCANCEL, Bit(tcbOk) | Bit(tcbCancel)},
        {MB_RETRYCANCEL, Bit(tcbCancel) | Bit(tcbRetry)},
        {MB_YESNO, Bit(tcbYes) | Bit(tcbNo)},
        {MB_YESNOCANCEL, Bit(tcbYes) | Bit(tcbNo) | Bit(tcbCancel)},
    }};
    if (code < 0 || code >= static_cast<long long>(kButtons.size())) return {MB_OK, 0};
    return kButtons[static_cast<size_t>(code)];
}

// A message box's icon codes as task dialog icons; the question has none there.
TTaskDialogIcon BoxDialogIcon(long long code) {
    switch (code) {
    case 0: return TTaskDialogIcon::tdiInformation;
    case 2: return TTaskDialogIcon::tdiWarning;
    case 3: return TTaskDialogIcon::tdiError;
    default: return TTaskDialogIcon::tdiNone;
    }
}

UINT BoxIcon(long long code) {
    static constexpr std::array<UINT, 4> kIcons = {MB_ICONINFORMATION, MB_ICONQUESTION, MB_ICONWARNING,
                                                   MB_ICONERROR};
    return code >= 0 && code < 4 ? kIcons[static_cast<size_t>(code)] : 0;
}

// The task dialog emptied of what an earlier command left in it.
TTaskDialog& FreshTaskDialog() {
    TTaskDialog& dialog = ImageListPool().TaskDialog;
    dialog.Caption = GetWizardTitle();
    dialog.Buttons.clear();
    dialog.RadioButtons.clear();
    dialog.ExpandButtonCaption.clear();
    dialog.ExpandedText.clear();
    dialog.VerificationText.clear();
    dialog.FooterText.clear();
    dialog.FooterIcon = TTaskDialogIcon::tdiNone;
    dialog.CommonButtons = 0;
    dialog.Flags = 1u << tfEnableHyperlinks;
    return dialog;
}

int BoxByTaskDialog(const TScriptRun& run, const std::wstring& caption, const std::wstring& text, long long icon,
                    long long buttons) {
    TTaskDialog& dialog = FreshTaskDialog();
    dialog.Title = caption;
    dialog.Text = text;
    dialog.MainIcon = BoxDialogIcon(icon);
    dialog.CommonButtons = BoxButtons(buttons).Common;
    dialog.Execute(run.ModelessPageWindow);
    int result = dialog.ModalResult();
    // Abort/Retry/Ignore is offered as Cancel, Retry and Close.
    if (buttons == 0 && result == IDCANCEL) return IDABORT;
    return result;
}

// A box whose owner has gone is shown again without one.
int BoxByMessageBox(const TScriptRun& run, const std::wstring& caption, const std::wstring& text, UINT style) {
    IInterpreterHost& host = *InterpreterServices().Host;
    int result = host.ShowMessageBox(run.ModelessPageWindow, text, caption, style);
    return result ? result : host.ShowMessageBox(nullptr, text, caption, style);
}

void MessageBoxCommand(TScriptRun& run) {
    std::wstring caption = ParamLocalized(run, 1, 1);
    std::wstring text = ParamLocalized(run, 2, 2);
    long long icon = ParamNumber(run, 3);
    long long buttons = ParamNumber(run, 4);
    if (IsSilent()) return;
    const UINT style = BoxIcon(icon) | BoxButtons(buttons).Style;
    int pressed;
    {
        TPromptProgressMode progress(style == (MB_ICONERROR | MB_OK));
        pressed = IsPreVistaWindows() ? BoxByMessageBox(run, caption, text, style)
                                      : BoxByTaskDialog(run, caption, text, icon, buttons);
    }
    std::wstring answer = ButtonText(pressed, true);
    // No button answered (both boxes failed): nothing is claimed.
    if (!answer.empty()) SetCommandResult(run, VariableName(Param(run, 5)), answer);
}

// ---- Task Dialog ----

// Command links get ids of their own, clear of the standard buttons'.
constexpr int kFirstLinkId = 1000;

struct TTaskAnswers {
    std::wstring Button, Link, Radio, Verification;
};

// The variable Parameter names holds the decimal text of Number.
bool VariableSelects(const TScriptRun& run, int parameter, size_t number) {
    std::wstring name = VariableName(Param(run, parameter));
    return !name.empty() && ScriptVariableExists(name) && SameText(GetScriptVariable(name), IntToText(number));
}

// Pairs of (caption with an optional note after its first CR LF, shield flag);
// a trailing single item is a link without a shield.
void AddCommandLinks(const TScriptRun& run, TTaskDialog& dialog, const std::wstring& links) {
    std::vector<std::wstring> items = FromCommaText(links);
    for (size_t i = 0, k = 1; i < items.size(); i += 2, ++k) {
        TTaskDialogButton button;
        size_t lineBreak = items[i].find(L"\r\n");
        button.Caption = items[i].substr(0, lineBreak);
        if (lineBreak != std::wstring::npos) button.CommandLinkHint = items[i].substr(lineBreak + 2);
        button.ElevationRequired = i + 1 < items.size() && SameText(items[i + 1], L"TRUE");
        button.ModalResult = kFirstLinkId + static_cast<int>(k) - 1;
        button.Default = VariableSelects(run, 6, k);
        dialog.Buttons.push_back(button);
        dialog.Flags |= 1u << tfUseCommandLinks;
    }
}

// The second item of each pair is not used.
void AddRadioButtons(const TScriptRun& run, TTaskDialog& dialog, const std::wstring& radios) {
    std::vector<std::wstring> items = FromCommaText(radios);
    for (size_t i = 0, k = 1; i < items.size(); i += 2, ++k)
        dialog.RadioButtons.push_back({items[i], VariableSelects(run, 8, k)});
}

// Pairs of (name, flag): a name adds every button whose word it contains.
TTaskDialogCommonButtons StandardButtons(const std::wstring& list) {
    std::vector<std::wstring> items = FromCommaText(list);
    TTaskDialogCommonButtons buttons = 0;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!SameText(items[i + 1], L"TRUE")) continue;
        const std::wstring& name = items[i];
        auto contains = [&](const wchar_t* word) { return name.find(word) != std::wstring::npos; };
        if (contains(L"Cancel")) buttons |= Bit(tcbCancel);
        if (contains(L"Retry")) buttons |= Bit(tcbRetry);
        if (contains(L"Close")) buttons |= Bit(tcbClose);
        if (SameText(name, L"Ok")) buttons |= Bit(tcbOk);
        if (contains(L"Yes")) buttons |= Bit(tcbYes);
        if (contains(L"No")) buttons |= Bit(tcbNo);
    }
    return buttons;
}

// Code "5" is the program's own icon.
void SetIcons(TTaskDialog& dialog, long long mainIcon, long long footerIcon) {
    HICON own = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    dialog.MainIcon = DialogIcon(mainIcon);
    dialog.FooterIcon = DialogIcon(footerIcon);
    if (mainIcon == 5) {
        dialog.Flags |= 1u << tfUseHiconMain;
        dialog.CustomMainIcon = own;
    }
    if (footerIcon == 5) {
        dialog.Flags |= 1u << tfUseHiconFooter;
        dialog.CustomFooterIcon = own;
    }
}

TTaskDialog& BuildTaskDialog(const TScriptRun& run) {
    TTaskDialog& dialog = FreshTaskDialog();
    dialog.Title = ParamLocalized(run, 1, 1);
    dialog.Text = ParamLocalized(run, 2, 2);
    AddCommandLinks(run, dialog, ParamLocalized(run, 5, 3));
    AddRadioButtons(run, dialog, ParamLocalized(run, 7, 4));
    dialog.ExpandButtonCaption = ParamLocalized(run, 9, 5);
    dialog.ExpandedText = ParamLocalized(run, 10, 6);
    if (!dialog.ExpandButtonCaption.empty() || !dialog.ExpandedText.empty())
        dialog.Flags |= 1u << tfExpandFooterArea;
    dialog.VerificationText = ParamLocalized(run, 11, 7);
    std::wstring verified = VariableName(Param(run, 12));
    if (!dialog.VerificationText.empty() && !verified.empty() && ScriptVariableExists(verified) &&
        SameText(GetScriptVariable(verified), L"TRUE"))
        dialog.Flags |= 1u << tfVerificationFlagChecked;
    dialog.FooterText = ParamLocalized(run, 13, 8);
    SetIcons(dialog, ParamNumber(run, 3), ParamNumber(run, 14));
    dialog.CommonButtons = StandardButtons(Param(run, 4));
    return dialog;
}

// What the pressed button, the radio buttons and the check box say.
TTaskAnswers ReadAnswers(const TTaskDialog& dialog, int pressed, int radio) {
    TTaskAnswers answers;
    if (pressed >= kFirstLinkId) answers.Link = IntToText(pressed - kFirstLinkId + 1);
    else answers.Button = ButtonText(pressed, false);
    if (radio >= 0) answers.Radio = IntToText(radio + 1);
    if (!dialog.VerificationText.empty())
        answers.Verification = BoolToText((dialog.Flags & (1u << tfVerificationFlagChecked)) != 0);
    return answers;
}

void WriteAnswers(TScriptRun& run, const TTaskAnswers& answers) {
    SetCommandResult(run, VariableName(Param(run, 15)), answers.Button);
    SetCommandResult(run, VariableName(Param(run, 12)), answers.Verification);
    SetCommandResult(run, VariableName(Param(run, 8)), answers.Radio);
    SetCommandResult(run, VariableName(Param(run, 6)), answers.Link);
}

void TaskDialogCommand(TScriptRun& run) {
    if (IsPreVistaWindows()) return;
    // The texts and icon codes are read (a code that is no number raises)
    // before a silent run stops.
    TTaskDialog& dialog = BuildTaskDialog(run);
    if (IsSilent()) return;
    {
        TPromptProgressMode progress(ParamNumber(run, 3) == 3);
        dialog.Execute(run.ModelessPageWindow);
    }
    WriteAnswers(run, ReadAnswers(dialog, dialog.ModalResult(), dialog.RadioButton()));
}

constexpr TCommandEntry kMessageCommands[] = {
    {L"MessageBox", MessageBoxCommand},
    {L"Task Dialog", TaskDialogCommand},
};

}  // namespace

std::span<const TCommandEntry> MessageCommands() { return kMessageCommands; }

}  // namespace kf
