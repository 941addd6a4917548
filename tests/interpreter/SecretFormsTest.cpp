// A secret entered each way a setup takes one, run once as the install and
// once with the removal's command line: no file the run leaves, no message it shows and no
// error text the script reads holds the secret or a piece a script cut
// from it. The pages are the dialog runtime's own, typed into by window
// messages; each message box is recorded behind the engine's box.
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/Wow64.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "ui/Application.h"
#include "ui/Edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kf::test {
namespace {

// One way a secret enters the run: the lines that enter it and copy or cut
// it, and every text the run must show nowhere.
struct TSecretWay {
    const wchar_t* Way;
    std::vector<TLine> Lines;
    std::vector<std::wstring> Hidden;
};

// Makes the run write what Variable holds into its trace: a relative
// folder is refused, naming it.
TLine Probe(const wchar_t* variable) { return {L"Remove Directory", {std::wstring(L"$") + variable + L"$"}}; }

const std::wstring kCommandLine = L"MYPASS=Cobalt4Maple KEYFILE=Quartz9Ember.key";

std::vector<TSecretWay> SecretWays() {
    return {
        {L"the command line, copied",
         {{L"Set Variable", {L"COPIED", L"user=$MYPASS$;"}}, Probe(L"COPIED")},
         {L"Cobalt4Maple"}},
        {L"pieces of the command line's value cut by Parse String and Replace String",
         {{L"Parse String", {L"$MYPASS$", L"4", L"LEFT", L"RIGHT", L"0", L"FALSE", L"FALSE"}},
          {L"Set Variable", {L"REPLACED", L"$MYPASS$"}},
          {L"Replace String", {L"REPLACED", L"Cobalt", L"Iron", L"FALSE", L"FALSE"}},
          Probe(L"LEFT"),
          Probe(L"RIGHT"),
          Probe(L"REPLACED")},
         {L"Cobalt", L"Maple"}},
        {L"a piece of the command line's value cut by Extract Path",
         {{L"Set Variable", {L"KEYNAME", L"$KEYFILE$"}}, {L"Extract Path", {L"KEYNAME", L"1"}}, Probe(L"KEYNAME")},
         {L"Quartz9Ember"}},
        {L"a page's password field, typed, and its pieces",
         {{L"Display Dialog", {L"passwords", L"ACTION", L"TRUE", L"", L"", L"FALSE"}},
          {L"Parse String", {L"$TYPEDKEY$", L"6", L"TYPEDLEFT", L"TYPEDRIGHT", L"0", L"FALSE", L"FALSE"}},
          Probe(L"TYPEDKEY"),
          Probe(L"TYPEDLEFT"),
          Probe(L"TYPEDRIGHT")},
         {L"Typed6Falcon", L"Falcon"}},
        {L"a page's password field whose preset value is accepted, and its pieces",
         {{L"Parse String", {L"$PRESETKEY$", L"3", L"PRESETLEFT", L"PRESETRIGHT", L"0", L"FALSE", L"FALSE"}},
          Probe(L"PRESETKEY"),
          Probe(L"PRESETLEFT"),
          Probe(L"PRESETRIGHT")},
         {L"Preset3Lantern", L"Preset", L"Lantern"}},
        {L"a data source's password, lines written with [NEWLINE]",
         {{L"Create ODBC DSN", {L"KfSecretDsn", L"Kf No Such Driver", L"FALSE", L"Database=kf[NEWLINE]PWD=Orchid2Basalt[NEWLINE]"}}},
         {L"Orchid2Basalt"}},
        {L"a data source's password, lines written with $NEWLINE$",
         {{L"Create ODBC DSN", {L"KfSecretDsn", L"Kf No Such Driver", L"FALSE", L"Database=kf$NEWLINE$PWD=Velvet7Anchor$NEWLINE$"}}},
         {L"Velvet7Anchor"}},
        {L"an archive command's password, from a variable",
         {{L"Set Variable", {L"ZIPPASS", L"Harbor5Quill"}},
          {L"Test 7Zip Archive", {L"$SUPPORTDIR$none.7z", L"$ZIPPASS$", L"TESTED"}},
          Probe(L"ZIPPASS")},
         {L"Harbor5Quill"}},
        {L"the command line's value in an error the script reads and writes to its log",
         {{L"Read from Text File", {L"$SUPPORTDIR$$MYPASS$", L"LINE", L"END"}},
          {L"Write to Text File", {L"$SUPPORTDIR$script.log", L"read: $LASTERROR$", L"FALSE"}}},
         {L"Cobalt4Maple"}},
    };
}

// The run's lines: the page is shown first, each way's lines follow, and a
// line the run cannot carry out ends it with a runtime error that names the
// command line's value.
std::vector<TLine> RunLines(const std::vector<TSecretWay>& ways) {
    std::vector<TLine> lines = {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                                {L"Set Variable", {L"PRESETKEY", L"Preset3Lantern"}}};
    for (const TSecretWay& way : ways) lines.insert(lines.end(), way.Lines.begin(), way.Lines.end());
    lines.push_back({L"Write to Text File", {L"$SUPPORTDIR$$MYPASS$", L"never", L"FALSE"}});
    return lines;
}

// Passes each box to the engine's own, which the recording seam stands behind.
class TBoxHost : public TFakeHost {
public:
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        return kf::ShowMessageBox(owner, text, caption, style);
    }
};

