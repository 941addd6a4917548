#include "workers/SMScript.h"

#include "engine/Text.h"

namespace kf {

namespace {

const wchar_t* LanguageName(TSMSELanguage language) {
    switch (language) {
    case TSMSELanguage::slVBScript: return L"VBSCRIPT";
    case TSMSELanguage::slJavaScript: return L"JAVASCRIPT";
    default: return L"";
    }
}

}  // namespace

TSMScriptExecutor::TSMScriptExecutor() { SetLanguage(TSMSELanguage::slVBScript); }

void TSMScriptExecutor::SetLanguage(TSMSELanguage language) {
    language_ = language;
    languageStr_ = LanguageName(language);
}

void TSMScriptExecutor::SetLanguageStr(const std::wstring& name) {
    if (name == languageStr_) return;
    languageStr_ = name;
    std::wstring upper = UpperCase(name);
    if (upper == L"VBSCRIPT") {
        language_ = TSMSELanguage::slVBScript;
    } else if (upper == L"JAVASCRIPT") {
        language_ = TSMSELanguage::slJavaScript;
    } else {
        language_ = TSMSELanguage::slCustom;
    }
}

void TSMScriptExecutor::SetScriptBody(std::vector<std::wstring> lines) {
    scriptBody_ = std::move(lines);
    prepared_ = false;
}

void TSMScriptExecutor::PrepareScriptControl(HWND siteWindow) {
    if (control_.Empty()) control_ = TDispatch::Create(L"MSScriptControl.ScriptControl");
    control_.Put(L"Language", TArg(language_ == TSMSELanguage::slCustom ? languageStr_
                                                                          : std::wstring(LanguageName(language_)))
                                  .Get());
    control_.Put(L"AllowUI", TArg(AllowUI).Get());
    control_.Put(L"UseSafeSubset", TArg(UseSafeSubset).Get());
    control_.Put(L"Timeout", TArg(TimeOut).Get());
    if (siteWindow) control_.Put(L"SitehWnd", TArg(static_cast<int>(reinterpret_cast<intptr_t>(siteWindow))).Get());
    control_.Call(L"Reset", {});
    prepared_ = true;
}

void TSMScriptExecutor::ExecuteStatement(const std::wstring& statement) {
    PrepareScriptControl(nullptr);
    control_.Call(L"ExecuteStatement", {&TArg(statement)});
}

}  // namespace kf
