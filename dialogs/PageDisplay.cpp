#include "dialogs/PageDisplay.h"

#include <algorithm>

#include "dialogs/PageBuffering.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PageTransition.h"
#include "dialogs/ServiceForm.h"
#include "dialogs/Transition.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/Taskbar.h"
#include "ui/Application.h"

namespace kf {

namespace {

struct TDisplayState {
    POINT SavedPosition{};
    SIZE SavedSize{};
    bool Recentre = true;
    HWND ShownWindow = nullptr;
};

TDisplayState& Display() {
    static TDisplayState state;
    return state;
}

void ResetCancelled() { OverrideScriptVariable(L"VRYN_IsCancelled", L"FALSE", L"ShowDesign"); }

void HideWindow(HWND window) {
    if (window && IsWindow(window)) ShowWindow(window, SW_HIDE);
}

// The first page and a page of another size than the last centred one are
// centred; any other opens where the user left the previous page.
void PlacePage(TPoolTemplate& page) {
    TDisplayState& state = Display();
    if (page.Width() != state.SavedSize.cx || page.Height() != state.SavedSize.cy) state.Recentre = true;
    if (state.Recentre) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        page.SetPosition(TPosition::poDesigned);
        page.SetBounds(work.left + (work.right - work.left - page.Width()) / 2,
                       work.top + (work.bottom - work.top - page.Height()) / 2, page.Width(), page.Height());
        state.SavedSize = {page.Width(), page.Height()};
    } else {
        page.SetPosition(TPosition::poDesigned);
        page.SetBounds(state.SavedPosition.x, state.SavedPosition.y, page.Width(), page.Height());
    }
    state.Recentre = false;
}

// "FX" asks for a transition: exactly "SLIDE" or "FADE".
bool WantsTransition() {
    std::wstring fx = GetScriptVariable(L"FX");
    return fx == L"SLIDE" || fx == L"FADE";
}

// The next page over the previous one: made transparent and shown, the
// pictures of the two animated on the previous page's window, then the
// next page opaque where the previous one stood.
void RunTransition(TPoolTemplate& previous, TPoolTemplate& page) {
    TTransitionEffect effect = GetScriptVariable(L"FX") == L"FADE"   ? TTransitionEffect::CrossFade
                               : GetScriptVariable(L"WIZARD") == L"BACK" ? TTransitionEffect::SlideRight
                                                                        : TTransitionEffect::SlideLeft;
    DisableFormTransitions(previous.Handle());
    DisableFormTransitions(page.Handle());
    POINT position{previous.Left(), previous.Top()};
    SetFormOpacity(page, true, 0);
    HideGlassCaption(page);
    if (GetScriptVariable(L"FXGROUND") == L"BACKGROUND") page.Show();
    else ShowFormNoActivate(page);
    // Painted before its picture is taken; input waits for the page's own
    // loop, so that nothing acts on a page half shown.
    RedrawWindow(page.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    long long duration = 0;
    if (!TryTextToInt(GetScriptVariable(L"FXTIME"), duration)) duration = 1000;
    ExecuteTransition(previous, page, static_cast<int>(std::clamp(duration, -1LL, 60000LL)), effect,
                      TTransitionEasing::Spline, previous.ClientRect());
    page.SetBounds(position.x, position.y, page.Width(), page.Height());
    SetFormOpacity(page, false, 255);
    EnableFormTransitions(page.Handle());
}

void ShowPage(TPoolTemplate& page) {
    SetModelessPageWindow(page.Handle());
    if (page.WatchedMemo) page.WatchEndOfText(*page.WatchedMemo);
    if (page.WatchedRichEdit) page.WatchEndOfText(*page.WatchedRichEdit);
    // While the setup sits in the notification area the page waits there
    // until the tray icon brings it back.
    if (ImageListPool().TrayRestore) {
        ImageListPool().PendingForm = &page;
        return;
    }
    TPoolTemplate* previous = ShownPage();
    if (previous && previous != &page && previous->HandleAllocated() && previous->Visible() && WantsTransition())
        RunTransition(*previous, page);
    page.Show();
    SetForegroundWindow(page.Handle());
    ImageListPool().TimerWin7.SetEnabled(true);
}

// The page shown before leaves the screen.
void TakeDownPrevious(TPoolTemplate& page) {
    TPoolTemplate* previous = ShownPage();
    if (previous && previous != &page) {
        // After a transition the previous page leaves without being seen again.
        bool transparent = WantsTransition() && previous->HandleAllocated();
        if (transparent) SetFormOpacity(*previous, true, 0);
        previous->CanClosePage = true;
        previous->Hide();
        if (transparent) SetFormOpacity(*previous, false, 255);
    }
    HideWindow(previous && previous != &page ? Display().ShownWindow : nullptr);
    if (DetachedPageWindow() != page.Handle()) HideWindow(DetachedPageWindow());
}

void Remember(TPoolTemplate& page) {
    Display().SavedPosition = {page.Left(), page.Top()};
}

}  // namespace

void RecentreNextPage() { Display().Recentre = true; }

void MinimisePageToTray() {
    if (!ImageListPool().TrayShown()) return;
    HideWindow(ModelessPageWindow());
    ImageListPool().TrayRestore = true;
}

intptr_t ShowDialogPage(const std::wstring& name, std::wstring& actionName, bool wait) {
    ResetCancelled();
    TCurrentFolderFrame folder(DialogFolder());
    SetCurrentPageName(name);
    if (IsSilent()) return kPageResultNext;
    TPoolTemplate& page = RequirePageForm(name);
    const bool wasVisible = page.Visible();
    PlacePage(page);
    ResetCancelled();
    page.RecreateWnd();
    if (wait) page.PageResult = kPageWaiting;
    page.CanClosePage = false;
    const intptr_t handle = reinterpret_cast<intptr_t>(page.Handle());
    ShowPage(page);
    // A page shown again without a new OnShow takes the buffering it needs
    // now; one that needs none paints directly once the previous is gone.
    const bool wantsBuffer = PageWantsDoubleBuffer(page);
    if (wasVisible && wantsBuffer) page.SetDoubleBuffered(true);
    TakeDownPrevious(page);
    SetShownPage(&page);
    Display().ShownWindow = page.Handle();
    if (!wantsBuffer) page.SetDoubleBuffered(false);
    if (!wait) {
        Remember(page);
        return handle;
    }
    while (page.PageResult == kPageWaiting) Application().HandleMessage();
    actionName = page.PageResult == kPageResultNamed ? page.ResultControlName : L"";
    SetCurrentPageName(L"");
    Remember(page);
    return page.PageResult;
}

void HideDialogPage(const std::wstring& name) {
    for (const std::wstring& pageName : {GetCurrentPageName(), name}) {
        TPoolTemplate* page = pageName.empty() ? nullptr : GetDialogPage(pageName, true);
        if (!page) continue;
        if (page->HandleAllocated()) EnableFormTransitions(page->Handle());
        page->CanClosePage = true;
        page->Hide();
        SetModelessPageWindow(nullptr);
        HideWindow(Display().ShownWindow);
        HideWindow(DetachedPageWindow());
        Application().ProcessMessages();
        if (page == ShownPage()) {
            SetShownPage(nullptr);
            Display().ShownWindow = nullptr;
        }
        SetCurrentPageName(L"");
        Remember(*page);
    }
}

}  // namespace kf
