// The notification area and sounds: "MessageBalloon", "System Tray" and
// "Play Sound". A silent run plays and shows nothing, but "System Tray"
// still hides and restores the page shown without waiting.
#include "dialogs/ServiceForm.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Sound.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

#include <mmsystem.h>

#include <algorithm>

namespace kf {

namespace {

TBalloonFlags BalloonIcon(long long code) {
    switch (code) {
    case 0: return TBalloonFlags::bfInfo;
    case 1: return TBalloonFlags::bfWarning;
    case 2: return TBalloonFlags::bfError;
    default: return TBalloonFlags::bfNone;
    }
}

TSxTrayIconInfoFlags OwnBalloonIcon(TBalloonFlags icon) {
    switch (icon) {
    case TBalloonFlags::bfInfo: return TSxTrayIconInfoFlags::niifInfo;
    case TBalloonFlags::bfWarning: return TSxTrayIconInfoFlags::niifWarning;
    case TBalloonFlags::bfError: return TSxTrayIconInfoFlags::niifError;
    default: return TSxTrayIconInfoFlags::niifNone;
    }
}

// The shell's balloon holds 255 characters; a longer text, or a system
// without shell balloons, gets a balloon of the engine's own drawing, so
// that no part of the text is lost.
bool ShellShowsBalloon(const std::wstring& text) {
    return IsBalloonTipOs() && text.size() <= 255 && !ImageListPool().TrayEx().UseOwnInfo;
}

void ShowOwnBalloon(const std::wstring& title, const std::wstring& text, TBalloonFlags icon, unsigned seconds) {
    TSxTrayIcon& trayEx = ImageListPool().TrayEx();
    trayEx.InfoText = text;
    trayEx.SetInfoTitle(title);
    trayEx.InfoTimeout = seconds * 1000;
    trayEx.InfoFlags = OwnBalloonIcon(icon);
    trayEx.ShowBalloon();
}

// A time that is no number shows for 10 seconds; any time for 10 to 30.
unsigned BalloonSeconds(const std::wstring& text) {
    long long seconds = 10;
    if (!TryTextToInt(text, seconds)) seconds = 10;
    return static_cast<unsigned>(std::clamp(seconds, 10LL, 30LL));
}

// The icon shown with the setup's title as its tip; false when the shell
// refused it.
bool MakeTrayIconVisible() {
    TTrayIcon& tray = ImageListPool().Tray();
    try {
        tray.SetVisible(true);
    } catch (const EOutOfResources&) {
        return false;
    }
    tray.SetHint(GetScriptVariable(L"TITLE"));
    return true;
}

// The icon, and its image over the taskbar button.
bool ShowTrayIcon() {
    if (!MakeTrayIconVisible()) return false;
    SetTaskbarOverlayIcon(true, false);
    return true;
}

void MessageBalloon(TScriptRun& run) {
    std::wstring title = ParamLocalized(run, 1, 1);
    std::wstring text = ParamLocalized(run, 2, 2);
    TBalloonFlags icon = BalloonIcon(ParamNumber(run, 3));
    unsigned seconds = BalloonSeconds(Param(run, 4));
    if (IsSilent()) return;
    TImageListPool& pool = ImageListPool();
    TTrayIcon& tray = pool.Tray();
    tray.SetBalloonHint(text);
    tray.SetBalloonTitle(title);
    tray.BalloonFlags = icon;
    tray.SetBalloonTimeout(seconds * 1000);
    if (!MakeTrayIconVisible()) return;
    SetProgressMode(true, false, false);
    pool.Win7Timer.SetInterval(seconds * 1000);
    pool.Win7Timer.SetEnabled(true);
    if (ShellShowsBalloon(text)) tray.ShowBalloonHint();
    else ShowOwnBalloon(title, text, icon, seconds);
}

// A page that waited in the notification area shows first.
void RestorePage(HWND page) {
    TImageListPool& pool = ImageListPool();
    pool.TrayRestore = false;
    pool.ShowPendingForm();
    TImageListPool::BringPageBack(page, true);
}

// Each parameter counts only when it is exactly "TRUE".
void SystemTray(TScriptRun& run) {
    auto asked = [&](int n) { return Param(run, n) == L"TRUE"; };
    const bool silent = IsSilent();
    HWND page = run.ModelessPageWindow;
    if (asked(1) && (silent || ShowTrayIcon())) {
        if (page) ShowWindow(page, SW_HIDE);
        ImageListPool().TrayRestore = true;
    }
    if (asked(2) && !silent) ShowTrayIcon();
    if (asked(3)) RestorePage(page);
    if (asked(4)) {
        try {
            if (ImageListPool().TrayShown()) ImageListPool().Tray().SetVisible(false);
        } catch (const EOutOfResources&) {
            // The shell keeps an icon it refused to remove; the page comes back all the same.
        }
        SetTaskbarOverlayIcon(false, false);
        RestorePage(page);
    }
}

bool IsSystemSoundName(std::wstring_view sound) {
    static constexpr std::wstring_view kNames[] = {
        L"SystemAsterisk", L"SystemDefault", L"SystemExclamation", L"SystemExit",
        L"SystemHand",     L"SystemQuestion", L"SystemStart",      L"SystemWelcome"};
    return std::find(std::begin(kNames), std::end(kNames), sound) != std::end(kNames);
}

// The command does not wait for the sound; a looping one plays until a
// later "Play Sound" stops or replaces it.
void PlaySoundCommand(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    if (IsSilent()) return;
    if (ParamFlag(run, 4)) {
        PlaySystemSound(nullptr, 0);
        return;
    }
    std::wstring sound = ExpandScriptPath(ParamLocalized(run, 1, 1));
    DWORD flags = SND_ASYNC | (IsSystemSoundName(sound) ? SND_ALIAS : SND_FILENAME);
    if (ParamFlag(run, 3)) flags |= SND_LOOP;
    PlaySystemSound(sound.c_str(), flags);
}

constexpr TCommandEntry kTrayCommands[] = {
    {L"MessageBalloon", MessageBalloon},
    {L"System Tray", SystemTray},
    {L"Play Sound", PlaySoundCommand},
};

}  // namespace

std::span<const TCommandEntry> TrayCommands() { return kTrayCommands; }

}  // namespace kf
