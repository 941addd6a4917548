#pragma once
// Which language the engine's own texts are shown in: the language mode and
// the script's default language, set by the main block before the language
// file is loaded, and the Windows queries behind the modes.
#include <string>
#include <string_view>

namespace kf {

// The Windows calls the language modes rest on; replaced by a fake in tests.
class IUiLanguageQueries {
public:
    virtual ~IUiLanguageQueries() = default;
    virtual unsigned short SystemDefaultUiLanguage() = 0;
    virtual unsigned short UserDefaultUiLanguage() = 0;
    // GetSystemPreferredUILanguages, argument for argument.
    virtual bool SystemPreferredUiLanguages(unsigned long flags, unsigned long* count, wchar_t* buffer,
                                            unsigned long* size) = 0;
    virtual unsigned long WindowsMajorVersion() = 0;
};

IUiLanguageQueries& UiLanguageQueries();
// Nullptr restores the real Windows calls.
void SetUiLanguageQueries(IUiLanguageQueries* queries);

// Mode: the expanded "#LOCALIZATION_PRECEDENCE#"; DefaultLanguageName: the
// compiled script's language-name line.
void SetLanguageChoice(std::wstring_view mode, std::wstring_view defaultLanguageName);
std::wstring LanguageMode();

// The LCID of the user-interface language: "INSTALL" the system default,
// "SYSTEM" the system's first preferred language (Vista and later), "USER"
// the user's default, anything else the script's default language.
unsigned ResolveUiLanguage(std::wstring_view mode);
bool IsBeforeVista();

}  // namespace kf
