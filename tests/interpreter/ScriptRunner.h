#pragma once
// Runs a compiled script (fixtures built by the compiled-script writer)
// inside the test program, with fakes for the pages, the message boxes and
// the process end, so that handler tests need neither a package nor the
// start-up.
#include "engine/core/CompiledScript.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/ScriptInterpreter.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kf::test {

// The process end a test host turns into an exception.
struct TProcessEnded {
    unsigned Code;
};

class TFakePages : public IPageRuntime {
public:
    // Results handed out by waiting pages, in order; NEXT when none is left.
    std::deque<intptr_t> Results;
    std::deque<std::wstring> ControlNames;
    std::vector<std::wstring> Shown;  // page keys, "~" prefixed when not waited for
    intptr_t ModelessWindow = 0x1234;  // the window a page shown without waiting has
    std::vector<std::wstring> Events;
    int Hidden = 0;
    int Freed = 0;
    std::function<void(const std::wstring& key)> OnShow;  // what a test does when a page shows

    void DetachDialogPage(const std::wstring& key) override { Events.push_back(L"detach " + key); }
    void PrepareDialogPage(const std::wstring& key) override { Events.push_back(L"prepare " + key); }
    intptr_t ShowDialogPage(const std::wstring& key, std::wstring& controlName, bool modal) override;
    void HideDialogPage(const std::wstring&) override { ++Hidden; }
    void UpdateDialogProgress(const std::wstring& text, long long position) override;
    void FreeDialogRuntime() override { ++Freed; }
};

class TFakeBootStrap : public IBootStrap {
public:
    int Runs = 0;
    std::function<void()> OnRun;  // what a test loads at the start of a run
    void RunBootStrap() override {
        ++Runs;
        if (OnRun) OnRun();
    }
};

class TFakePlugins : public IPluginRunner {
public:
    std::wstring Result;  // handed back by every plug-in command
    std::vector<std::wstring> Ran;  // the command names
    std::vector<TPluginCall> Calls;
    bool Signed = true;  // the answer of every signature check
    std::vector<std::wstring> SignatureChecks;  // "library|signer"
    std::function<void(const TPluginCall&)> OnRun;  // what a test does while the plug-in runs

    bool IsSignedBy(const std::wstring& library, const std::wstring& signer) override {
        SignatureChecks.push_back(library + L"|" + signer);
        return Signed;
    }
    std::wstring RunPlugin(const TPluginCall& call) override;
};

class TFakeHost : public IInterpreterHost {
public:
    struct TBox {
        std::wstring Text, Caption;
        UINT Style;
    };
    std::vector<TBox> Boxes;
    int Pumps = 0;
    bool CancelLanguage = false;
    std::wstring LanguageChosen;  // empty: the preselection stays
    std::vector<std::wstring> LanguagesOffered;

    void ProcessMessages() override { ++Pumps; }
    int ShowMessageBox(HWND, const std::wstring& text, const std::wstring& caption, UINT style) override {
        Boxes.push_back({text, caption, style});
        return IDOK;
    }
    bool ChooseLanguage(const std::vector<std::wstring>& names, size_t& selected) override {
        LanguagesOffered = names;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == LanguageChosen) selected = i;
        return !CancelLanguage;
    }
    [[noreturn]] void EndProcess(unsigned code) override { throw TProcessEnded{code}; }
};

// One line of a script built in memory, as the writer would compile it.
struct TLine {
    std::wstring Command;
    std::vector<std::wstring> Params;
    bool Commented = false;
    std::wstring Block = {};  // the line's media block folder
};

// The lists of a script of Lines, and the engine values a run reads per
// line (source and include references).
ScriptLists BuildScript(const std::vector<TLine>& lines);

class TScriptRunner {
public:
    TScriptRunner();
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    // Runs fixtures/<Name>.kfc (built from tests/fixtures/interpreter/<Name>.kfs).
    TScriptRunResult Run(const std::wstring& name);
    // Runs a script built in memory.
    TScriptRunResult RunLines(const std::vector<TLine>& lines);
    // Runs it as the main block's script-run step does, the run's end
    // included (what it keeps of the cache folders it made, its state file),
    // with the Inputs as the start-up's values.
    TScriptRunResult RunLinesToTheEnd(const std::vector<TLine>& lines);
    // Plug-in commands load and run their libraries for real (the engine's
    // own plug-in runner) instead of through Plugins.
    void UseRealPlugins();
    // The value of a variable after the run; "<absent>" when it does not exist.
    static std::wstring Var(const std::wstring& name);
    // The trace file's lines.
    std::vector<std::wstring> TraceLines() const;
    // Whether a line of the trace file holds Part.
    bool TraceHas(const std::wstring& part) const;

    TFakePages Pages;
    TFakeHost Host;
    TFakePlugins Plugins;
    TFakeBootStrap BootStrap;
    TScriptRunInputs Inputs;
    // Applied to the compiled script's values of a script built in memory
    // (plug-in names, build mode, named values).
    std::function<void(CompiledScriptValues&)> ScriptValues;
    std::wstring SupportDir;  // with trailing backslash, emptied per runner

private:
    TScriptRunResult RunLists();

    ScriptLists lists_;
    ListSet parameters_;
    TInterpreterServices previous_;
    std::wstring traceFile_;
};

std::wstring BuiltFixture(const std::wstring& name);

}  // namespace kf::test