// Shows the page when the script does, types into its empty field, leaves
// the preset one as it is, and goes on as a click on Next does.
void ShowPasswordsPage(const std::wstring& key, const std::wstring& formFile) {
    RegisterDialogPage(key, formFile);
    kf::PrepareDialogPage(key);
    std::wstring action;
    kf::ShowDialogPage(key, action, false);
    Application().ProcessMessages();
    TPoolTemplate* page = GetDialogPage(key);
    HWND typed = dynamic_cast<TEdit*>(page->FindComponent(L"TypedKey"))->Handle();
    for (wchar_t letter : std::wstring(L"Typed6Falcon")) SendMessageW(typed, WM_CHAR, letter, 0);
    kf::HideDialogPage(L"temp");
}

std::wstring FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring wide(bytes.size() / 2, L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    // Read both ways: the trace is UTF-16, the script's log UTF-8.
    return wide + L"\n" + Utf8ToWide(bytes);
}

class SecretForms : public ::testing::Test {
protected:
    void SetUp() override {
        SecretValues().Clear();
        previousBoxes_ = SetMessageBoxSeam(&boxes);
    }
    void TearDown() override {
        SetMessageBoxSeam(previousBoxes_);
        CommandLineOverridesEx.clear();
        SecretValues().Clear();
    }

    // One run as the setup's start-up begins it: the command line's values
    // set and known to be secrets before anything is written.
    void Run(const std::wstring& commandLine, const std::vector<TLine>& lines) {
        TScriptRunner runner;
        SetInterpreterServices({&runner.Pages, &runner.BootStrap, &runner.Plugins, &host});
        const std::wstring formFile = pages / L"passwords.dfm";
        CopyFileW(BuiltFixture(L"passwords.dfm").c_str(), formFile.c_str(), FALSE);
        WriteBytes(formFile + L".zovf", "");
        runner.Pages.OnShow = [&](const std::wstring& key) { ShowPasswordsPage(key, formFile); };
        CommandLineOverridesEx.clear();
        for (const auto& [name, value] : ValueArguments(commandLine)) {
            CommandLineOverridesEx.insert(CommandLineOverridesEx.end(), {name, value});
            SecretValues().AddCommandLineValue(value);
        }
        std::filesystem::create_directories(runner.SupportDir + L"Cobalt4Maple");
        InitDialogRuntime(pages.Path());
        runner.RunLines(lines);
        FreeDialogRuntime();
        lastErrors.push_back(TScriptRunner::Var(L"LASTERROR"));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runner.Inputs.TempDir))
            if (entry.is_regular_file()) written.push_back({entry.path().wstring(), FileText(entry.path())});
    }

    TempDir pages;
    TRecordingMessageBoxes boxes;
    TBoxHost host;
    std::vector<std::wstring> lastErrors;
    std::vector<std::pair<std::wstring, std::wstring>> written;  // each file the runs left, and its text

private:
    IMessageBoxSeam* previousBoxes_ = nullptr;
};

TEST_F(SecretForms, ASecretEnteredEachWayShowsInNoFileMessageOrErrorText) {
    SetSetupPlatform(L"Win32");  // a data source goes through ODBC's installer, whose failure names its attributes
    const std::vector<TSecretWay> ways = SecretWays();
    Run(kCommandLine, RunLines(ways));
    Run(kCommandLine + L" REMOVE=TRUE", RunLines(ways));

    // The probes did write: masked, not left out.
    std::wstring traces;
    for (const auto& [file, text] : written)
        if (file.ends_with(L"trace.log")) traces += text;
    EXPECT_NE(traces.find(L"refused to clear \"********\""), std::wstring::npos) << traces;
    EXPECT_NE(traces.find(L"PWD=********"), std::wstring::npos) << traces;
    ASSERT_EQ(boxes.Shown.size(), 2u);  // each run's runtime error
    for (const TSecretWay& way : ways) {
        for (const std::wstring& hidden : way.Hidden) {
            for (const auto& [file, text] : written)
                EXPECT_EQ(FindText(text, hidden), std::wstring::npos) << way.Way << ": " << hidden << " in " << file;
            for (const auto& box : boxes.Shown)
                EXPECT_EQ(FindText(box.Caption + L"\n" + box.Text, hidden), std::wstring::npos)
                    << way.Way << ": " << hidden << " in the box " << box.Text;
            for (const std::wstring& error : lastErrors)
                EXPECT_EQ(FindText(error, hidden), std::wstring::npos) << way.Way << ": " << hidden << " in " << error;
        }
    }
}

}  // namespace
}  // namespace kf::test
