#include "interpreter/WebMediaAcquisition.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "dialogs/RetryDialogs.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/SetupValuePairs.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/CacheCopy.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "engine/records/TrustedDeletion.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/InterpreterServices.h"
#include "workers/CopyMediaThread.h"
#include "workers/ExtractMediaThread.h"
#include "workers/GrabMedia.h"
#include "workers/MediaCheck.h"
#include "workers/NativeSpooler.h"
#include "workers/SignatureCheck.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

namespace kf {

namespace {

constexpr wchar_t kOfflineBlock[] = L"OFFLINE\\";
// Unreadable archives are extracted again this often before anyone is asked.
constexpr int kSilentExtractions = 10;

std::wstring lastMediaFolder;
// Upper-cased paths of copies beside the setup that may not be used.
std::vector<std::wstring> rejectedLocalCopies;
// Upper-cased block folders acquired in this run.
std::vector<std::wstring> acquiredBlocks;

bool Holds(const std::vector<std::wstring>& keys, const std::wstring& path) {
    return std::find(keys.begin(), keys.end(), UpperCase(path)) != keys.end();
}

bool Cancelled() { return IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")); }

// A step that stopped because the user confirmed a cancel meanwhile.
class EAcquisitionCancelled : public EEngineError {
public:
    EAcquisitionCancelled() : EEngineError(MessageText(kMsgSetupCancelled)) {}
};

// A failed step; one that a confirmed cancel stopped is a cancel, not a
// fault of the network or the data.
[[noreturn]] void Fail(int message) {
    if (Cancelled()) throw EAcquisitionCancelled();
    throw EEngineError(MessageText(message));
}

// Waits for the worker with the wizard alive; the worker-busy mark stays
// for the whole acquisition.
void RunWorker(TWorkerSlot& slot, TWatchdog& watchdog, std::shared_ptr<TWorkerThread> worker) {
    WaitForCommandWorker(slot, watchdog, std::move(worker));
}

class TBusyMark {
public:
    TBusyMark() { WorkerBusy.store(true); }
    ~TBusyMark() { WorkerBusy.store(false); }
    TBusyMark(const TBusyMark&) = delete;
    TBusyMark& operator=(const TBusyMark&) = delete;
};

std::wstring OwnMediaFolder() { return Engine().SupportDir + L"media\\"; }

std::wstring BlockPath(const std::wstring& blockFolder) { return Startup().DataDir + blockFolder; }

std::wstring BlockName(const std::wstring& blockFolder) { return ExcludeTrailingBackslash(blockFolder); }

// A block that could not be downloaded: which, from where and why.
[[noreturn]] void FailDownload(const std::wstring& blockFolder, const std::wstring& why) {
    if (Cancelled()) throw EAcquisitionCancelled();
    throw EEngineError(MessageText(kMsgUnableToDownloadInstallationData) + L": the block \"" + BlockName(blockFolder) +
                       L"\", " + why);
}

// The block's folder, made private to the setup's user when it is new:
// plug-ins of the block are loaded from it.
void CreateBlockFolder(const std::wstring& path) {
    if (!IsExistingFolder(path)) {
        ForceDirectoriesLongPath(ExtractFilePath(ExcludeTrailingBackslash(path)));
        CreatePrivateFolder(ExcludeTrailingBackslash(path));
    }
    ApplyCacheCompression(path);
}

std::wstring CompletionMarker(const std::wstring& blockFolder) {
    return BlockPath(blockFolder) + Engine().Script.RevisionCode;
}

// A block whose mark cannot be written is not acquired: a later run would
// not know it complete.
void MarkComplete(const std::wstring& blockFolder) {
    CreateBlockFolder(BlockPath(blockFolder));
    const std::wstring marker = CompletionMarker(blockFolder);
    if (CreatePrivateFile(marker)) return;
    AppendLogLine(
        {L"      Completion mark of the block not written (", SystemErrorText(GetLastError()), L"): ", marker});
    DeleteTrustedTree(BlockPath(blockFolder));
    Fail(kMsgUnableToExtractInstallationData);
}

// The product cache folder for the current "ALLUSERS"; where that cannot be
// used (the trace says why), a folder of this run's own in its private
// support folder, so that nothing is read from the refused one.
std::wstring MediaCacheFolder() {
    try {
        return GetProductCacheFolder();
    } catch (const EEngineError& error) {
        AppendLogLine({L"      ", error.Message()});
        return UseOwnMediaFolder();
    }
}

// The media cache folder for the current "ALLUSERS"; the blocks acquired
// into another one so far move along.
void FollowCacheFolder() {
    Startup().DataDir = MediaCacheFolder();
    // The install commands take their files from "DATADIR".
    if (GetScriptVariable(L"DATADIR") != Startup().DataDir)
        SetScriptVariable(L"DATADIR", Startup().DataDir, L"Web Media Folder");
    if (lastMediaFolder.empty()) lastMediaFolder = Startup().DataDir;
    if (lastMediaFolder == Startup().DataDir) return;
    // The blocks move along only from a folder that is still the run's own
    // or still passes the cache folder's checks.
    const bool ownFolder = SameText(lastMediaFolder, OwnMediaFolder());
    if (!ownFolder && !MayUseFolder(lastMediaFolder, TFolderOwner::Run)) {
        lastMediaFolder = Startup().DataDir;
        return;
    }
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((lastMediaFolder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
                folders.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    for (auto name = folders.rbegin(); name != folders.rend(); ++name) {
        ForceDirectoriesLongPath(Startup().DataDir);
        ApplyCacheCompression(Startup().DataDir);
        MoveOrCopyFolderTree(lastMediaFolder + *name, Startup().DataDir + *name, true);
    }
    // The kept archives go along: a moved block is taken again from its
    // archive, checked anew, at its next use.
    for (const std::wstring& archive : FindFilesByMaskW(lastMediaFolder + L"*" + kBlockArchiveExtension, false))
        MoveFileExW(archive.c_str(), (Startup().DataDir + ExtractFileName(archive)).c_str(),
                    MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
    lastMediaFolder = Startup().DataDir;
}

void CopyOfflineBlock(const std::wstring& blockFolder) {
    if (IsDeferredExtraction() && !RunDeferredExtraction(false, false)) Fail(kMsgUnableToCopyInstallationData);
    CreateBlockFolder(BlockPath(blockFolder));
    CopyMediaInputs = {Startup().SourceDataDir, Startup().DataDir, IsCacheCompressed(), ModelessPageWindow()};
    CopyMediaOutcome = {};
    RunWorker(CopyMediaWorker, WorkerWatchdogs().thzTimer, std::make_shared<TCopyMedia>());
    if (CopyMediaOutcome.Succeeded) return;
    DeleteTrustedTree(BlockPath(blockFolder));
    Fail(kMsgUnableToCopyInstallationData);
}

TMediaExpectation Expectation(const TWebMediaDeclaration& media) {
    return {RecordedBlockDigest(ExtractFileBaseName(media.ArchivePath)), ExpectedMediaSigner()};
}

// The block archive beside the setup, when there is one not refused before
// (the extraction checks it).
std::wstring LocalCopy(const TWebMediaDeclaration& media) {
    std::wstring folder;
    for (const wchar_t* name : {L"GPOPATH", L"SFXPATH", L"EXEDIR"})
        if (folder.empty()) folder = GetScriptVariable(name);
    const std::wstring path = folder + ExtractFileName(media.ArchivePath);
    return IsExistingFile(path) && !Holds(rejectedLocalCopies, path) ? path : L"";
}

// Downloads the block archive until it arrives or the user gives up.
void DownloadBlock(const std::wstring& blockFolder, const TWebMediaDeclaration& media, TDownloadSettings& settings,
                   bool& resume) {
    for (;;) {
        GrabMediaInputs = {ModelessPageWindow(),
                           media.MirrorUrls,
                           media.ArchivePath,
                           {settings.ProxyServer, settings.ProxyPort, settings.ProxyUser, settings.ProxyPassword},
                           Expectation(media),
                           MessageText(kMsgDownloadingWebMedia) + BlockName(blockFolder),
                           resume,
                           settings.DownloadEnginePath,
                           settings.DownloadEngineParameter};
        GrabMediaOutcome = {};
        RunWorker(GrabMediaWorker, WorkerWatchdogs().thyTimer, std::make_shared<TGrabMedia>());
        if (GrabMediaOutcome.Succeeded) return;
        const std::wstring failures =
            GrabMediaOutcome.Failures.empty() ? L"which names no address" : L"from " + GrabMediaOutcome.Failures;
        if (IsSilent() || Cancelled()) FailDownload(blockFolder, failures);
        if (UseMonikerDownload) {
            if (!AskRetryDownload(ModelessPageWindow())) FailDownload(blockFolder, failures);
            resume = false;  // the moniker has no part to resume: a new copy
            continue;
        }
        TProxySettings proxy{settings.ProxyServer, settings.ProxyPort, settings.ProxyUser, settings.ProxyPassword};
        if (!AskProxyRetry(ModelessPageWindow(), proxy)) FailDownload(blockFolder, failures);
        settings.ProxyServer = proxy.Server;
        settings.ProxyPort = proxy.Port;
        settings.ProxyUser = proxy.User;
        SecretValues().AddNamedValue(proxy.Password);
        settings.ProxyPassword = proxy.Password;
    }
}

// A block that could not be unpacked: which, and why.
[[noreturn]] void CancelExtraction(const std::wstring& blockFolder) {
    OverrideScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"GrabMediaEx Extract Failure Cancel Trickle");
    const std::wstring& why = ExtractMediaOutcome.Failure;
    throw EEngineError(MessageText(kMsgUnableToExtractInstallationData) + L": the block \"" + BlockName(blockFolder) +
                       L"\"" + (why.empty() ? L"" : L", " + why));
}

enum class TExtraction { Done, Refused, Fresh };

// Unpacks the archive into the data folder from a copy it checked first:
// Refused when that check failed, Fresh when the user asks for a fresh
// download instead.
TExtraction ExtractBlock(const std::wstring& blockFolder, const std::wstring& archive,
                         const TWebMediaDeclaration& media) {
    CreateBlockFolder(BlockPath(blockFolder));
    int unreadable = 0;
    for (;;) {
        const std::wstring caption = MessageText(kMsgExtractingWebMedia) + BlockName(blockFolder);
        // The archive stays: the block is taken from it again, checked anew,
        // by every later run.
        ExtractMediaInputs = {ModelessPageWindow(), archive, Startup().DataDir, media.ArchivePassword,
                              caption,              true,    Expectation(media)};
        ExtractMediaOutcome = {};
        RunWorker(ExtractMediaWorker, WorkerWatchdogs().thxTimer, std::make_shared<TExtractMedia>());
        if (ExtractMediaOutcome.Succeeded && !Cancelled()) return TExtraction::Done;
        DeleteTrustedTree(BlockPath(blockFolder));
        if (!ExtractMediaOutcome.Refused.empty()) return TExtraction::Refused;
        if (!Cancelled() && ExtractMediaOutcome.ArchiveUnreadable && ++unreadable < kSilentExtractions) continue;
        if (Cancelled()) Fail(kMsgUnableToExtractInstallationData);
        bool fresh = true;
        if (IsSilent() || !AskRetryExtraction(ModelessPageWindow(), fresh)) CancelExtraction(blockFolder);
        if (fresh) return TExtraction::Fresh;
    }
}

// Where a block's archive is taken from.
enum class TSource { Kept, Beside, Downloaded };

// An archive whose check failed is not taken again: a kept one goes (the
// block is downloaded), a copy beside the setup is passed over; one that
// changed after its download was checked ends the acquisition.
void RefuseArchive(TSource source, const std::wstring& blockFolder, const std::wstring& archive) {
    static constexpr const wchar_t* kWhat[] = {L"Kept block", L"Copy beside the setup", L"Downloaded block"};
    AppendLogLine(
        {L"      ", std::wstring(kWhat[int(source)]), L" refused, ", ExtractMediaOutcome.Refused, L": ", archive});
    if (source == TSource::Beside) {
        rejectedLocalCopies.push_back(UpperCase(archive));
        return;
    }
    DeleteTrustedFile(archive);
    if (source == TSource::Downloaded) FailDownload(blockFolder, ExtractMediaOutcome.Refused);
}

void CopyOfflineBlockOnce(const std::wstring& blockFolder) {
    const std::wstring path = BlockPath(blockFolder);
    if (IsExistingFile(CompletionMarker(blockFolder))) return;
    if (IsExistingFolder(path)) EmptyTrustedFolder(path);
    CopyOfflineBlock(blockFolder);
    MarkComplete(blockFolder);
}

// A block completed by an earlier run, or moved here from another cache
// root, is taken again from its kept archive, checked anew: its unpacked
// files could have been changed since. Each block is acquired once a run.
bool GrabWebMediaBlock(const std::wstring& blockFolder, const TWebMediaDeclaration& media,
                       TDownloadSettings& settings) {
    const std::wstring path = BlockPath(blockFolder);
    if (IsTrueText(GetScriptVariable(L"REMOVE")) || Holds(acquiredBlocks, path)) return true;
    if (blockFolder == kOfflineBlock) {
        CopyOfflineBlockOnce(blockFolder);
        acquiredBlocks.push_back(UpperCase(path));
        return true;
    }
    bool resume = settings.ResumeDownload;
    bool freshDownload = false;  // the user's resume answer then stays this acquisition's
    for (;;) {
        const std::wstring folder = BlockPath(blockFolder);
        const bool completed = IsExistingFile(CompletionMarker(blockFolder));
        if (IsExistingFolder(folder)) EmptyTrustedFolder(folder);
        TSource source = TSource::Kept;
        std::wstring archive = media.ArchivePath;
        if (!completed || !IsExistingFile(archive)) {
            archive = LocalCopy(media);
            source = TSource::Beside;
        }
        if (archive.empty()) {
            DownloadBlock(blockFolder, media, settings, resume);
            if (!freshDownload) settings.ResumeDownload = resume;
            archive = media.ArchivePath;
            source = TSource::Downloaded;
        }
        const TExtraction extraction = ExtractBlock(blockFolder, archive, media);
        if (extraction == TExtraction::Done) break;
        if (extraction == TExtraction::Refused) {
            RefuseArchive(source, blockFolder, archive);
            continue;
        }
        // A fresh download: the archive goes, a copy beside the setup is
        // not used again.
        if (source == TSource::Beside)
            rejectedLocalCopies.push_back(UpperCase(archive));
        else
            DeleteTrustedFile(archive);
        resume = false;
        freshDownload = true;
        FollowCacheFolder();
    }
    MarkComplete(blockFolder);
    acquiredBlocks.push_back(UpperCase(BlockPath(blockFolder)));
    return true;
}

// The acquisition downloads the block declared last and marks the line's
// own block folder complete: for a line of another block that folder would
// be marked with none of its files, so the run stops at the line instead.
void RequireDeclaredBlock(const TScriptRun& run, const std::wstring& blockFolder) {
    if (blockFolder == kOfflineBlock) return;
    const std::wstring declared = ExtractFileBaseName(run.WebMedia.ArchivePath);
    if (SameText(declared, BlockName(blockFolder))) return;
    const std::wstring which = declared.empty() ? L"no web media block is declared"
                                                : L"the block declared last is \"" + declared + L"\"";
    throw EEngineError(L"\"" + run.CurrentCommand + L"\" takes its files from the web media block \"" +
                       BlockName(blockFolder) + L"\", but " + which + L": a \"Web Media Block: " +
                       BlockName(blockFolder) + L"\" line must come before it");
}

}  // namespace

std::wstring ExpectedMediaSigner() { return DescrambleHexText(LookupPairValue(L"vryntfx")); }

std::wstring RecordedBlockDigest(const std::wstring& name) {
    return DescrambleHexText(LookupPairValue(L"sha256:" + name));
}

long long FindUnauthenticatedBlock(const TScriptRun& run, std::wstring& block) {
    // A signer named by display name alone authenticates nothing.
    if (Engine().Script.BuildMode != kWebBuild || !SignerPin(ExpectedMediaSigner()).empty()) return -1;
    const std::vector<std::wstring>& folders = run.Lists->WebMediaBlocks.Lines();
    for (size_t line = 0; line < folders.size(); ++line) {
        if (folders[line].empty() || folders[line] == kOfflineBlock) continue;
        if (!RecordedBlockDigest(BlockName(folders[line])).empty()) continue;
        block = BlockName(folders[line]);
        return static_cast<long long>(line);
    }
    return -1;
}

bool AcquireWebMediaBlock(const std::wstring& blockFolder, const TWebMediaDeclaration& media,
                          TDownloadSettings& settings) {
    TBusyMark busy;
    if (Engine().Script.BuildMode != kWebBuild) return GrabWebMediaBlock(blockFolder, media, settings);
    FollowCacheFolder();
    // The archive lies beside its block in the folder followed now, never
    // in one refused since the block was declared.
    TWebMediaDeclaration followed = media;
    followed.ArchivePath = Startup().DataDir + ExtractFileName(media.ArchivePath);
    return GrabWebMediaBlock(blockFolder, followed, settings);
}

bool AcquireLineWebMedia(TScriptRun& run) {
    if (Engine().Script.BuildMode != kWebBuild) return true;
    const std::wstring& block = run.Lists->WebMediaBlocks.At(run.ProgramCounter - 1);
    if (block.empty() || IsTrueText(GetScriptVariable(L"ABORTEDONERROR"))) return true;
    RequireDeclaredBlock(run, block);
    try {
        AcquireWebMediaBlock(block, run.WebMedia, run.Download);
        return true;
    } catch (const EAcquisitionCancelled& e) {
        AppendLogLine({L"      ", e.Message()});
        return AbortCancelledCommand(run, L"Weblock Cancel");
    } catch (const EEngineError& e) {
        AppendLogLine({L"      ", e.Message()});
        // What failed and why, for the script too: a silent run shows nothing.
        SetLastErrorText(run, e.Message());
        if (!IsSilent()) {
            TPromptProgressMode errorMode(true);
            InterpreterServices().Host->ShowMessageBox(ModelessPageWindow(), e.Message(), GetWizardTitle(),
                                                       MB_ICONERROR | MB_OK);
        }
    }
    if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) {
        RunNativeRollback();
        run.LeaveLoop = true;
        return false;
    }
    OverrideScriptVariable(L"ABORTEDONERROR", L"TRUE", L"Weblock Abort");
    return true;
}

std::wstring UseOwnMediaFolder() {
    const std::wstring own = OwnMediaFolder();
    CreatePrivateFolder(ExcludeTrailingBackslash(own));
    return own;
}

void ResetWebMediaAcquisition() {
    lastMediaFolder.clear();
    acquiredBlocks.clear();
}

}  // namespace kf
