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
#include "engine/core/SetupValuePairs.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/CacheCopy.h"
#include "engine/records/ProductCache.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/InterpreterServices.h"
#include "workers/CopyMediaThread.h"
#include "workers/ExtractMediaThread.h"
#include "workers/GrabMedia.h"
#include "workers/MediaCheck.h"
#include "workers/NativeSpooler.h"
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

[[noreturn]] void Fail(int message) { throw EEngineError(MessageText(message)); }

bool Cancelled() { return IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")); }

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

std::wstring BlockPath(const std::wstring& blockFolder) { return Startup().DataDir + blockFolder; }

std::wstring BlockName(const std::wstring& blockFolder) { return ExcludeTrailingBackslash(blockFolder); }

// The block's folder, made private to the setup's user when it is new:
// plug-ins of the block are loaded from it.
void CreateBlockFolder(const std::wstring& path) {
    if (!IsExistingFolder(path)) {
        ForceDirectoriesLongPath(ExtractFilePath(ExcludeTrailingBackslash(path)));
        CreatePrivateFolder(ExcludeTrailingBackslash(path));
    }
    ApplyCacheCompression(path);
}

void EmptyBlockFolder(const std::wstring& path) {
    for (int pass = 0; pass < 3; ++pass) {
        try {
            EmptyFolder(path);
        } catch (const std::exception&) {
        }
    }
}

void RemoveBlockFolder(const std::wstring& path) {
    EmptyBlockFolder(path);
    RemoveDirectoryW(ExcludeTrailingBackslash(path).c_str());
}

std::wstring CompletionMarker(const std::wstring& blockFolder) {
    return BlockPath(blockFolder) + Engine().Script.RevisionCode;
}

void MarkComplete(const std::wstring& blockFolder) {
    CreateBlockFolder(BlockPath(blockFolder));
    CloseHandle(CreateFileW(CompletionMarker(blockFolder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The product cache folder for the current "ALLUSERS"; the blocks acquired
// into another one so far move along.
void FollowCacheFolder() {
    Startup().DataDir = GetProductCacheFolder();
    // The install commands take their files from "DATADIR".
    if (GetScriptVariable(L"DATADIR") != Startup().DataDir)
        SetScriptVariable(L"DATADIR", Startup().DataDir, L"Web Media Folder");
    if (lastMediaFolder.empty()) lastMediaFolder = Startup().DataDir;
    if (lastMediaFolder == Startup().DataDir) return;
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
    lastMediaFolder = Startup().DataDir;
}

void CopyOfflineBlock(const std::wstring& blockFolder) {
    if (IsDeferredExtraction() && !RunDeferredExtraction(false, false)) Fail(kMsgUnableToCopyInstallationData);
    CreateBlockFolder(BlockPath(blockFolder));
    CopyMediaInputs = {Startup().SourceDataDir, Startup().DataDir, IsCacheCompressed(), ModelessPageWindow()};
    CopyMediaOutcome = {};
    RunWorker(CopyMediaWorker, WorkerWatchdogs().thzTimer, std::make_shared<TCopyMedia>());
    if (CopyMediaOutcome.Succeeded) return;
    RemoveBlockFolder(BlockPath(blockFolder));
    Fail(kMsgUnableToCopyInstallationData);
}

TMediaExpectation Expectation(const TWebMediaDeclaration& media) {
    return {RecordedBlockDigest(ExtractFileBaseName(media.ArchivePath)), ExpectedMediaSigner()};
}

// The block archive beside the setup, when there is one that may be used.
std::wstring LocalCopy(const TWebMediaDeclaration& media) {
    std::wstring folder;
    for (const wchar_t* name : {L"GPOPATH", L"SFXPATH", L"EXEDIR"})
        if (folder.empty()) folder = GetScriptVariable(name);
    const std::wstring path = folder + ExtractFileName(media.ArchivePath);
    if (!IsExistingFile(path)) return L"";
    const std::wstring key = UpperCase(path);
    if (std::find(rejectedLocalCopies.begin(), rejectedLocalCopies.end(), key) != rejectedLocalCopies.end())
        return L"";
    std::wstring reason;
    if (CheckMediaFile(path, Expectation(media), reason)) return path;
    AppendLogLine(L"      Copy beside the setup refused, " + reason + L": " + path);
    rejectedLocalCopies.push_back(key);
    return L"";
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
        if (IsSilent()) Fail(kMsgUnableToDownloadInstallationData);
        if (UseMonikerDownload) {
            if (!AskRetryDownload(ModelessPageWindow(), resume)) Fail(kMsgUnableToDownloadInstallationData);
            continue;
        }
        TProxySettings proxy{settings.ProxyServer, settings.ProxyPort, settings.ProxyUser, settings.ProxyPassword};
        if (!AskProxyRetry(ModelessPageWindow(), proxy)) Fail(kMsgUnableToDownloadInstallationData);
        settings.ProxyServer = proxy.Server;
        settings.ProxyPort = proxy.Port;
        settings.ProxyUser = proxy.User;
        settings.ProxyPassword = proxy.Password;
    }
}

[[noreturn]] void CancelExtraction() {
    OverrideScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"GrabMediaEx Extract Failure Cancel Trickle");
    Fail(kMsgUnableToExtractInstallationData);
}

// Unpacks the archive into the data folder; false when the user asks for
// a fresh download instead.
bool ExtractBlock(const std::wstring& blockFolder, const std::wstring& archive, bool localCopy,
                  const std::wstring& password) {
    CreateBlockFolder(BlockPath(blockFolder));
    int unreadable = 0;
    for (;;) {
        const std::wstring caption = MessageText(kMsgExtractingWebMedia) + BlockName(blockFolder);
        ExtractMediaInputs = {ModelessPageWindow(), archive, Startup().DataDir, password, caption, localCopy};
        ExtractMediaOutcome = {};
        RunWorker(ExtractMediaWorker, WorkerWatchdogs().thxTimer, std::make_shared<TExtractMedia>());
        if (ExtractMediaOutcome.Succeeded && !Cancelled()) return true;
        RemoveBlockFolder(BlockPath(blockFolder));
        if (!Cancelled() && ExtractMediaOutcome.ArchiveUnreadable && ++unreadable < kSilentExtractions) continue;
        if (Cancelled()) Fail(kMsgUnableToExtractInstallationData);
        bool fresh = true;
        if (IsSilent() || !AskRetryExtraction(ModelessPageWindow(), fresh)) CancelExtraction();
        if (fresh) return false;
    }
}

bool GrabWebMediaBlock(const std::wstring& blockFolder, const TWebMediaDeclaration& media,
                       TDownloadSettings& settings) {
    bool resume = settings.ResumeDownload;
    bool freshDownload = false;  // the user's resume answer then stays this acquisition's
    for (;;) {
        if (IsTrueText(GetScriptVariable(L"REMOVE"))) return true;
        const std::wstring path = BlockPath(blockFolder);
        if (IsExistingFolder(path)) {
            if (IsExistingFile(CompletionMarker(blockFolder))) return true;
            EmptyBlockFolder(path);
        }
        if (blockFolder == kOfflineBlock) {
            CopyOfflineBlock(blockFolder);
            break;
        }
        const std::wstring local = LocalCopy(media);
        if (local.empty()) {
            DownloadBlock(blockFolder, media, settings, resume);
            if (!freshDownload) settings.ResumeDownload = resume;
        }
        if (ExtractBlock(blockFolder, local.empty() ? media.ArchivePath : local, !local.empty(),
                         media.ArchivePassword))
            break;
        // A fresh download: the archive goes, a copy beside the setup is
        // not used again.
        if (local.empty())
            DeleteFileW(media.ArchivePath.c_str());
        else
            rejectedLocalCopies.push_back(UpperCase(local));
        resume = false;
        freshDownload = true;
        FollowCacheFolder();
    }
    MarkComplete(blockFolder);
    return true;
}

}  // namespace

std::wstring ExpectedMediaSigner() { return DescrambleHexText(LookupPairValue(L"vryntfx")); }

std::wstring RecordedBlockDigest(const std::wstring& name) {
    return DescrambleHexText(LookupPairValue(L"sha256:" + name));
}

long long FindUnauthenticatedBlock(const TScriptRun& run, std::wstring& block) {
    if (Engine().Script.BuildMode != kWebBuild || !ExpectedMediaSigner().empty()) return -1;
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
    if (Engine().Script.BuildMode == kWebBuild) FollowCacheFolder();
    return GrabWebMediaBlock(blockFolder, media, settings);
}

bool AcquireLineWebMedia(TScriptRun& run) {
    if (Engine().Script.BuildMode != kWebBuild) return true;
    const std::wstring& block = run.Lists->WebMediaBlocks.At(run.ProgramCounter - 1);
    if (block.empty() || IsTrueText(GetScriptVariable(L"ABORTEDONERROR"))) return true;
    try {
        AcquireWebMediaBlock(block, run.WebMedia, run.Download);
        return true;
    } catch (const EEngineError& e) {
        AppendLogLine(L"      " + e.Message());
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

void ResetWebMediaAcquisition() { lastMediaFolder.clear(); }

}  // namespace kf
