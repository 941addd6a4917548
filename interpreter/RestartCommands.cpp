// Restarting Windows and telling the shell about changed file types:
// "Reboot Computer", "Reboot and Resume", "Reboot and Login" and "Refresh
// Shell". The restart commands end the run through its normal exit.
#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Shutdown.h"
#include "engine/platform/SystemError.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "engine/startup/SetupCommandLine.h"
#include "interpreter/CommandTable.h"
#include "interpreter/ProductCacheUpdate.h"
#include "interpreter/RunEnvironment.h"
#include "workers/NativeOperations.h"

#include <shlobj.h>


namespace kf {

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
constexpr const wchar_t* kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";

// How the setup starts again after the restart.
struct TResume {
    std::wstring Program, Arguments;
};

// The command line without the package a self-extractor named ("/m="): the
// copy the resume starts is not that package's setup, and takes nothing from
// the package's folder.
std::wstring WithoutPackage(const std::wstring& commandLine) {
    return ReplaceArguments(commandLine, [](std::wstring_view written, const std::wstring& argument) {
        return LowerCase(argument).starts_with(L"/m=") ? std::wstring() : std::wstring(written);
    });
}

// The self-extractor when the run came from one, else this executable,
// with the run's command line. An elevated run resumes elevated, reading
// its program, payload and archive library from that program's folder with
// nobody there to choose it: from a folder others could change it resumes
// the copy of the setup it puts in the product cache, the run's own folder.
// A copy that fails raises: a run that cannot be resumed is not restarted.
TResume ResumeOf(const TScriptRun& run) {
    const std::wstring program = run.SfxValue.empty() ? ExecutablePath() : run.SfxValue;
    if (CheckSourceFolder(ExtractFilePath(program)) == ERROR_SUCCESS) return {program, run.CommandLineTail};
    try {
        const TCachedSetup setup{GetProductCacheFolder(), ExtractFileBaseName(run.PackagePath), L"", run.EditedPackage};
        return {CopySetupIntoCache(setup), WithoutPackage(run.CommandLineTail)};
    } catch (const EEngineError& error) {
        throw EEngineError(L"The setup could not be copied to resume after the restart from a folder of its own: " +
                           error.Message());
    }
}

// The program quoted (a path with blanks would otherwise start the first
// program its words name), then the command line as Arguments gives it.
std::wstring ResumeCommand(const std::wstring& program, std::wstring_view arguments) {
    std::wstring command = L"\"" + program + L"\"";
    if (!arguments.empty()) command += L" " + std::wstring(arguments);
    return command;
}

// The resume entry seals each value of the command line for this user: the
// Run and RunOnce values are readable by every user of the machine, and a
// name does not tell whether its value is a secret.
std::wstring SealedValues(const std::wstring& commandLine) {
    return ReplaceValueArguments(commandLine, [](std::wstring_view raw, const std::wstring&) {
        std::optional<std::wstring> sealed = SealedArgument(raw);
        if (!sealed)
            throw EEngineError(L"A value of the command line could not be protected: " +
                               SystemErrorText(GetLastError()));
        return *sealed;
    });
}

// Written before the restart is asked for: a run that cannot be resumed is
// not restarted. The trace shows the command line with its values masked.
void RecordResume(TScriptRun& run, const wchar_t* key) {
    const std::wstring& code = Engine().Script.ProductCode;
    const std::wstring name = code.size() >= 9 ? code.substr(1, 8) : code;
    HKEY root = IsTrueText(GetScriptVariable(L"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const TResume resume = ResumeOf(run);
    DWORD status = 0;
    if (!WriteRegistryText(root, key, name, ResumeCommand(resume.Program, SealedValues(resume.Arguments)), status))
        throw EEngineError(L"The setup could not be registered to run after the restart: " + SystemErrorText(status));
    AppendLogLine(L"        Resume after restart: " +
                  ResumeCommand(resume.Program, MaskedCommandLine(resume.Arguments)));
    run.ResumesAfterRestart = true;
}

// A refused restart is a failure of the run, never a quiet success.
void RequestRestart(TScriptRun& run) {
    if (!ExitWindowsPrivileged(EWX_REBOOT)) {
        const DWORD error = GetLastError();
        throw EEngineError(L"Windows could not be restarted: " + SystemErrorText(error));
    }
    run.LeaveLoop = true;
}

void RebootComputer(TScriptRun& run) { RequestRestart(run); }

void RebootAndResume(TScriptRun& run) {
    RecordResume(run, kRunOnceKey);
    RequestRestart(run);
}

void RebootAndLogin(TScriptRun& run) {
    RecordResume(run, kRunKey);
    RequestRestart(run);
}

// The shell has now heard of every file type written so far.
void RefreshShell(TScriptRun&) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    FileTypesChanged = false;
}

constexpr TCommandEntry kRestartCommands[] = {
    {L"Refresh Shell", RefreshShell},
    {L"Reboot Computer", RebootComputer},
    {L"Reboot and Resume", RebootAndResume},
    {L"Reboot and Login", RebootAndLogin},
};

}  // namespace

std::span<const TCommandEntry> RestartCommands() { return kRestartCommands; }

}  // namespace kf
