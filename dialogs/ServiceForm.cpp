#include "dialogs/ServiceForm.h"

#include <algorithm>
#include <utility>

#include <shellapi.h>

#include "dialogs/TaskbarAbout.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "services/ShortcutProperties.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"

namespace kf {

namespace {

std::unique_ptr<TImageListPool> pool;

std::vector<std::wstring> ListedShortcuts() {
    std::lock_guard guard(NoPinShortcutLock);
    return NoPinShortcutList;
}

void Unlist(const std::vector<std::wstring>& done) {
    std::lock_guard guard(NoPinShortcutLock);
    for (const std::wstring& shortcut : done) {
        auto found = std::find(NoPinShortcutList.begin(), NoPinShortcutList.end(), shortcut);
        if (found != NoPinShortcutList.end()) NoPinShortcutList.erase(found);
    }
}

}  // namespace

namespace {

void AddSystemIcon(TImageList& images, int size, LPCWSTR icon) {
    images.SetWidth(size);
    images.SetHeight(size);
    images.AddIcon(static_cast<HICON>(LoadImageW(nullptr, icon, IMAGE_ICON, size, size, LR_SHARED)));
}

// The system's information icon on the menu's colour.
void DrawAboutGlyph(TImage& image) {
    constexpr int kSide = 16;
    auto bitmap = std::make_unique<TBitmap>(kSide, kSide);
    HDC dc = bitmap->Canvas().Handle();
    const RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    if (auto icon = static_cast<HICON>(LoadImageW(nullptr, IDI_INFORMATION, IMAGE_ICON, kSide, kSide, LR_SHARED)))
        DrawIconEx(dc, 0, 0, icon, kSide, kSide, 0, nullptr, DI_NORMAL);
    image.SetBounds(0, 0, kSide, kSide);
    image.SetTransparent(true);
    image.Picture().SetGraphic(std::move(bitmap));
}

}  // namespace

TImageListPool::TImageListPool() {
    DrawAboutGlyph(Image7On);
    TaskDialog.CommonButtons = 1u << tcbOk;
    TaskDialog.Flags = (1u << tfEnableHyperlinks) | (1u << tfAllowDialogCancellation);
    TaskDialog.OnHyperlinkClicked = TNotifyEvent::Bind<&TImageListPool::TaskDialogHyperlinkClicked>(this);
    TaskScheduler.Duplicate = tdActivateFirst;
}

TImageListPool::~TImageListPool() { SetTaskbarOverlayImage(nullptr); }

TTrayIcon& TImageListPool::Tray() {
    if (!tray_) {
        MakeOverlayIcon();
        tray_ = std::make_unique<TTrayIcon>(nullptr);
        tray_->OnClick = TNotifyEvent::Bind<&TImageListPool::TrayClick>(this);
        tray_->OnDblClick = TNotifyEvent::Bind<&TImageListPool::TrayClick>(this);
    }
    return *tray_;
}

void TImageListPool::MakeOverlayIcon() {
    if (ImageList7.Count() > 0) return;
    AddSystemIcon(ImageList7, 32, IDI_INFORMATION);
    overlayIcon_.Reset(ImageList_GetIcon(ImageList7.Handle(), 0, ILD_NORMAL));
    SetTaskbarOverlayImage(overlayIcon_.Get());
}

TSxTrayIcon& TImageListPool::TrayEx() {
    if (!trayEx_) trayEx_ = std::make_unique<TSxTrayIcon>(nullptr);
    return *trayEx_;
}

void TImageListPool::RestoreMainWindow() {
    bool fromTray = std::exchange(TrayRestore, false);
    if (fromTray) ShowPendingForm();
    BringPageBack(ModelessPageWindow(), fromTray);
}

void TImageListPool::BringPageBack(HWND page, bool restore) {
    if (!page) return;
    ShowWindow(page, SW_SHOW);
    BringWindowToTop(page);
    if (restore) SendMessageW(page, WM_SYSCOMMAND, SC_RESTORE, 0);
    SetForegroundWindow(page);
}

void TImageListPool::ShowPendingForm() {
    TForm* form = std::exchange(PendingForm, nullptr);
    if (!form) return;
    form->Show();
    SetFocus(form->Handle());
    Application().ProcessMessages();
    SetModelessPageWindow(form->Handle());
    TimerWin7.SetEnabled(true);
}

void TImageListPool::OpenWithShell(HWND owner, const std::wstring& url) {
    ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TImageListPool::TaskDialogHyperlinkClicked(TObject* sender) {
    if (auto* dialog = dynamic_cast<TTaskDialog*>(sender)) OpenLink(dialog->Handle(), dialog->URL());
}

bool TImageListPool::IsWindows8OrLater() {
    TWindowsVersion version = GetWindowsVersion();
    return version.major > 6 || (version.major == 6 && version.minor >= 2);
}

// A shortcut that cannot take the mark is still unlisted: it stays usable,
// and trying it again every 100 ms would not change the outcome.
void TImageListPool::MarkNoPinOnInstall(const std::wstring& shortcut) { kf::SetNoPinOnInstall(shortcut); }

// The list is copied under the lock and the shell work done outside it, so
// that "Create Shortcut" never waits for a slow shell call.
void TImageListPool::BrannockTimer() {
    Brannock.SetEnabled(false);
    if (!PinOptionsExist()) return;
    std::vector<std::wstring> marked;
    for (const std::wstring& shortcut : ListedShortcuts()) {
        if (!IsExistingFile(shortcut)) continue;
        SetNoPinOnInstall(shortcut);
        marked.push_back(shortcut);
    }
    Unlist(marked);
    // Nothing left to wait for: the next listed shortcut enables it again.
    if (!ListedShortcuts().empty()) Brannock.SetEnabled(true);
}

void TImageListPool::TimerWin7Timer() {
    TimerWin7.SetEnabled(false);
    if (ImageListWin7.Count() == 0) AddSystemIcon(ImageListWin7, 24, IDI_INFORMATION);
    if (!AddAboutThumbButton(ImageListWin7.Handle())) TimerWin7.SetEnabled(true);
}

void TImageListPool::Win7TimerTimer() {
    Win7Timer.SetEnabled(false);
    SetProgressMode(false, false, false);
}

bool TImageListPool::ApplicationEventsMessage(const MSG& message) {
    if (!IsAboutButtonClick(message)) return false;
    ShowAboutBox();
    return true;
}

void AddNoPinShortcut(const std::wstring& shortcut) {
    {
        std::lock_guard guard(NoPinShortcutLock);
        NoPinShortcutList.push_back(shortcut);
    }
    ImageListPool().Brannock.SetEnabled(true);
}

TImageListPool& ImageListPool() {
    if (!pool) pool = std::make_unique<TImageListPool>();
    return *pool;
}

void FreeImageListPool() { pool.reset(); }

}  // namespace kf
