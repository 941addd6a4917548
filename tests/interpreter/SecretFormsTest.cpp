// A secret entered each way a setup takes one, in an install that applies
// its changes and in the removal its uninstall entry starts: no file the
// runs leave (the trace, the undo record and its mark, the state file, the
// product cache, the install folder, TEMP, ProgramData, the task folder),
// no registry key they write, no message box, no error prompt and no error
// text the script reads holds the secret or a piece a script cut from it,
// in UTF-8, UTF-16 or a record file's escaped line. The pages are the
// dialog runtime's own, typed into by window messages; each message box is
// recorded behind the engine's box, each error prompt behind the engine's
// prompts.
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/CommandLine.h"
#include "engine/core/HexText.h"
#include "engine/core/PathText.h"
#include "engine/core/RecordLine.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextLines.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/security/RecordingNetApi.h"
#include "tests/interpreter/ScriptRunner.h"
#include "ui/Application.h"
#include "ui/Edit.h"
#include "workers/NativeThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kf::test {
namespace {

namespace fs = std::filesystem;

// One way a secret enters the run: the lines that enter it and copy or cut
// it, and every text the run must show nowhere. A way that installs runs
// in the install alone; the others run in the removal too.
struct TSecretWay {
    const wchar_t* Way;
    std::vector<TLine> Lines;
    std::vector<std::wstring> Hidden;
    bool Installs = false;
};

// Makes the run write what Variable holds into its trace: a relative
// folder is refused, naming it.
TLine Probe(const wchar_t* variable) { return {L"Remove Directory", {std::wstring(L"$") + variable + L"$"}}; }

// A data source the missing driver refuses: its error prompt shows.
TSecretWay DataSource(const wchar_t* way, const wchar_t* attributes, const wchar_t* password) {
    return {way,
            {{L"Create ODBC DSN", {L"KfPwDsn", L"Kf No Such Driver", L"FALSE", attributes}}},
            {password},
            true};
}

const std::wstring kCommandLine = L"MYPASS=Cobalt4Maple KEYFILE=Quartz9Ember.key";
constexpr wchar_t kUser[] = L"kfpwuser";
constexpr wchar_t kTask[] = L"Kf Pw Task";
constexpr wchar_t kService[] = L"KfPwService";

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
          {L"Set Variable", {L"TYPEDPATH", L"C:\\keys\\$TYPEDKEY$.key"}},
          {L"Extract Path", {L"TYPEDPATH", L"1"}},
          {L"Set Variable", {L"TYPEDREPLACED", L"$TYPEDKEY$"}},
          {L"Replace String", {L"TYPEDREPLACED", L"Typed6", L"", L"FALSE", L"FALSE"}},
          Probe(L"TYPEDKEY"),
          Probe(L"TYPEDLEFT"),
          Probe(L"TYPEDRIGHT"),
          Probe(L"TYPEDPATH"),
          Probe(L"TYPEDREPLACED")},
         {L"Typed6Falcon", L"Falcon"}},
        {L"a page's password field whose preset value is accepted, and its pieces",
         {{L"Parse String", {L"$PRESETKEY$", L"3", L"PRESETLEFT", L"PRESETRIGHT", L"0", L"FALSE", L"FALSE"}},
          {L"Set Variable", {L"PRESETPATH", L"C:\\keys\\$PRESETKEY$.key"}},
          {L"Extract Path", {L"PRESETPATH", L"1"}},
          {L"Set Variable", {L"PRESETREPLACED", L"$PRESETKEY$"}},
          {L"Replace String", {L"PRESETREPLACED", L"Preset", L"", L"FALSE", L"FALSE"}},
          Probe(L"PRESETKEY"),
          Probe(L"PRESETLEFT"),
          Probe(L"PRESETRIGHT"),
          Probe(L"PRESETPATH"),
          Probe(L"PRESETREPLACED")},
         {L"Preset3Lantern", L"Preset", L"Lantern"}},
        DataSource(L"a data source's password, lines written with [NEWLINE]",
                   L"Database=kf[NEWLINE]PWD=Orchid2Basalt[NEWLINE]", L"Orchid2Basalt"),
        DataSource(L"a data source's password, lines written with $NEWLINE$",
                   L"Database=kf$NEWLINE$PWD=Velvet7Anchor$NEWLINE$", L"Velvet7Anchor"),
        DataSource(L"a data source's password, one attribute", L"PWD=Amber3Ridge", L"Amber3Ridge"),
        DataSource(L"a data source's password, attributes between semicolons", L"Database=kf;Password=Linen5Thistle;",
                   L"Linen5Thistle"),
        {L"a data source's password from the command line",
         {{L"Create ODBC DSN", {L"KfPwDsn", L"Kf No Such Driver", L"FALSE", L"Database=kf[NEWLINE]PWD=$MYPASS$"}}},
         {L"Cobalt4Maple"},
         true},
        {L"a new user's password",
         {{L"Create User", {kUser, L"Kf Pw User", L"", L"Birch8Comet", L"FALSE", L"TRUE", L"FALSE", L"", L"Users",
                            L"FALSE"}}},
         {L"Birch8Comet"},
         true},
        {L"a new user's password from a page field",
         {{L"Create User", {L"kfpwother", L"", L"", L"$TYPEDKEY$", L"FALSE", L"TRUE", L"FALSE", L"", L"", L"FALSE"}}},
         {L"Typed6Falcon"},
         true},
        {L"a service account's password, from a variable the script names again",
         {{L"Set Variable", {L"SERVICEKEY", L"Gravel4Meadow"}},
          {L"Install Service", {kService, L"$TARGETDIR$service", L"Kf Pw Service", L"", L"", L"", L"0", L"FALSE", L"",
                                L"", L"1", L"1", L".\\kfpwuser", L"$SERVICEKEY$", L""}},
          Probe(L"SERVICEKEY")},
         {L"Gravel4Meadow"},
         true},
        {L"a program run as another user, its password from a variable the script names again",
         {{L"Set Variable", {L"RUNASKEY", L"Cinder5Frost"}},
          {L"Run Program As", {L"$SUPPORTDIR$none.exe", L"", L"", L"0", kUser, L"$RUNASKEY$", L"", L"RUNAS", L"TRUE",
                               L""}},
          Probe(L"RUNAS"),
          Probe(L"LASTERROR"),
          Probe(L"RUNASKEY")},
         {L"Cinder5Frost"},
         true},
        {L"a program run on another computer, its password from a variable the script names again",
         {{L"Set Variable", {L"REMOTEKEY", L"Drift6Glacier"}},
          {L"Remote Run Program", {L"C:\\none.exe", L"", L"admin", L"$REMOTEKEY$", L"\\\\kfpwnohost", L"REMOTEERROR"}},
          Probe(L"REMOTEERROR"),
          Probe(L"REMOTEKEY")},
         {L"Drift6Glacier"},
         true},
        {L"a scheduled task's account, its password from a variable the script names again",
         {{L"Set Variable", {L"TASKKEY", L"Ember2Harvest"}},
          {L"Schedule Task", {kTask, L"", L"FALSE", L"TRUE", L"FALSE", L"", L"", L"FALSE", L"FALSE",
                              L"$SUPPORTDIR$none.exe", L"", L"", kUser, L"$TASKKEY$"}},
          Probe(L"TASKKEY")},
         {L"Ember2Harvest"},
         true},
        {L"an archive command's password, from a variable",
         {{L"Set Variable", {L"ZIPPASS", L"Harbor5Quill"}},
          {L"Test 7Zip Archive", {L"$SUPPORTDIR$none.7z", L"$ZIPPASS$", L"TESTED"}},
          Probe(L"ZIPPASS")},
         {L"Harbor5Quill"}},
        {L"each other archive command's password",
         {{L"Compress 7Zip Archive", {L"$SUPPORTDIR$made.7z", L"Meadow1Kestrel", L"$SUPPORTDIR$none\\*.log", L"", L"5",
                                      L"", L"FALSE", L"FALSE", L"TRUE", L"COMPRESSED"}},
          {L"Delete 7Zip Archive", {L"$SUPPORTDIR$none.7z", L"Pebble2Osprey", L"old.log", L"DELETED"}},
          {L"Extract 7Zip Archive", {L"$SUPPORTDIR$none.7z", L"$TARGETDIR$", L"EXTRACTED", L"Walnut9Heron", L"TRUE",
                                     L"FALSE"}},
          {L"List 7Zip Archive", {L"$SUPPORTDIR$none.7z", L"Saffron4Wren", L"MEMBERS"}},
          Probe(L"LASTERROR")},
         {L"Meadow1Kestrel", L"Pebble2Osprey", L"Walnut9Heron", L"Saffron4Wren"}},
        {L"the command line's value in an error the script reads and writes to its log",
         {{L"Read from Text File", {L"$SUPPORTDIR$$MYPASS$", L"LINE", L"END"}},
          {L"Write to Text File", {L"$SUPPORTDIR$script.log", L"read: $LASTERROR$", L"FALSE"}}},
         {L"Cobalt4Maple"}},
    };
}

