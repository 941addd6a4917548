#pragma once
// The Windows script control ("MSScriptControl.ScriptControl") as a
// component: created on first use, given the language and the safety
// settings, and running one statement. It catches nothing: a missing
// control, a script error or a time-out raises EOleException.
#include "engine/Automation.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kf {

enum class TSMSELanguage { slCustom, slVBScript, slJavaScript };

class TSMScriptExecutor {
public:
    TSMScriptExecutor();
    TSMScriptExecutor(const TSMScriptExecutor&) = delete;
    TSMScriptExecutor& operator=(const TSMScriptExecutor&) = delete;

    TSMSELanguage Language() const { return language_; }
    // Also sets LanguageStr to the language's name ("VBSCRIPT",
    // "JAVASCRIPT", empty for slCustom).
    void SetLanguage(TSMSELanguage language);
    const std::wstring& LanguageStr() const { return languageStr_; }
    // "VBSCRIPT" and "JAVASCRIPT" in any case select those languages; any
    // other name is a custom engine, passed to the control as written.
    void SetLanguageStr(const std::wstring& name);

    bool AllowUI = true;
    bool UseSafeSubset = true;
    int TimeOut = -1;  // milliseconds; -1: no limit
    const std::vector<std::wstring>& ScriptBody() const { return scriptBody_; }
    // Assigning the body marks the control as not prepared.
    void SetScriptBody(std::vector<std::wstring> lines);
    bool Prepared() const { return prepared_; }

    // Creates the control when there is none, passes the settings (and the
    // site window when it is not 0) and resets it.
    void PrepareScriptControl(HWND siteWindow);
    // Prepares the control without a site window and runs Statement.
    void ExecuteStatement(const std::wstring& statement);

private:
    TSMSELanguage language_ = TSMSELanguage::slVBScript;
    std::wstring languageStr_;
    std::vector<std::wstring> scriptBody_;
    bool prepared_ = true;
    TDispatch control_;
};

}  // namespace kf
