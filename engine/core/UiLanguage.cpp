#include "engine/core/UiLanguage.h"

#include <windows.h>

#include <cwchar>
#include <mutex>

#include "engine/core/LanguageTable.h"
#include "engine/core/Text.h"

namespace kf {

namespace {

class WindowsUiLanguageQueries : public IUiLanguageQueries {
public:
    unsigned short SystemDefaultUiLanguage() override { return GetSystemDefaultUILanguage(); }
    unsigned short UserDefaultUiLanguage() override { return GetUserDefaultUILanguage(); }
    bool SystemPreferredUiLanguages(unsigned long flags, unsigned long* count, wchar_t* buffer,
                                    unsigned long* size) override {
        return GetSystemPreferredUILanguages(flags, count, buffer, size) != FALSE;
    }
    unsigned long WindowsMajorVersion() override {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        return GetVersionExW(&info) ? info.dwMajorVersion : 0;
    }
};

WindowsUiLanguageQueries windowsQueries;
IUiLanguageQueries* queries = &windowsQueries;

// Written by the main block before the language file is loaded, read on the
// main thread afterwards.
std::mutex choiceLock;
std::wstring languageMode;
std::wstring defaultLanguageName;

// The first identifier of the system's preferred languages ("0409"), or 0.
unsigned FirstPreferredLanguage() {
    unsigned long count = 0, size = 0;
    if (!queries->SystemPreferredUiLanguages(MUI_LANGUAGE_ID, &count, nullptr, &size) || size == 0) return 0;
    std::wstring buffer(size, L'\0');
    if (!queries->SystemPreferredUiLanguages(MUI_LANGUAGE_ID, &count, buffer.data(), &size)) return 0;
    wchar_t* end = nullptr;
    unsigned long id = std::wcstoul(buffer.c_str(), &end, 16);
    return end == buffer.c_str() ? 0 : static_cast<unsigned>(id);
}

unsigned SystemPreferredOrDefault() {
    unsigned id = IsBeforeVista() ? 0 : FirstPreferredLanguage();
    return id != 0 ? id : queries->SystemDefaultUiLanguage();
}

unsigned DefaultLanguageLcid() {
    std::lock_guard guard(choiceLock);
    long long lcid = kEnglishLcid;
    TryTextToInt(LanguageNameToLcid(defaultLanguageName), lcid);
    return static_cast<unsigned>(lcid);
}

}  // namespace

IUiLanguageQueries& UiLanguageQueries() { return *queries; }

void SetUiLanguageQueries(IUiLanguageQueries* replacement) {
    queries = replacement ? replacement : &windowsQueries;
}

void SetLanguageChoice(std::wstring_view mode, std::wstring_view defaultName) {
    std::lock_guard guard(choiceLock);
    languageMode = mode;
    defaultLanguageName = defaultName;
}

std::wstring LanguageMode() {
    std::lock_guard guard(choiceLock);
    return languageMode;
}

unsigned ResolveUiLanguage(std::wstring_view mode) {
    if (SameText(mode, L"INSTALL")) return queries->SystemDefaultUiLanguage();
    if (SameText(mode, L"SYSTEM")) return SystemPreferredOrDefault();
    if (SameText(mode, L"USER")) return queries->UserDefaultUiLanguage();
    return DefaultLanguageLcid();
}

bool IsBeforeVista() { return queries->WindowsMajorVersion() < 6; }

}  // namespace kf
