#pragma once
// 7-Zip's callbacks while an archive is created, updated or has members
// deleted: progress and stop, the query about unreadable files, the
// password, and the first failure.
#include "archive/ArchiveOpener.h"
#include "archive/PasswordSource.h"
#include "archive/ProgressReporter.h"
#include "archive/SevenZip.h"

#include <atomic>
#include <mutex>

namespace kf::zov {

class UpdateCallback final : public IUpdateCallbackUI2, public OpenCallback {
public:
    UpdateCallback(PasswordSource& password, ArchiveProgressCallback progress, ArchiveQueryCallback query);

    uint32_t Failure() const { return failure_; }
    bool Stopped() const { return progress_.Stopped(); }

    // IDirItemsCallback
    HRESULT ScanError(const FString& path, DWORD systemError) override;
    HRESULT ScanProgress(const CDirItemsStat&, const FString&, bool) override { return S_OK; }

    // IUpdateCallbackUI
    HRESULT WriteSfx(const wchar_t*, UInt64) override { return S_OK; }
    HRESULT SetTotal(UInt64 size) override;
    HRESULT SetCompleted(const UInt64* completeValue) override;
    HRESULT SetRatioInfo(const UInt64*, const UInt64*) override { return S_OK; }
    HRESULT CheckBreak() override { return progress_.Stopped() ? E_ABORT : S_OK; }
    HRESULT SetNumItems(const CArcToDoStat&) override { return S_OK; }
    HRESULT GetStream(const wchar_t* name, bool isDir, bool isAnti, UInt32 mode) override;
    HRESULT OpenFileError(const FString& path, DWORD systemError) override;
    HRESULT ReadingFileError(const FString& path, DWORD systemError) override;
    HRESULT SetOperationResult(Int32) override { return S_OK; }
    HRESULT ReportExtractResult(Int32 result, Int32 encrypted, const wchar_t*) override;
    HRESULT ReportUpdateOperation(UInt32, const wchar_t*, bool) override { return S_OK; }
    HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) override;
    HRESULT CryptoGetTextPassword(BSTR* password) override { return password_.GetBstr(password); }
    HRESULT ShowDeleteFile(const wchar_t*, bool) override { return S_OK; }

    // IUpdateCallbackUI2
    HRESULT OpenResult(const CCodecs*, const CArchiveLink& link, const wchar_t*, HRESULT result) override;
    HRESULT StartScanning() override { return S_OK; }
    HRESULT FinishScanning(const CDirItemsStat&) override { return S_OK; }
    HRESULT StartOpenArchive(const wchar_t*) override { return S_OK; }
    HRESULT StartArchive(const wchar_t*, bool) override { return S_OK; }
    HRESULT FinishArchive(const CFinishArchiveStat&) override { return S_OK; }
    HRESULT DeletingAfterArchiving(const FString&, bool) override { return S_OK; }
    HRESULT FinishDeletingAfterArchiving() override { return S_OK; }
    HRESULT MoveArc_Start(const wchar_t*, const wchar_t*, UInt64, Int32) override { return S_OK; }
    HRESULT MoveArc_Progress(UInt64, UInt64) override { return CheckBreak(); }
    HRESULT MoveArc_Finish() override { return S_OK; }

private:
    HRESULT AskAboutUnreadable(DWORD systemError, HRESULT skip);
    void Fail(uint32_t code);

    PasswordSource& password_;
    ProgressReporter progress_;
    ArchiveQueryCallback query_;
    std::mutex queryLock_;
    std::atomic<uint32_t> failure_ = kArchiveErrorNone;
};

}  // namespace kf::zov
