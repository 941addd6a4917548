#include "controls/WindowEffects.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <optional>

#include "controls/Composition.h"
#include "controls/Win11Forms.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemLibrary.h"

namespace kf {

namespace {

constexpr DWORD kAcrylicBuild = 17134;
constexpr DWORD kWindows11Build = 22000;

std::optional<DWORD> UserAccentColor() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
    if (auto start = ReadRegistryDWord(HKEY_CURRENT_USER, key, L"StartColorMenu")) return start;
    return ReadRegistryDWord(HKEY_CURRENT_USER, key, L"AccentColorMenu");
}

}  // namespace

TAccentPolicy AccentPolicyFor(bool acrylic, const DWORD* accentColor) {
    TAccentPolicy policy;
    policy.AccentState = acrylic ? 4 : 3;
    if (accentColor) {
        policy.AccentFlags = acrylic ? 0x1E0 : 2;
        policy.GradientColor = *accentColor & 0x7FFFFFFF;
    }
    return policy;
}

void EnableWindowAccentBlur(HWND window) {
    if (Composition().WindowsMajorVersion() < 10) return;
    std::optional<DWORD> color = UserAccentColor();
    TAccentPolicy policy = AccentPolicyFor(IsWindows10Build17134OrLater(), color ? &*color : nullptr);
    // Undocumented: where it is missing the window keeps its own background.
    Composition().SetWindowCompositionAttribute(window, kAccentPolicyAttribute, &policy, sizeof policy);
}

void EnableFolderAutoComplete(HWND editWindow) {
    using AutoCompleteFn = HRESULT(WINAPI*)(HWND, DWORD);
    static const auto autoComplete = SystemFunction<AutoCompleteFn>(L"shlwapi.dll", "SHAutoComplete");
    if (autoComplete) autoComplete(editWindow, SHACF_FILESYS_DIRS);
}

bool IsClassicLook() { return Composition().WindowsMajorVersion() < 6 || !Composition().CompositionEnabled(); }

bool IsWindows10Build17134OrLater() { return Composition().WindowsBuild() >= kAcrylicBuild; }

bool IsWindows11OrLater() { return Composition().WindowsBuild() >= kWindows11Build; }

bool IsPageGlassActive(Win11Forms::TForm& page, bool ignoreComposition) {
    if (Composition().WindowsMajorVersion() < 6 || !page.GlassFrame().Enabled()) return false;
    if (!ignoreComposition) return Composition().CompositionEnabled();
    return Composition().ThemeActive();
}

DWORD GetListViewExStyle(HWND listView) {
    return static_cast<DWORD>(SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

void SetListViewExStyle(HWND listView, DWORD style) { SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style); }

}  // namespace kf
