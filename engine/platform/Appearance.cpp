#include "engine/platform/Appearance.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemLibrary.h"

namespace kf {

std::wstring GetMicaSupportText() { return BoolToText(IsWindows11()); }

bool IsMicaRequested() {
    std::wstring value = UpperCase(GetScriptVariable(L"MICA"));
    for (const wchar_t* word : {L"TRUE", L"MICA", L"AUTO", L"UNTINTED", L"ACRYLIC"})
        if (value == word) return true;
    return false;
}

std::wstring GetDarkModeText() {
    auto light = ReadRegistryDWord(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                   L"AppsUseLightTheme");
    return BoolToText(light && *light == 0);
}

bool IsDesktopCompositionEnabled() {
    if (ReadVersionRecord().major < 6) return false;
    using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    auto isEnabled = SystemFunction<TDwmIsCompositionEnabled>(L"dwmapi.dll", "DwmIsCompositionEnabled");
    BOOL enabled = FALSE;
    return isEnabled && isEnabled(&enabled) == S_OK && enabled;
}

}  // namespace kf
