#include "interpreter/ResumeEntry.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemError.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "engine/records/RegistrationSteps.h"
#include "engine/startup/SetupCommandLine.h"
#include "interpreter/ProductCacheUpdate.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/RunStateSave.h"

namespace kf {

namespace {

constexpr const wchar_t* kResumeKeys[] = {kResumeOnceKey, kResumeAtEveryLogOnKey};

// The product code's first eight digits, without the brace.
std::wstring EntryName() {
    const std::wstring& code = Engine().Script.ProductCode;
    return code.size() >= 9 ? code.substr(1, 8) : code;
}

// How the setup starts again after the restart; Copy when Program is the
// setup's copy in the product cache that a run made for the resume.
struct TResume {
    std::wstring Program, Arguments;
    bool Copy = false;
};

// The command line without the arguments for which Drop answers true.
std::wstring Without(const std::wstring& commandLine, bool (*drop)(const std::wstring& lowered)) {
    return ReplaceArguments(commandLine, [drop](std::wstring_view written, const std::wstring& argument) {
        return drop(LowerCase(argument)) ? std::wstring() : std::wstring(written);
    });
}

// Only the resume entry says that it started the setup's copy: whatever
// said so on the command line of this run says nothing of the next.
std::wstring WithoutCopySwitch(const std::wstring& commandLine) {
    return Without(commandLine, [](const std::wstring& lowered) { return lowered == kResumedCopySwitch; });
}

// The command line without the package a self-extractor named ("/m="): the
// copy the resume starts is not that package's setup, and takes nothing from
// the package's folder.
std::wstring WithoutPackage(const std::wstring& commandLine) {
    return Without(commandLine, [](const std::wstring& lowered) { return lowered.starts_with(L"/m="); });
}

// The self-extractor when the run came from one, else this executable,
// with the run's command line. An elevated run resumes elevated, reading
// its program, payload and archive library from that program's folder with
// nobody there to choose it: from a folder others could change it resumes
// the copy of the setup it puts in the product cache, the run's own folder.
// A copy that fails raises: a run that cannot be resumed is not restarted.
TResume ResumeOf(const TScriptRun& run, const std::wstring& startedCopy) {
    const std::wstring program = run.SfxValue.empty() ? ExecutablePath() : run.SfxValue;
    const std::wstring arguments = WithoutCopySwitch(run.CommandLineTail);
    if (CheckSourceFolder(ExtractFilePath(program)) == ERROR_SUCCESS)
        return {program, arguments, !startedCopy.empty() && SameText(ExtractFilePath(program), startedCopy)};
    try {
        const TCachedSetup setup{GetProductCacheFolder(), ExtractFileBaseName(run.PackagePath), L"", run.EditedPackage};
        const std::wstring copy = CopySetupIntoCache(setup);
        if (!IsExistingFile(copy)) throw EEngineError(SystemErrorText(ERROR_FILE_NOT_FOUND) + L"\r\r" + copy);
        RegistrationStepDone(L"resume program copied");
        return {copy, WithoutPackage(arguments), true};
    } catch (const EEngineError& error) {
        throw EEngineError(L"The setup could not be copied to resume after the restart from a folder of its own: " +
                           error.Message());
    }
}

// The program quoted (a path with blanks would otherwise start the first
// program its words name), then the command line as Arguments gives it, and
// the switch by which a copy the run made knows it is one.
std::wstring ResumeCommand(const TResume& resume, std::wstring_view arguments) {
    std::wstring command = L"\"" + resume.Program + L"\"";
    if (!arguments.empty()) command += L" " + std::wstring(arguments);
    if (resume.Copy) command += L" " + std::wstring(kResumedCopySwitch);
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

}  // namespace

void TResumeEntry::StartRun(const std::wstring& packagePath) {
    *this = TResumeEntry();
    // A folder of the cache's name that holds only the setup may be the
    // user's own package: the resume entry's switch says this run started
    // from the copy a run made, and the folder's check at the end that only
    // the trusted could have put it there.
    const std::wstring folder = ExtractFilePath(ExecutablePath());
    if (Startup().ResumedCopy &&
        IsCacheFolderName(ExtractFileName(ExcludeTrailingBackslash(folder)), Engine().Script.RevisionCode) &&
        HoldsOnlySetupCopy(folder, ExtractFileBaseName(packagePath)))
        startedCopy_ = folder;
    const std::wstring name = EntryName();
    if (name.size() < 8) return;
    // Errors are of no consequence: an entry that stays starts a run that
    // withdraws it again.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const wchar_t* key : kResumeKeys) DeleteRegistryValue(root, key, name);
}

// The program is in place before the entry names it; the trace shows the
// command line with its values masked.
void TResumeEntry::Register(TScriptRun& run, const wchar_t* key) {
    const HKEY root = IsTrueText(GetScriptVariable(L"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const TResume resume = ResumeOf(run, startedCopy_);
    const std::wstring command = ResumeCommand(resume, SealedValues(resume.Arguments));
    root_ = root;
    key_ = key;
    name_ = EntryName();
    restartAccepted_ = false;
    DWORD status = 0;
    if (!WriteRegistryText(root, key, name_, command, status)) {
        Withdraw();
        throw EEngineError(L"The setup could not be registered to run after the restart: " + SystemErrorText(status));
    }
    RegistrationStepDone(L"resume entry written");
    AppendLogLine({L"        Resume after restart: ", ResumeCommand(resume, MaskedCommandLine(resume.Arguments))});
}

// An entry that cannot be deleted still stands: what it names stays.
void TResumeEntry::Withdraw() {
    if (key_.empty()) return;
    DeleteRegistryValue(root_, key_, name_);
    if (ReadRegistryText(root_, key_, name_)) return;
    key_.clear();
    RegistrationStepDone(L"resume entry withdrawn");
}

std::wstring TResumeEntry::StartedCopyFolder(const std::wstring& packagePath) const {
    return SameText(startedCopy_, RunProductCacheFolder(packagePath)) ? startedCopy_ : std::wstring();
}

void TResumeEntry::EndRun() {
    if (!restartAccepted_) Withdraw();
}

TResumeEntry& ResumeEntry() {
    static TResumeEntry entry;
    return entry;
}

}  // namespace kf
