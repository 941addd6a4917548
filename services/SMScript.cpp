#include "services/SMScript.h"

#include "engine/core/Text.h"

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

const TClassInfo& TSMSEProcedure::StaticClassInfo() {
    static const TClassInfo info{L"TSMSEProcedure", &TCollectionItem::StaticClassInfo()};
    return info;
}

void TSMSEProcedure::Assign(const TPersistent& source) {
    const auto* procedure = dynamic_cast<const TSMSEProcedure*>(&source);
    if (!procedure) return TCollectionItem::Assign(source);
    Value = procedure->Value;
    Flag = procedure->Flag;
}

const TClassInfo& TSMSEProcedures::StaticClassInfo() {
    static const TClassInfo info{L"TSMSEProcedures", &TCollection::StaticClassInfo()};
    return info;
}

const TClassInfo& TSMSEModule::StaticClassInfo() {
    static const TClassInfo info{L"TSMSEModule", &TCollectionItem::StaticClassInfo()};
    return info;
}

void TSMSEModule::Assign(const TPersistent& source) {
    const auto* module = dynamic_cast<const TSMSEModule*>(&source);
    if (!module) return TCollectionItem::Assign(source);
    if (module == this) return;
    TCollection* owner = Collection();
    if (owner) owner->BeginUpdate();
    procedures_.Clear();
    for (int i = 0; i < module->Procedures().Count(); ++i)
        static_cast<TSMSEProcedure*>(procedures_.Add())->Assign(module->Procedures().Item(i));
    if (owner) owner->EndUpdate();
}

const TClassInfo& TSMSEModules::StaticClassInfo() {
    static const TClassInfo info{L"TSMSEModules", &TCollection::StaticClassInfo()};
    return info;
}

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