// Passes each box to the engine's own, which the recording seam stands behind.
class TBoxHost : public TFakeHost {
public:
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) override {
        return kf::ShowMessageBox(owner, text, caption, style);
    }
};

// Keeps the text of each error prompt and goes on as "No" does.
class TRecordingPrompts : public INativePrompts {
public:
    TPromptAnswer AskError(const std::wstring& text) override {
        Shown.push_back(text);
        return TPromptAnswer::No;
    }
    TPromptAnswer AskOverwrite(const std::wstring& text) override {
        Shown.push_back(text);
        return TPromptAnswer::Yes;
    }
    std::vector<std::wstring> Shown;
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

std::string Lowercase(std::string bytes) {
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), [](char c) { return char(std::tolower((unsigned char)c)); });
    return bytes;
}

std::string Utf16Bytes(std::wstring_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// The forms a text may take in a file, as lower-case bytes: UTF-8, UTF-16,
// and a registry export's hexadecimal bytes of each.
std::vector<std::string> StoredForms(const std::wstring& text) {
    std::vector<std::string> forms;
    for (const std::string& bytes : {WideToUtf8(text), Utf16Bytes(text)}) {
        forms.push_back(Lowercase(bytes));
        std::wstring hex;
        for (char byte : bytes) hex += (hex.empty() ? L"" : L",") + HexText(reinterpret_cast<const uint8_t*>(&byte), 1);
        forms.push_back(Lowercase(Utf16Bytes(hex)));
    }
    return forms;
}

// What a record file's escaped lines hold, read back.
std::string DecodedLines(const std::string& bytes) {
    std::wstring decoded;
    for (const std::wstring& line : SplitLines(Utf8ToWide(bytes))) decoded += DecodeRecordLine(line) + L"\n";
    const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    for (const std::wstring& line : SplitLines(wide)) decoded += DecodeRecordLine(line) + L"\n";
    return Lowercase(Utf16Bytes(decoded));
}

// A file the runs left or a registry key they wrote, as lower-case bytes.
struct TWritten {
    std::wstring Name;
    std::string Bytes;
};

class SecretForms : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveService();
        fs::create_directories(dir / L"data");
        WriteBytes(dir / L"data\\kfpwservice.exe", "MZ");
        SecretValues().Clear();
        previousBoxes_ = SetMessageBoxSeam(&boxes);
        SetNativePrompts(&prompts);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallKey) + kTitle).c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kUninstallKey) + kTitle).c_str());
    }
    void TearDown() override {
        RemoveService();
        SetNativePrompts(nullptr);
        SetMessageBoxSeam(previousBoxes_);
        CommandLineOverridesEx.clear();
        SecretValues().Clear();
        PendingNativeLog().Clear();
    }

    static constexpr wchar_t kTitle[] = L"KF Password Forms";

    // The service a failed run may have left.
    static void RemoveService() {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = manager ? OpenServiceW(manager, kService, DELETE) : nullptr;
        if (service) DeleteService(service), CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
    }

    std::vector<TLine> Start() const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", L"PROMPT"}},  // each failure prompts, answered "No"
                {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                {L"Set Variable", {L"OVERRIDECACHE", cache}},
                {L"Set Variable", {L"TARGETDIR", target}},
                {L"Set Variable", {L"PRESETKEY", L"Preset3Lantern"}}};
    }

    // The run's lines: each way's (of an install, or those that do not
    // install), "Apply Changes", and a line the run cannot carry out, which
    // ends it with a runtime error that names the command line's value.
    std::vector<TLine> RunLines(const std::vector<TSecretWay>& ways, bool install) const {
        std::vector<TLine> lines = Start();
        for (const TSecretWay& way : ways)
            if (install || !way.Installs) lines.insert(lines.end(), way.Lines.begin(), way.Lines.end());
        lines.push_back({L"Apply Changes", {install ? L"TRUE" : L"FALSE", L"APPLIED", L"", L""}});
        if (!install) lines.push_back({L"Delete Scheduled Task", {kTask, L""}});
        lines.push_back({L"Write to Text File", {L"$SUPPORTDIR$$MYPASS$", L"never", L"FALSE"}});
        return lines;
    }

    // One run as the setup's start-up begins it: the command line's values
    // set and known to be secrets before anything is written. What it left
    // is kept before its own folder goes.
    void Run(const std::wstring& commandLine, const std::vector<TLine>& lines) {
        TScriptRunner runner;
        runner.ScriptValues = [&lines](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-PWFORMS-TEST}";
            values.RevisionCode = L"{KF-PWFORMS-REV}";
            values.ProductTitle = kTitle;
            for (const wchar_t* line : {L"S1", L"NEWHEADER", L"kfpwservice.exe", L""}) values.PayloadHeaders.Add(line);
            for (size_t line = 0; line < lines.size(); ++line) {  // the service's program
                values.CommandHeaders.Add(L"S1");
                values.CommandHeaders.Add(std::to_wstring(line));
            }
        };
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
        applied.push_back(TScriptRunner::Var(L"APPLIED"));
        lastErrors.push_back(TScriptRunner::Var(L"LASTERROR"));
        KeepWritten();
    }

    // Every file the test's runs wrote below the folders a run writes in
    // (what earlier programs left there is theirs), and the registry keys
    // a run writes, exported. The install folder, the product cache and
    // each run's own folder with its trace lie below TEMP here.
    void KeepWritten() {
        const std::wstring folders[] = {fs::temp_directory_path().wstring(), GetShellFolder(CSIDL_COMMON_APPDATA),
                                        GetShellFolder(CSIDL_WINDOWS) + L"\\Tasks"};
        for (const std::wstring& folder : folders) {
            std::error_code error;
            for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
                if (it->is_regular_file(error) && it->last_write_time(error) >= started)
                    written.push_back({it->path().wstring(), Lowercase(ReadBytes(it->path().wstring()))});
        }
        const std::wstring keys[] = {L"HKLM\\" + std::wstring(kUninstallKey) + kTitle,
                                     L"HKCU\\" + std::wstring(kUninstallKey) + kTitle,
                                     L"HKLM\\" + std::wstring(kIdentCacheKey),
                                     L"HKCU\\" + std::wstring(kIdentCacheKey),
                                     L"HKLM\\SOFTWARE\\ODBC",
                                     L"HKCU\\Software\\ODBC",
                                     L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                     L"HKLM\\SYSTEM\\CurrentControlSet\\Services\\" + std::wstring(kService)};
        for (const std::wstring& key : keys) {
            const std::wstring file = exports / L"key.reg";
            DeleteFileW(file.c_str());
            _wsystem((L"reg export \"" + key + L"\" \"" + file + L"\" /y >nul 2>nul").c_str());
            if (FileExists(file)) written.push_back({key, Lowercase(ReadBytes(file))});
        }
    }

    // The removal the uninstall entry starts: its command line after the
    // cached setup's name.
    static std::wstring UninstallArguments() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            const std::optional<std::wstring> command =
                ReadRegistryText(root, std::wstring(kUninstallKey) + kTitle, L"UninstallString");
            if (command && command->size() > 1 && command->front() == L'"')
                return Trim(command->substr(command->find(L'"', 1) + 1));
        }
        return {};
    }

    const fs::file_time_type started = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    TempDir pages, dir, exports;
    const std::wstring target = dir / L"app\\", cache = dir / L"cache\\";
    TRecordingMessageBoxes boxes;
    TRecordingPrompts prompts;
    TRecordingNetApi users;
    TBoxHost host;
    std::vector<std::wstring> applied, lastErrors;
    std::vector<TWritten> written;

