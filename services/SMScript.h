#pragma once
// The Windows script control ("MSScriptControl.ScriptControl") as a
// component: created on first use, given the language and the safety
// settings, and running one statement. It catches nothing: a missing
// control, a script error or a time-out raises EOleException. Its modules
// come from form files; the setup itself adds none.
#include "engine/platform/Automation.h"
#include "ui/Collection.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

enum class TSMSELanguage { slCustom, slVBScript, slJavaScript };

class TSMSEProcedure : public TCollectionItem {
    KF_CLASS_INFO
public:
    using TCollectionItem::TCollectionItem;
    void Assign(const TPersistent& source) override;

    int32_t Value = 0;
    bool Flag = false;
};

class TSMSEProcedures : public TCollection {
    KF_CLASS_INFO
public:
    explicit TSMSEProcedures(TPersistent* owner) : TCollection(owner, CreateCollectionItem<TSMSEProcedure>) {}
    TSMSEProcedure& Item(int index) const { return static_cast<TSMSEProcedure&>(*Items(index)); }
};

class TSMSEModule : public TCollectionItem {
    KF_CLASS_INFO
public:
    explicit TSMSEModule(TCollection* collection) : TCollectionItem(collection), procedures_(this) {}
    // Copies the procedures, told to the owning collection as one change.
    void Assign(const TPersistent& source) override;

    std::wstring Name;
    TSMSEProcedures& Procedures() { return procedures_; }
    const TSMSEProcedures& Procedures() const { return procedures_; }

private:
    TSMSEProcedures procedures_;
};

class TSMSEModules : public TCollection {
    KF_CLASS_INFO
public:
    TSMSEModules() : TCollection(nullptr, CreateCollectionItem<TSMSEModule>) {}
    TSMSEModule& Item(int index) const { return static_cast<TSMSEModule&>(*Items(index)); }
};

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
    TSMSEModules& Modules() { return modules_; }

    // Creates the control when there is none, passes the settings (and the
    // site window when it is not 0) and resets it.
    void PrepareScriptControl(HWND siteWindow);
    // Prepares the control without a site window and runs Statement.
    void ExecuteStatement(const std::wstring& statement);

private:
    TSMSELanguage language_ = TSMSELanguage::slVBScript;
    std::wstring languageStr_;
    std::vector<std::wstring> scriptBody_;
    TSMSEModules modules_;
    bool prepared_ = true;
    TDispatch control_;
};

}  // namespace kf
