#include "dialogs/PageProgress.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "controls/GlowLabel.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panels.h"
#include "ui/Shapes.h"

namespace kf {

namespace {

struct TProgressRange {
    int64_t Position = 0;
    int64_t Maximum = 0;
    int64_t Minimum = 0;
};

void WriteCancelMirror(bool cancelled) {
    TVariableManager& store = GlobalVariables();
    store.Lock(true);
    store.Table().AddOrSetValue(L"VRYN_thCancelled", cancelled ? L"TRUE" : L"FALSE");
    store.Unlock(true);
}

// The thread-progress numbers in order; the first that is no integer ends
// the reading and the others keep what they were.
void ReadThreadRange(TProgressRange& range) {
    int64_t* targets[] = {&range.Position, &range.Maximum, &range.Minimum};
    const wchar_t* names[] = {L"VRYN_thProgress", L"VRYN_thMax", L"VRYN_thMin"};
    for (int i = 0; i < 3; ++i) {
        long long value = 0;
        if (!TryTextToInt(GetScriptVariable(names[i]), value)) return;
        *targets[i] = value;
    }
}

bool Outside32Bits(int64_t value) { return value > INT32_MAX || value < INT32_MIN; }

// The 32-bit ranges of the controls and the taskbar call: a position
// outside the range shows at its nearer end, and a range past 32 bits is
// scaled down as a whole.
void FitRange(TProgressRange& range) {
    range.Position = std::clamp(range.Position, std::min(range.Minimum, range.Maximum),
                                std::max(range.Minimum, range.Maximum));
    while (Outside32Bits(range.Maximum) || Outside32Bits(range.Minimum)) {
        range.Maximum /= 1024;
        range.Minimum /= 1024;
        range.Position /= 1024;
    }
}

// A failing taskbar call never ends the script: the page matters more.
void UpdateTaskbar(const TProgressRange& range) {
    ITaskbarButton& button = TaskbarButton();
    if (!button.Available()) return;
    const std::wstring mode = GetScriptVariable(L"PROGRESSMODE");
    if (mode == L"MARQUEE") {
        button.SetProgressState(TTaskbarProgress::Indeterminate);
    } else {
        button.SetProgressState(TTaskbarProgress::Normal);
        long long percent = 0, maximum = 0;
        if (SameText(GetScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_ENABLED"), L"TRUE")) {
            if (TryTextToInt(GetScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_PERCENT"), percent) &&
                TryTextToInt(GetScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_MAX"), maximum) && percent >= 0 && maximum > 0)
                button.SetProgressValue(static_cast<uint64_t>(percent), static_cast<uint64_t>(maximum));
        } else if (range.Position >= 0 && range.Maximum > 0) {
            button.SetProgressValue(static_cast<uint64_t>(range.Position), static_cast<uint64_t>(range.Maximum));
        }
    }
    if (mode == L"ERROR") button.SetProgressState(TTaskbarProgress::Error);
    if (mode == L"PAUSE") button.SetProgressState(TTaskbarProgress::Paused);
}

// The percentage of the variable a Tag-100 control's Hint names, held to 0
// to 100; false when it is no integer.
bool HintPercent(const TControl& control, int& percent) {
    long long value = 0;
    if (!TryTextToInt(ExpandScriptVariables(L"$" + control.Hint() + L"$"), value)) return false;
    percent = static_cast<int>(std::clamp(value, 0LL, 100LL));
    return true;
}

void UpdateBar(TProgressBar& bar, const TProgressRange& range) {
    const bool marquee = ExpandScriptVariables(L"$PROGRESSMODE$") == L"MARQUEE";
    HWND window = bar.Handle();
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (bar.Tag() == 1) {
        if (marquee != ((style & PBS_MARQUEE) != 0))
            SetWindowLongPtrW(window, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        if (marquee) {
            SendMessageW(window, PBM_SETMARQUEE, TRUE, 40);
            return;
        }
        const std::wstring mode = ExpandScriptVariables(L"$PROGRESSMODE$");
        SendMessageW(window, PBM_SETSTATE, mode == L"ERROR" ? PBST_ERROR : mode == L"PAUSE" ? PBST_PAUSED : PBST_NORMAL, 0);
        if (bar.Max() != range.Maximum) bar.SetMax(static_cast<int>(range.Maximum));
        if (bar.Min() != range.Minimum) bar.SetMin(static_cast<int>(range.Minimum));
        if (bar.Position() != range.Position) bar.SetPosition(static_cast<int>(range.Position));
    } else if (bar.Tag() == 100) {
        if (bar.Max() != 100) bar.SetMax(100);
        if (bar.Min() != 0) bar.SetMin(0);
        int percent = 0;
        if (!HintPercent(bar, percent)) percent = bar.Max();
        if (bar.Position() != percent) bar.SetPosition(percent);
    }
}

void UpdateGauge(TGauge& gauge, const TProgressRange& range) {
    if (gauge.Tag() == 1) {
        if (ExpandScriptVariables(L"$PROGRESSMODE$") == L"MARQUEE") {
            // No measurable progress: the gauge keeps moving.
            int next = gauge.Progress() + 1;
            gauge.SetProgress(next > gauge.MaxValue() ? gauge.MinValue() : next);
            return;
        }
        gauge.SetMaxValue(static_cast<int>(range.Maximum));
        gauge.SetMinValue(static_cast<int>(range.Minimum));
        gauge.SetProgress(static_cast<int>(range.Position));
    } else if (gauge.Tag() == 100) {
        gauge.SetMaxValue(100);
        gauge.SetMinValue(0);
        int percent = 0;
        gauge.SetProgress(HintPercent(gauge, percent) ? percent : gauge.MaxValue());
    }
}

void UpdateControls(TPoolTemplate& page, const std::wstring& text, const TProgressRange& range) {
    for (int i = 0; i < page.ComponentCount(); ++i) {
        TComponent* component = page.Components(i);
        if (component == page.Designer()) continue;
        if (auto* glow = dynamic_cast<TGlowLabel*>(component)) {
            if (glow->Tag() == 1) glow->SetText(text);
            else RefreshControlCaption(*glow, page.Hint());
        } else if (auto* text1 = dynamic_cast<TStaticText*>(component)) {
            if (text1->Tag() == 1) text1->SetText(text);
            else RefreshControlCaption(*text1, page.Hint());
        } else if (auto* bar = dynamic_cast<TProgressBar*>(component)) {
            UpdateBar(*bar, range);
        } else if (auto* gauge = dynamic_cast<TGauge*>(component)) {
            UpdateGauge(*gauge, range);
        } else if (auto* label = dynamic_cast<TLabel*>(component)) {
            // A page left by a later display lost its handlers when it was
            // detached; the page that shows progress takes clicks again.
            label->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Label1Click>(&page);
            RefreshControlCaption(*label, page.Hint());
        } else if (auto* button = dynamic_cast<TButton*>(component)) {
            button->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Button1Click>(&page);
            RefreshControlCaption(*button, page.Hint());
        } else if (dynamic_cast<TCustomPanel*>(component) || dynamic_cast<TTabSheet*>(component)) {
            RefreshControlCaption(*dynamic_cast<TControl*>(component), page.Hint());
        }
    }
}

}  // namespace

bool UpdateDialogProgress(std::wstring text, bool mirrorCancel, int64_t position, int64_t maximum,
                          int64_t minimum) {
    const bool cancelled = IsTrueText(GetScriptVariable(L"VRYN_IsCancelled"));
    if (mirrorCancel) WriteCancelMirror(cancelled);
    if (IsSilent()) return cancelled;
    TProgressRange range{position, maximum, minimum};
    if (text == kProgressFromVariables) {
        text = GetScriptVariable(L"VRYN_thProgressText");
        ReadThreadRange(range);
    }
    if (GetCurrentPageName().empty()) return cancelled;
    FitRange(range);
    TPoolTemplate* page = GetDialogPage(GetCurrentPageName(), true);
    if (!page) return cancelled;
    UpdateTaskbar(range);
    UpdateControls(*page, text, range);
    page->ApplyPageRules();
    return cancelled;
}

}  // namespace kf