private:
    IMessageBoxSeam* previousBoxes_ = nullptr;
};

TEST_F(SecretForms, ASecretEnteredEachWayShowsInNoFileMessageOrErrorText) {
    SetSetupPlatform(L"Win32");  // a data source goes through ODBC's installer, whose failure names its attributes
    const std::vector<TSecretWay> ways = SecretWays();
    Run(kCommandLine, RunLines(ways, true));
    const std::wstring removal = UninstallArguments();
    ASSERT_EQ(removal, L"REMOVE=TRUE");
    Run(kCommandLine + L" " + removal, RunLines(ways, false));

    // The install applied and the removal took it back; the probes, the
    // prompts and the boxes did show: masked, not left out.
    EXPECT_EQ(applied, (std::vector<std::wstring>{L"SUCCESS", L"SUCCESS"}));
    EXPECT_EQ(UninstallArguments(), L"");
    EXPECT_NE(std::find(users.Calls.begin(), users.Calls.end(), L"NetUserDel (null) " + std::wstring(kUser)),
              users.Calls.end());
    EXPECT_FALSE(IsExistingFile(target + L"service\\kfpwservice.exe"));
    std::string traces;
    for (const TWritten& file : written)
        if (file.Name.ends_with(L"trace.log")) traces += file.Bytes;
    for (const wchar_t* shown : {L"refused to clear \"********\"", L"pwd=********"})
        EXPECT_NE(traces.find(Lowercase(Utf16Bytes(shown))), std::string::npos) << WideToUtf8(shown);
    EXPECT_GE(prompts.Shown.size(), 5u);  // a prompt for each data source at least
    ASSERT_EQ(boxes.Shown.size(), 2u);  // each run's runtime error
    std::vector<std::wstring> shown = prompts.Shown;
    for (const auto& box : boxes.Shown) shown.push_back(box.Caption + L"\n" + box.Text);
    shown.insert(shown.end(), lastErrors.begin(), lastErrors.end());

    for (const TSecretWay& way : ways) {
        for (const std::wstring& hidden : way.Hidden) {
            for (const TWritten& file : written) {
                for (const std::string& form : StoredForms(hidden))
                    EXPECT_EQ(file.Bytes.find(form), std::string::npos) << way.Way << ": " << hidden << " in " << file.Name;
                if (file.Bytes.find("\xef\xb7\x90") != std::string::npos ||
                    file.Bytes.find(Utf16Bytes(std::wstring(1, kRecordLineMark))) != std::string::npos) {
                    EXPECT_EQ(DecodedLines(file.Bytes).find(Lowercase(Utf16Bytes(hidden))), std::string::npos)
                        << way.Way << ": " << hidden << " escaped in " << file.Name;
                }
            }
            for (const std::wstring& text : shown)
                EXPECT_EQ(FindText(text, hidden), std::wstring::npos) << way.Way << ": " << hidden << " shown in " << text;
        }
    }
}

}  // namespace
}  // namespace kf::test
