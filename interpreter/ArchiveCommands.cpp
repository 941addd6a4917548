// The archive commands: extraction, test, compression and deletion run on
// their workers while the wizard stays alive; a listing runs here on the
// main thread. Failures of the library never raise: they become the result.
#include "engine/core/EngineError.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/LongPath.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "interpreter/WrittenFileRestart.h"
#include "workers/ArchiveRequests.h"
#include "workers/ArchiveThreads.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <memory>

namespace kf {

namespace {

// The compression modes by the script's mode index.
constexpr int32_t kModeOfIndex[] = {0, 5, 4, 6, 0x82, 0x84, 1};

// Runs Worker and waits; false when the abort step ended the run.
bool WaitForArchiveWorker(TScriptRun& run, TWorkerSlot& slot, TWatchdog& watchdog,
                          std::shared_ptr<TWorkerThread> worker, std::wstring_view cancelContext) {
    WaitForCommandWorker(slot, watchdog, std::move(worker));
    const bool goOn = AbortCancelledCommand(run, cancelContext);
    WorkerBusy.store(false);
    return goOn;
}

std::wstring ResultText(const TArchiveOutcome& outcome) {
    return outcome.Succeeded ? L"SUCCESS" : outcome.ErrorText;
}

// The result of a command that wrote Archive: its outcome, or why the
// archive it wrote stays queued for the restart's deletion.
std::wstring WrittenArchiveResult(const TArchiveOutcome& outcome, const std::wstring& archive) {
    if (!outcome.Succeeded) return outcome.ErrorText;
    const std::wstring why = KeepWrittenFileAtRestart(archive);
    return why.empty() ? L"SUCCESS" : why;
}

// The files an extraction wrote, each where its mode put it, taken off the
// restart queue; why the first that stays queued does, else empty.
std::wstring KeepExtractedFilesAtRestart(const TDirectExtractInputs& inputs) {
    std::wstring errorText;
    ArchiveList names;
    if (!ListArchiveContents(inputs.Archive, inputs.Password, errorText, names)) return {};
    const std::wstring folder = IncludeTrailingBackslash(inputs.TargetFolder);
    for (const std::wstring& name : names) {
        const std::wstring file = folder + (inputs.ExtractOption ? name : ExtractFileName(name));
        if (!IsExistingFile(file)) continue;
        if (std::wstring why = KeepWrittenFileAtRestart(file); !why.empty()) return why;
    }
    return {};
}

void RunExtractWorker(TScriptRun& run, int resultParameter) {
    DirectExtractInputs.Window = run.ModelessPageWindow;
    if (!WaitForArchiveWorker(run, DirectExtractWorker, WorkerWatchdogs().tdemTimer,
                              std::make_shared<TDirectExtractMedia>(), L"Cancel at Extract-7Zip Time"))
        return;
    std::wstring result = ResultText(DirectExtractOutcome);
    if (DirectExtractOutcome.Succeeded && !DirectExtractInputs.TestOnly)
        if (std::wstring why = KeepExtractedFilesAtRestart(DirectExtractInputs); !why.empty()) result = why;
    SetCommandResult(run, Param(run, resultParameter), result);
}

void Extract7ZipArchive(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    DirectExtractInputs.TestOnly = false;
    DirectExtractInputs.Archive = ParamPath(run, 1);
    DirectExtractInputs.TargetFolder = ParamFullPath(run, 2, L"folder");
    DirectExtractInputs.Password = ParamText(run, 4);
    DirectExtractInputs.ExtractOption = ParamFlag(run, 6);
    DirectExtractInputs.OverwriteAll = ParamFlag(run, 5);
    RunExtractWorker(run, 3);
}

// The extraction's target folder and options stay for a later extraction.
void Test7ZipArchive(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    DirectExtractInputs.TestOnly = true;
    DirectExtractInputs.Archive = ParamPath(run, 1);
    DirectExtractInputs.Password = ParamText(run, 2);
    RunExtractWorker(run, 3);
}

// A mode index outside the table, and no update flag, keep what the last
// compression used.
void ReadCompressionChoices(const TScriptRun& run) {
    const long long index = ParamNumber(run, 5);
    if (index >= 0 && index < static_cast<long long>(std::size(kModeOfIndex)))
        DirectCompressInputs.Mode = kModeOfIndex[index];
    constexpr std::pair<int, int32_t> kUpdateFlags[] = {{7, 2}, {8, 0}, {9, 1}};
    for (auto [parameter, update] : kUpdateFlags)
        if (ParamFlag(run, parameter)) DirectCompressInputs.Update = update;
}

// No file to compress (an unset variable) would have the library take
// every file of the process's current folder, for a deployment tool often
// the system folder.
void RequireIncludes(const std::wstring& includes) {
    if (SplitArchiveItems(includes).empty())
        throw EEngineError(L"\"Compress 7Zip Archive\": no file to compress is given (an unset variable?)");
}

void Compress7ZipArchive(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    DirectCompressInputs.Window = run.ModelessPageWindow;
    DirectCompressInputs.Archive = ParamFullPath(run, 1, L"file");
    DirectCompressInputs.Password = ParamText(run, 2);
    DirectCompressInputs.IncludeText = ParamPath(run, 3);
    RequireIncludes(DirectCompressInputs.IncludeText);
    DirectCompressInputs.ExcludeText = ParamPath(run, 4);
    ReadCompressionChoices(run);
    DirectCompressInputs.Switches = ParamText(run, 6);
    if (!WaitForArchiveWorker(run, DirectCompressWorker, WorkerWatchdogs().tcemTimer,
                              std::make_shared<TDirectCompressMedia>(), L"Cancel at Compress-7Zip Time"))
        return;
    SetCommandResult(run, Param(run, 10), WrittenArchiveResult(DirectCompressOutcome, DirectCompressInputs.Archive));
}

// A member whose part comes out empty ("docs\$LANG$") would take the
// whole folder above it out of the archive.
void RequireNamedMembers(const TScriptRun& run) {
    for (const std::wstring& member : SplitArchiveItems(Param(run, 3))) RequireNamedParts(run, member, L"member");
}

void Delete7ZipArchive(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    DirectDeleteInputs.Window = run.ModelessPageWindow;
    DirectDeleteInputs.Archive = ParamFullPath(run, 1, L"file");
    DirectDeleteInputs.Password = ParamText(run, 2);
    RequireNamedMembers(run);
    DirectDeleteInputs.MembersText = ParamPath(run, 3);
    if (!WaitForArchiveWorker(run, DirectDeleteWorker, WorkerWatchdogs().teemTimer,
                              std::make_shared<TDirectDeleteMedia>(), L"Cancel at Delete-7Zip Time"))
        return;
    SetCommandResult(run, Param(run, 4), WrittenArchiveResult(DirectDeleteOutcome, DirectDeleteInputs.Archive));
}

void List7ZipArchive(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    std::wstring errorText;
    ArchiveList names;
    const bool listed = ListArchiveContents(ParamPath(run, 1), ParamText(run, 2), errorText, names);
    SetCommandResult(run, Param(run, 3), listed ? ToDelimitedText(names, L'|') : L"#ERROR\\" + errorText);
}

constexpr TCommandEntry kArchiveCommands[] = {
    {L"Extract 7Zip Archive", Extract7ZipArchive},   {L"Test 7Zip Archive", Test7ZipArchive},
    {L"Compress 7Zip Archive", Compress7ZipArchive}, {L"Delete 7Zip Archive", Delete7ZipArchive},
    {L"List 7Zip Archive", List7ZipArchive},
};

}  // namespace

std::span<const TCommandEntry> ArchiveCommands() { return kArchiveCommands; }

}  // namespace kf
