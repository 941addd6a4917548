#include "dialogs/PageDecoration.h"

#include <utility>

#include "controls/Composition.h"
#include "controls/WindowEffects.h"
#include "dialogs/PageCommandGuard.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageGlass.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/ServiceForm.h"
#include "dialogs/TaskbarAbout.h"
#include "dialogs/Transition.h"
#include "engine/core/BuildConstants.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Appearance.h"
#include "engine/platform/Platform.h"
#include "html/HtmlViewer.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/ListControls.h"
#include "ui/ListView.h"

namespace kf {

namespace {

constexpr DWORD kDarkModeBuild = 19041;
constexpr DWORD kWindows11Build = 22000;
constexpr DWORD kMicaEffectBuild = 22494;
constexpr DWORD kSystemBackdropBuild = 22523;
constexpr DWORD kSystemBackdropAttribute = 38;
constexpr DWORD kMicaEffectAttribute = 2;
constexpr DWORD kEarlyMicaAttribute = 1029;

const wchar_t kAboutItem[] = L"About Kestrelforge Wizard...";

// The application window's menu gets its About item once per process.
bool appMenuPending = true;

DWORD BackdropValue(std::wstring_view mica) {
    static const struct {
        const wchar_t* word;
        DWORD value;
    } kBackdrops[] = {{L"AUTO", 0}, {L"DISABLE", 1}, {L"MICA", 2}, {L"TRUE", 2}, {L"ACRYLIC", 3}, {L"UNTINTED", 4}};
    for (const auto& backdrop : kBackdrops)
        if (SameText(mica, backdrop.word)) return backdrop.value;
    return 1;
}

// Pages holding these controls are not composited: they paint themselves
// in ways composited painting garbles.
bool HasUncomposableControl(TPoolTemplate& page) {
    for (int i = 0; i < page.ComponentCount(); ++i) {
        TComponent* c = page.Components(i);
        if (dynamic_cast<TRichEdit*>(c) || dynamic_cast<TCheckListBox*>(c) || dynamic_cast<TFileListBox*>(c) ||
            dynamic_cast<TDirectoryListBox*>(c) || dynamic_cast<THtmlViewer*>(c))
            return true;
    }
    return false;
}

// The About item's picture, checked or not: the service form's glyph.
void SetAboutItemBitmaps(HMENU menu) {
    auto* glyph = dynamic_cast<TBitmap*>(ImageListPool().Image7On.Picture().Graphic());
    HBITMAP bitmap = glyph ? glyph->Handle() : nullptr;
    SetMenuItemBitmaps(menu, kAboutCommand, MF_BYCOMMAND, bitmap, bitmap);
}

void AppendAboutItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, kAboutItem);
    SetAboutItemBitmaps(menu);
}

// Tag-2 edits and Tag-100 edits whose Hint names a control of the page take
// folders.
void EnableFolderCompletion(TPoolTemplate& page) {
    for (int i = 0; i < page.ComponentCount(); ++i) {
        auto* edit = dynamic_cast<TEdit*>(page.Components(i));
        if (!edit || !edit->HandleAllocated()) continue;
        bool pathEdit = edit->Tag() == 100 && !edit->Hint().empty() && page.FindComponent(edit->Hint());
        if (edit->Tag() == 2 || pathEdit) EnableFolderAutoComplete(edit->Handle());
    }
}

// List views paint through a buffer where the system offers one (after
// Windows XP); the window is new at every showing.
void BufferListViews(TPoolTemplate& page) {
    TWindowsVersion version = GetWindowsVersion();
    if (version.major < 5 || (version.major == 5 && version.minor <= 1)) return;
    for (int i = 0; i < page.ComponentCount(); ++i) {
        auto* view = dynamic_cast<TListView*>(page.Components(i));
        if (view && view->HandleAllocated())
            SetListViewExStyle(view->Handle(), GetListViewExStyle(view->Handle()) | LVS_EX_DOUBLEBUFFER);
    }
}

}  // namespace

uint8_t CornerPreferenceFor(std::wstring_view rounding) {
    if (SameText(rounding, L"TRUE")) return 2;
    if (SameText(rounding, L"FALSE")) return 1;
    if (SameText(rounding, L"SMALL")) return 3;
    return 0;
}

