#include "workers/ArchiveThreads.h"

#include <algorithm>
#include <atomic>

#include "engine/core/EngineError.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/ArchiveRequests.h"
#include "workers/SevenZipWrap.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

namespace kf {

TDirectExtractInputs DirectExtractInputs;
TArchiveOutcome DirectExtractOutcome;
TDirectCompressInputs DirectCompressInputs;
TArchiveOutcome DirectCompressOutcome;
TDirectDeleteInputs DirectDeleteInputs;
TArchiveOutcome DirectDeleteOutcome;

namespace {

// The window each kind's progress reports wake. The library calls the
// progress callbacks on its own threads, which know nothing of the worker.
std::atomic<HWND> extractWindow{nullptr};
std::atomic<HWND> compressWindow{nullptr};
std::atomic<HWND> deleteWindow{nullptr};

BOOL ZOV_API ExtractProgress(const wchar_t* name, int64_t done, int64_t total) {
    const int32_t percent = ArchivePercent(done, total);
    return ReportArchiveProgress(MemberProgressText(name, percent), percent, extractWindow.load());
}

BOOL ZOV_API CompressProgress(const wchar_t* name, int64_t done, int64_t total) {
    const int32_t percent = ArchivePercent(done, total);
    return ReportArchiveProgress(MemberProgressText(name, percent), percent, compressWindow.load());
}

BOOL ZOV_API DeleteProgress(const wchar_t*, int64_t done, int64_t total) {
    const int32_t percent = ArchivePercent(done, total);
    return ReportArchiveProgress(IntToText(percent) + MessageText(kMsgPercentComplete), percent, deleteWindow.load());
}

// Runs Request; an error raised outside the archive requests (a target
// folder that cannot be made) fails the outcome with its message, so the
// creator always gets a reason.
template <typename Request>
void RunRequest(TArchiveOutcome& outcome, Request request) {
    try {
        TForcedWow64Off redirectionOff;
        outcome.Succeeded = request(outcome.ErrorText);
    } catch (const EEngineError& error) {
        outcome = {false, error.Message()};
    } catch (const std::exception&) {
        outcome = {false, FormatArchiveErrorCode(kArchiveErrorFailed)};
    }
}

}  // namespace

BOOL ReportArchiveProgress(const std::wstring& text, int32_t percent, HWND window) {
    try {
        ReportThreadProgress(text, percent, 100, 0);
        const bool cancelled = GetScriptVariable(L"VRYN_thCancelled") == L"TRUE";
        if (window) SendMessageW(window, WM_NULL, 0, 0);
        return !cancelled;
    } catch (...) {
        return TRUE;  // no error crosses into the library
    }
}

std::wstring MemberProgressText(const wchar_t* name, int32_t percent) {
    return ExtractFileName(name ? name : L"") + L", " + IntToText(percent) + MessageText(kMsgPercentComplete);
}

int32_t ArchivePercent(int64_t done, int64_t total) {
    if (total <= 0) return 100;
    return static_cast<int32_t>(std::clamp<int64_t>(done * 100 / total + 1, 0, 100));
}

std::vector<std::wstring> SplitArchiveItems(std::wstring_view text) { return FromDelimitedText(text, L'|'); }

TDirectExtractMedia::TDirectExtractMedia()
    : TWorkerThread(DirectExtractWorker, DirectExtractInputs.Window), inputs_(DirectExtractInputs) {}

void TDirectExtractMedia::Execute() {
    extractWindow.store(inputs_.Window);
    RunRequest(outcome_, [&](std::wstring& errorText) {
        // A damaged or hostile archive is found before anything is written:
        // the library writes the members it could decode before the damage.
        if (!inputs_.TestOnly && inputs_.TargetFolder.empty()) throw EEngineError(L"Unable to create directory");
        const bool tested = TestArchiveFile(inputs_.Archive, inputs_.Password, errorText, ExtractProgress);
        if (inputs_.TestOnly || !tested) return tested;
        return ExtractArchiveFiles(inputs_.Archive, inputs_.Password, inputs_.TargetFolder, inputs_.ExtractOption,
                                   inputs_.OverwriteAll, errorText, nullptr, ExtractProgress);
    });
}

TDirectCompressMedia::TDirectCompressMedia()
    : TWorkerThread(DirectCompressWorker, DirectCompressInputs.Window), inputs_(DirectCompressInputs) {}

void TDirectCompressMedia::Execute() {
    compressWindow.store(inputs_.Window);
    RunRequest(outcome_, [&](std::wstring& errorText) {
        ArchiveList include = SplitArchiveItems(inputs_.IncludeText);
        ArchiveList exclude = SplitArchiveItems(inputs_.ExcludeText);
        return CreateArchiveFiles(inputs_.Archive, inputs_.Password, inputs_.Switches, inputs_.Mode, inputs_.Update,
                                  errorText, &include, &exclude, CompressProgress);
    });
}

TDirectDeleteMedia::TDirectDeleteMedia()
    : TWorkerThread(DirectDeleteWorker, DirectDeleteInputs.Window), inputs_(DirectDeleteInputs) {}

void TDirectDeleteMedia::Execute() {
    deleteWindow.store(inputs_.Window);
    RunRequest(outcome_, [&](std::wstring& errorText) {
        ArchiveList members = SplitArchiveItems(inputs_.MembersText);
        return DeleteArchiveFiles(inputs_.Archive, inputs_.Password, errorText, &members, DeleteProgress);
    });
}

}  // namespace kf
