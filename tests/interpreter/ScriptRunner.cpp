#include "tests/interpreter/ScriptRunner.h"

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/StateFile.h"
#include "interpreter/ScriptRun.h"
#include "interpreter/ScriptRunStep.h"
#include "tests/engine/TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kf::test {

namespace {

std::wstring NewTempFolder() {
    const std::filesystem::path path = NewTestFolder();
    std::filesystem::create_directory(path / L"support");
    return path.wstring() + L"\\";
}

}  // namespace

std::wstring BuiltFixture(const std::wstring& name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }

intptr_t TFakePages::ShowDialogPage(const std::wstring& key, std::wstring& controlName, bool modal) {
    Shown.push_back(modal ? key : L"~" + key);
    if (OnShow) OnShow(key);
    if (!modal) return ModelessWindow;
    intptr_t result = kPageNext;
    if (!Results.empty()) {
        result = Results.front();
        Results.pop_front();
    }
    if (result == kPageNamedControl && !ControlNames.empty()) {
        controlName = ControlNames.front();
        ControlNames.pop_front();
    }
    return result;
}

std::wstring TFakePlugins::RunPlugin(const TPluginCall& call) {
    Ran.push_back(ScriptRun().CurrentCommand);
    Calls.push_back(call);
    if (OnRun) OnRun(call);
    return Result;
}

void TFakePages::UpdateDialogProgress(const std::wstring& text, long long position) {
    Events.push_back(L"progress " + text + L" " + IntToText(position));
}

TScriptRunner::TScriptRunner() {
    std::wstring folder = NewTempFolder();
    SupportDir = folder + L"support\\";
    traceFile_ = folder + L"trace.log";
    Inputs.TempDir = folder;
    previous_ = SetInterpreterServices({&Pages, &BootStrap, &Plugins, &Host});
    SetSilent(false);
    CommandLineOverrides.clear();
    CommandLineOverridesEx.clear();
    PersistentVariables().clear();
    // A process starts with the compiled script's sizes only (none here).
    // Kept from an earlier runner, the sizes list took in the state file's
    // at each load, so that every run that loaded and saved the state
    // doubled it, and the file, for the rest of the test program.
    Components().Sizes.clear();
    // Each run starts as a process does, knowing no secret of an earlier
    // one: a test's password would otherwise mask a later test's paths.
    SecretValues().Clear();
    Engine().Translations = TranslationLists();
    Engine().SupportDir = SupportDir;
    Trace().SetFileName(traceFile_);
}

TScriptRunner::~TScriptRunner() {
    SetInterpreterServices(previous_);
    Trace().SetFileName(L"");
    SetSilent(false);
    SecretValues().Clear();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Inputs.TempDir), ignored);
}

void TScriptRunner::UseRealPlugins() { SetInterpreterServices({&Pages, &BootStrap, nullptr, &Host}); }

ScriptLists BuildScript(const std::vector<TLine>& lines) {
    ScriptLists lists;
    CompiledScriptValues& values = Engine().Script;
    values = CompiledScriptValues();
    for (size_t i = 0; i < lines.size(); ++i) {
        wchar_t key[64];
        swprintf(key, 64, L"{4B465343-0000-0000-0000-%012zX}", i + 1);
        lists.CommandNames.Add(lines[i].Command);
        lists.ParameterKeys.Add(key);
        lists.LineFlags.Add(lines[i].Commented ? L"C" : L"");
        lists.WebMediaBlocks.Add(lines[i].Block);
        values.SourceRefs.Add(L"C:\\src\\test.kfs*" + IntToText(static_cast<long long>(i)));
        values.IncludeRefs.Add(L"0*0");
        if (lines[i].Params.empty()) continue;
        lists.ParameterStore.Add(key);
        for (const std::wstring& param : lines[i].Params) lists.ParameterStore.Add(param);
    }
    return lists;
}

TScriptRunResult TScriptRunner::Run(const std::wstring& name) {
    ReadCompiledScript(BuiltFixture(name + L".kfc"), lists_, Engine().Script);
    return RunLists();
}

TScriptRunResult TScriptRunner::RunLines(const std::vector<TLine>& lines) {
    lists_ = BuildScript(lines);
    if (ScriptValues) ScriptValues(Engine().Script);
    return RunLists();
}

TScriptRunResult TScriptRunner::RunLinesToTheEnd(const std::vector<TLine>& lines) {
    lists_ = BuildScript(lines);
    if (ScriptValues) ScriptValues(Engine().Script);
    parameters_ = {&lists_.ParameterStore};
    TStartupValues& startup = Startup();
    startup = TStartupValues();
    startup.CommandLineTail = Inputs.CommandLineTail;
    startup.SfxValue = Inputs.SfxValue;
    startup.GpoValue = Inputs.GpoValue;
    startup.TempDir = Inputs.TempDir;
    TScriptRunStep().RunSetupScript(lists_, parameters_, SupportDir + L"setup.msi");
    return {startup.ExitCode, startup.SingleInstanceHeld};
}

TScriptRunResult TScriptRunner::RunLists() {
    parameters_ = {&lists_.ParameterStore};
    return ExecuteScript(lists_, parameters_, SupportDir + L"setup.msi", Inputs);
}

std::wstring TScriptRunner::Var(const std::wstring& name) {
    return ScriptVariableExists(name) ? GetScriptVariable(name) : L"<absent>";
}

// UTF-16LE lines with CR LF ends.
std::vector<std::wstring> TScriptRunner::TraceLines() const {
    std::ifstream in(std::filesystem::path(traceFile_), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    std::vector<std::wstring> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool TScriptRunner::TraceHas(const std::wstring& part) const {
    std::vector<std::wstring> lines = TraceLines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != l.npos; });
}

}  // namespace kf::test
