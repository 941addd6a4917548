// "Display Dialog" and "Hide Dialog": which page to show, whether to wait,
// and what to record; the pages themselves belong to the page runtime.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/InterpreterServices.h"

namespace kf {

namespace {

std::wstring ActionText(intptr_t result, const std::wstring& controlName) {
    switch (result) {
    case 0: return L"NOTMODAL";
    case kPageCancel: return L"CANCEL";
    case kPageNext: return L"NEXT";
    case kPageBack: return L"BACK";
    case kPageNamedControl: return UpperCase(controlName);
    default: return IntToText(static_cast<long long>(result));
    }
}

void SetModelessWindow(TScriptRun& run, HWND window, std::wstring_view context) {
    run.ModelessPageWindow = window;
    OverrideScriptVariable(L"WINDOWHANDLE", IntToText(static_cast<long long>(reinterpret_cast<uintptr_t>(window))),
                           context);
}

// Parameter 4 names a variable whose truth (inverted by parameter 6) the
// page needs to be shown.
bool PageWanted(const TScriptRun& run) {
    std::wstring condition = Param(run, 4);
    if (condition.empty()) return true;
    return IsTrueText(GetScriptVariable(VariableName(condition))) != ParamFlag(run, 6);
}

int WizardDirectionOf(intptr_t result, int current) {
    switch (result) {
    case kPageNext: return 1;
    case kPageBack: return -1;
    case kPageCancel: return 0;
    default: return current;
    }
}

intptr_t ShowPage(TScriptRun& run, const std::wstring& key, std::wstring& controlName) {
    IPageRuntime& pages = *InterpreterServices().Pages;
    const bool wait = run.WizardMode || ParamFlag(run, 3);
    intptr_t result = pages.ShowDialogPage(key, controlName, wait);
    if (wait) {
        run.RememberedPageKey = key;
        if (!run.WizardMode) SetModelessWindow(run, nullptr, L"Display Dialog");
        return result;
    }
    // A silent run shows no window: there is no handle to keep.
    HWND window = IsSilent() ? nullptr : reinterpret_cast<HWND>(result);
    SetModelessWindow(run, window, L"Display Dialog");
    return 0;
}

void DisplayDialog(TScriptRun& run) {
    if (!PageWanted(run)) return;
    const std::wstring key = IntToText(run.ProgramCounter - 1);
    IPageRuntime& pages = *InterpreterServices().Pages;
    run.ShownPageKey = key;
    if (!run.RememberedPageKey.empty()) {
        pages.DetachDialogPage(run.RememberedPageKey);
        run.RememberedPageKey.clear();
    }
    pages.PrepareDialogPage(key);
    std::wstring controlName;
    intptr_t result = ShowPage(run, key, controlName);
    SetCommandResult(run, Param(run, 2), ActionText(result, controlName));
    if (run.WizardMode) run.WizardDirection = WizardDirectionOf(result, run.WizardDirection);
}

void HideDialog(TScriptRun& run) {
    InterpreterServices().Pages->HideDialogPage(L"temp");
    if (!run.ShownPageKey.empty()) {
        run.RememberedPageKey = run.ShownPageKey;
        run.ShownPageKey.clear();
    }
    SetModelessWindow(run, nullptr, L"Hide Dialog");
}

constexpr TCommandEntry kDialogCommands[] = {
    {L"Display Dialog", DisplayDialog},
    {L"Hide Dialog", HideDialog},
};

}  // namespace

std::span<const TCommandEntry> DialogCommands() { return kDialogCommands; }

}  // namespace kf