std::vector<TWindowAttribute> DecorationAttributes(DWORD build, bool dark, std::wstring_view mica,
                                                   bool micaRequested) {
    std::vector<TWindowAttribute> attributes;
    if (dark) attributes.push_back({build >= kDarkModeBuild ? 20u : 19u, 1});
    if (build < kWindows11Build || !micaRequested) return attributes;
    if (build >= kSystemBackdropBuild) attributes.push_back({kSystemBackdropAttribute, BackdropValue(mica)});
    else attributes.push_back({build >= kMicaEffectBuild ? kMicaEffectAttribute : kEarlyMicaAttribute, 1});
    return attributes;
}

void AddPageWindowStyles(TPoolTemplate& page, TCreateParams& params) {
    params.ExStyle |= WS_EX_APPWINDOW;
    if (Composition().WindowsMajorVersion() >= 10 && IsPageGlassActive(page, false) && page.SheetOfGlass() &&
        page.BorderStyle() == TFormBorderStyle::bsNone)
        params.Style |= WS_SYSMENU;
    if (SameText(ExpandBuildConstants(L"#ENABLE_COMPOSER#"), L"False") || HasUncomposableControl(page)) return;
    // Layered only while a transition fades the page: an opaque page is
    // composited alone.
    params.ExStyle |= WS_EX_COMPOSITED;
}

void DecoratePageWindow(TPoolTemplate& page) {
    const HWND window = page.Handle();
    const DWORD build = Composition().WindowsBuild();
    if (IsPageGlassActive(page, false) && page.SheetOfGlass() && !(IsMicaRequested() && IsWindows11OrLater()))
        EnableWindowAccentBlur(window);
    bool dark = SameText(GetScriptVariable(L"DARK"), L"TRUE");
    // Older systems refuse attributes they do not know; the page then keeps
    // the system's look.
    for (TWindowAttribute attribute :
         DecorationAttributes(build, dark, GetScriptVariable(L"MICA"), IsMicaRequested()))
        Composition().SetWindowAttribute(window, attribute.Id, &attribute.Value, sizeof attribute.Value);
    if (ShownPage()) DisableFormTransitions(window);
    BufferListViews(page);
}

void PreparePageWindowAtShow(TPoolTemplate& page) {
    // WM_COMMAND stays out of the message filter: a process below an
    // elevated setup gets no command to a page through, not even the
    // shell's thumbnail About click (the system menu still has About).
    GuardPageCommands();
    AppendAboutItem(page.Handle());
    ScaleGlassMargins(page);
    HideGlassCaption(page);
    EnableFolderCompletion(page);
}

void RunAppMenuCommand(TPoolTemplate& page, UINT command) {
    switch (command) {
        case kAboutCommand: ShowAboutBox(); break;
        case SC_MINIMIZE: SendMessageW(page.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
        case SC_CLOSE: SendMessageW(page.Handle(), WM_CLOSE, 0, 0); break;
        case SC_RESTORE: SendMessageW(page.Handle(), WM_ACTIVATE, WA_ACTIVE, 0); break;
        default: break;
    }
}

// Made when a page first showed, the application's hidden window cost the
// first page about 3.5 ms for a menu that only a right click on a
// borderless glass page's caption shows.
HMENU AppSystemMenu() {
    HWND application = Application().Handle();
    if (std::exchange(appMenuPending, false)) AppendAboutItem(application);
    HMENU menu = GetSystemMenu(application, FALSE);
    // The glyph belongs to the service form, which may be a newer one than
    // the form whose glyph the item got.
    if (menu) SetAboutItemBitmaps(menu);
    return menu;
}

void ShowAppSystemMenu(TPoolTemplate& page, int x, int y) {
    HWND application = Application().Handle();
    HMENU menu = AppSystemMenu();
    if (!menu) return;
    EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
    UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, x, y, 0, application, nullptr));
    RunAppMenuCommand(page, command);
}

void AppMenuOnRightClick(TPoolTemplate& page, POINT screen) {
    if (!page.SheetOfGlass() || page.BorderStyle() != TFormBorderStyle::bsNone) return;
    POINT client = screen;
    ScreenToClient(page.Handle(), &client);
    if (client.y <= GetSystemMetrics(SM_CYCAPTION)) ShowAppSystemMenu(page, screen.x, screen.y);
}

bool PageSkipsErase() { return SameText(ExpandBuildConstants(L"#NO_ERASE#"), L"TRUE"); }

}  // namespace kf
