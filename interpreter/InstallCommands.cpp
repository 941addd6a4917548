// Install commands: files and folders ("Install Files", "Create Folder",
// "Copy/Move Local Files", "Delete Files") and configuration ("Write
// Registry", "Edit INI File", "Set Environment", "Create ODBC DSN",
// "Install ODBC Driver"), shortcut files ("Create Shortcut", "Advertised
// Shortcut"), file types ("Create File Type", "Advertised File Type"),
// assemblies ("Install Assembly"), services ("Install Service", "Control
// Service", "Configure Service", "Configure Service Failure"), "Accelerate
// Windows Installer", and "Set 64 Bit Mode", which picks the platform they
// work for. With the native engine on they run at once or are queued
// (NativeQueuedActions); with it off they are recorded for Windows
// Installer as deferred command pairs.
#include "dialogs/ServiceForm.h"
#include "engine/core/EngineError.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ShortcutLists.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/NativeQueuedActions.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/NativeQueue.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

namespace kf {

namespace {

std::wstring LineHeader(const TScriptRun& run) {
    return GetCommandHeader(run.Lists->CommandNames, run.ProgramCounter - 1);
}

using TLeadingItems = std::vector<std::wstring>;

TLeadingItems PayloadHeader(const TScriptRun& run) { return {LineHeader(run)}; }

// Header, service name, display name, description, an item not used, dependencies.
TLeadingItems ServiceInstallItems(const TScriptRun& run) {
    return {LineHeader(run), ParamText(run, 1), ParamText(run, 3), ParamText(run, 4), L"", ParamText(run, 6)};
}

TLeadingItems ServiceName(const TScriptRun& run) { return {ParamText(run, 1)}; }

// Service name, reboot message, program to run.
TLeadingItems ServiceFailureItems(const TScriptRun& run) {
    return {ParamText(run, 1), ParamText(run, 2), ParamPath(run, 3)};
}

// Name, description, folder, target, arguments and working folder.
TLeadingItems ShortcutItems(const TScriptRun& run) {
    return {ParamText(run, 1), ParamText(run, 2), ParamPath(run, 3),
            ParamPath(run, 4), ParamText(run, 5), ParamPath(run, 6)};
}

// Id, program, description, icon file, icon index, then the flags of
// parameters 8 to 12: "OpenWithProgIDs", user choice, one not used, per
// machine, per user.
TLeadingItems FileTypeItems(const TScriptRun& run) {
    TLeadingItems items = {ParamText(run, 1), ParamPath(run, 2), ParamText(run, 3), ParamPath(run, 4),
                           ParamText(run, 5)};
    for (int n = 8; n <= 12; ++n) items.push_back(ParamText(run, n));
    return items;
}

struct TInstallCommand {
    std::wstring_view Name;
    // The items that lead the native arguments; null: none.
    TLeadingItems (*Leading)(const TScriptRun&);
    // The parameters recorded for Windows Installer, numbered from 1 in this order.
    std::initializer_list<int> Recordable;
    // The folders the native engine works in, which it cannot do without.
    std::initializer_list<int> Folders = {};
    // A flag that, when set, leaves the folders unused (an assembly into
    // the global assembly cache): they may then be empty.
    int FoldersUnusedWith = 0;
    // The files it names that it cannot do without.
    std::initializer_list<int> Files = {};
    // The other names of what it writes or deletes: keys, values, INI
    // sections and keys, a mask, an environment variable, a shortcut, a
    // file type.
    std::initializer_list<int> Names = {};
};

const TInstallCommand kInstallCommands[] = {
    {L"Install Files", PayloadHeader, {3}, {3}},
    {L"Create Folder", nullptr, {1}, {1}},
    {L"Copy/Move Local Files", nullptr, {1, 2, 3, 4}, {1, 3}},
    {L"Delete Files", nullptr, {1, 2}, {1}, 0, {}, {2}},
    {L"Write Registry", nullptr, {3, 4, 5}, {}, 0, {}, {3, 4}},
    {L"Edit INI File", nullptr, {1, 2, 4, 5, 6}, {1}, 0, {2}, {4, 5}},
    {L"Set Environment", nullptr, {1, 2}, {}, 0, {}, {1}},
    {L"Create ODBC DSN", nullptr, {1, 2, 4}},
    {L"Install ODBC Driver", PayloadHeader, {1, 4, 6}, {4}},
    {L"Create Shortcut", ShortcutItems, {1, 2, 3, 4, 5, 6, 7}, {3}, 0, {4}, {1}},
    {L"Create File Type", FileTypeItems, {1, 2, 3, 4, 5, 6, 7}, {}, 0, {}, {1}},
    {L"Install Assembly", PayloadHeader, {3}, {3}, 2},
    // The account's password is never recorded.
    {L"Install Service", ServiceInstallItems, {1, 2, 3, 4, 6, 13, 15}, {2}},
    {L"Control Service", ServiceName, {1, 2}},
    {L"Configure Service", ServiceName, {1, 8}},
    {L"Configure Service Failure", ServiceFailureItems, {1, 2, 3}},
};

const TInstallCommand& Described(const TScriptRun& run) {
    return *std::find_if(std::begin(kInstallCommands), std::end(kInstallCommands),
                         [&](const TInstallCommand& c) { return c.Name == run.CurrentCommand; });
}

void AddDeferredPair(std::wstring_view name, std::wstring_view value) {
    AddDeferredMsiCommand(name, value);
    AddDeferredCommandLine(name);
    AddDeferredCommandLine(value);
}

// The line ran: Windows Installer performs its action, with the parameters
// that hold variable references as the run expanded them.
void RecordForWindowsInstaller(const TScriptRun& run, const TInstallCommand& command) {
    const std::wstring header = LineHeader(run);
    AddDeferredPair(L"A" + header, L"TRUE");
    int number = 0;
    for (int n : command.Recordable) {
        ++number;
        std::wstring text = Param(run, n);
        if (text.find(L'$') != std::wstring::npos)
            AddDeferredPair(L"P" + header + L"_" + IntToText(number), ExpandScriptVariables(text));
    }
}

// The commands that take files of the line's web media block.
bool NeedsBlockFiles(const std::wstring& command) {
    return command == L"Install Files" || command == L"Install Assembly" || command == L"Install ODBC Driver" ||
           command == L"Install Service";
}

// A folder the command needs that is empty or relative, or a file it
// needs that is empty, would be wherever the setup happens to stand (for a
// deployment tool often the system folder): most often an unset variable.
void RefuseFoldersNotGiven(const TScriptRun& run, const TInstallCommand& command) {
    const bool unused = command.FoldersUnusedWith && ParamFlag(run, command.FoldersUnusedWith);
    for (int n : command.Folders) {
        const std::wstring folder = ParamPath(run, n);
        if (!folder.empty() || !unused) RequireFullPath(run, folder, L"folder");
    }
    for (int n : command.Files)
        if (ParamPath(run, n).empty())
            throw EEngineError(L"\"" + run.CurrentCommand + L"\": the file is empty (an unset variable?)");
}

// Whatever the command writes or deletes is named as the script wrote it,
// on either engine: a part that comes out empty would name the folder or
// key above it (RequireNamedParts).
void RefuseEmptiedParts(const TScriptRun& run, const TInstallCommand& command) {
    const bool unused = command.FoldersUnusedWith && ParamFlag(run, command.FoldersUnusedWith);
    for (int n : command.Folders)
        if (!unused) RequireNamedParts(run, Param(run, n), L"folder");
    for (int n : command.Files) RequireNamedParts(run, Param(run, n), L"file");
    for (int n : command.Names) RequireNamedParts(run, Param(run, n), L"name");
}

void RunInstallCommand(TScriptRun& run) {
    const TInstallCommand& command = Described(run);
    if (NeedsBlockFiles(run.CurrentCommand) && !AcquireLineWebMedia(run)) return;
    run.ActionLineStates.at(static_cast<size_t>(run.ProgramCounter - 1)) = L"TRUE";
    if (IsNativeEngine()) RefuseFoldersNotGiven(run, command);
    RefuseEmptiedParts(run, command);
    if (!IsNativeEngine()) return RecordForWindowsInstaller(run, command);
    NativeQueue().PreArguments = command.Leading ? command.Leading(run) : TLeadingItems();
    // A failed or cancelled native run ends the script as "Terminate Install" does.
    if (!RunNativeCommand(run)) run.LeaveLoop = true;
}

// The part of a parameter after its first "|", expanded.
std::wstring ParamTail(const TScriptRun& run, int n) {
    return ExpandScriptVariables(SplitAtSeparator(Param(run, n), L"|").second);
}

// The shell properties and pins that the tails of parameters 7 to 9 ask
// for: the application user model id; the pin flags ("7" taskbar, "X"
// start menu, "8" start screen); the marks ("A" run as administrator, "N"
// not highlighted as new, "P" pinning prevented). The install engines
// apply them once the shortcut exists.
void ListShortcutProperties(const TScriptRun& run, const std::wstring& link) {
    TShortcutLists& lists = ShortcutLists();
    if (const std::wstring id = ParamTail(run, 7); !id.empty()) lists.AppIds.emplace_back(link, id);
    const std::wstring flags = ParamTail(run, 8);
    if (flags.find_first_of(L"7X8") != std::wstring::npos) lists.Pins.push_back(link + L"|" + flags + L"|");
    const std::wstring marks = ParamTail(run, 9);
    auto has = [&](wchar_t mark) { return marks.find(mark) != std::wstring::npos; };
    if (has(L'A')) lists.RunAsAdmin.push_back(link);
    if (has(L'N')) lists.NoNewInstall.push_back(link);
    if (has(L'P')) lists.PreventPin.push_back(link);
}

// The shortcut waits for its no-pin-on-install mark and its other
// properties until its file exists, also when it is queued for "Apply
// Changes" or made by Windows Installer.
void RunCreateShortcut(TScriptRun& run) {
    RunInstallCommand(run);
    if (run.LeaveLoop) return;
    const std::wstring link = IncludeTrailingBackslash(ParamPath(run, 3)) + ParamText(run, 1) + L".lnk";
    ListShortcutProperties(run, link);
    AddNoPinShortcut(link);
}

// An advertised command is its plain command with one more parameter, which
// names the package's own row: the native engine, which advertises nothing,
// runs the plain command; for Windows Installer the row takes the line's
// name and description when "Apply Changes" runs the package.
void RunAsPlainCommand(TScriptRun& run, std::wstring_view plain, void (*handler)(TScriptRun&)) {
    struct TNameBack {
        TScriptRun& Run;
        std::wstring Advertised;
        ~TNameBack() { Run.CurrentCommand = std::move(Advertised); }
    } back{run, std::exchange(run.CurrentCommand, std::wstring(plain))};
    handler(run);
}

// Parameter 10: the Directory key of the package's shortcuts.
void RunAdvertisedShortcut(TScriptRun& run) {
    if (!IsNativeEngine()) ShortcutUpdateList().push_back({ParamText(run, 10), ParamText(run, 1), ParamText(run, 2)});
    RunAsPlainCommand(run, L"Create Shortcut", RunCreateShortcut);
}

// Parameter 13: the package's ProgId, renamed to parameter 1.
void RunAdvertisedFileType(TScriptRun& run) {
    if (!IsNativeEngine()) ProgIdUpdateList().push_back({ParamText(run, 13), ParamText(run, 1), ParamText(run, 3)});
    RunAsPlainCommand(run, L"Create File Type", RunInstallCommand);
}

// Windows Installer's "MSIFASTINSTALL" for the package: parameter 1 no
// system restore point (1), 2 only file costing (2), 3 fewer progress
// messages (4). The native engine has nothing to speed up.
void RunAccelerateWindowsInstaller(TScriptRun& run) {
    if (IsNativeEngine()) return;
    int value = 0;
    for (int n = 1; n <= 3; ++n)
        if (ParamFlag(run, n)) value |= 1 << (n - 1);
    AddMsiStringPair(L"MSIFASTINSTALL", IntToText(value));
}

// The last of the parameters "Win32", "ia64" and "x64" that is exactly
// "TRUE" names the platform.
void RunSet64BitMode(TScriptRun& run) {
    constexpr std::wstring_view kPlatforms[] = {L"Win32", L"ia64", L"x64"};
    for (int n = 1; n <= 3; ++n)
        if (Param(run, n) == L"TRUE") SetSetupPlatform(kPlatforms[n - 1]);
}

constexpr TCommandEntry kInstallCommandEntries[] = {
    {L"Install Files", RunInstallCommand},
    {L"Create Folder", RunInstallCommand},
    {L"Copy/Move Local Files", RunInstallCommand},
    {L"Delete Files", RunInstallCommand},
    {L"Write Registry", RunInstallCommand},
    {L"Edit INI File", RunInstallCommand},
    {L"Set Environment", RunInstallCommand},
    {L"Create ODBC DSN", RunInstallCommand},
    {L"Install ODBC Driver", RunInstallCommand},
    {L"Create Shortcut", RunCreateShortcut},
    {L"Advertised Shortcut", RunAdvertisedShortcut},
    {L"Create File Type", RunInstallCommand},
    {L"Advertised File Type", RunAdvertisedFileType},
    {L"Accelerate Windows Installer", RunAccelerateWindowsInstaller},
    {L"Install Assembly", RunInstallCommand},
    {L"Install Service", RunInstallCommand},
    {L"Control Service", RunInstallCommand},
    {L"Configure Service", RunInstallCommand},
    {L"Configure Service Failure", RunInstallCommand},
    {L"Set 64 Bit Mode", RunSet64BitMode},
};

}  // namespace

std::span<const TCommandEntry> InstallCommands() { return kInstallCommandEntries; }

}  // namespace kf
