#pragma once
// The native install engine's worker: one immediate operation, the queued
// block ("DELAYEDINSTALL"), or the replay of the native logs ("UNINSTALL",
// "ROLLBACK"); the operation frame with its trace tags, the progress
// counter, the error policy with its prompt and the overwrite decision.
#include "engine/core/TextList.h"
#include "engine/records/NativeReplay.h"
#include "workers/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kf {

// Left by the engine thread: 1 success, 0 failure, -1 exception; and the
// error text of an exception.
extern std::atomic<int> NativeResult;
std::wstring NativeErrorText();
void SetNativeErrorText(std::wstring_view text);

// The answers of the engine's five-button prompts.
enum class TPromptAnswer { Yes, No, Cancel, YesToAll, NoToAll };

// The error and overwrite prompts; the default shows them on the main thread.
class INativePrompts {
public:
    virtual ~INativePrompts() = default;
    virtual TPromptAnswer AskError(const std::wstring& text) = 0;
    virtual TPromptAnswer AskOverwrite(const std::wstring& text) = 0;
};
// Null restores the real prompts (tests).
void SetNativePrompts(INativePrompts* prompts);

// Test seam for injected faults: with FailAt set to N, the Nth attempt of
// a system change (every action of RetryLoop: files, folders, registry
// values) counted from the last reset fails with ERROR_WRITE_FAULT, without
// being made. Zero, the default, turns it off. AfterAttempt, when set, is
// called on the worker after each attempt, the change made or not: the
// moment a worker given up there would leave the system and the undo
// entries kept in memory.
struct TNativeFaults {
    std::atomic<long> FailAt{0};
    std::atomic<long> Attempts{0};
    std::function<void()> AfterAttempt;
    void Reset(long failAt) {
        Attempts = 0;
        FailAt = failAt;
    }
};
extern TNativeFaults NativeFaults;

class TNativeThread : public TWorkerThread, public INativeReplayHost {
public:
    TNativeThread(TWorkerSlot& slot, std::wstring operation, std::wstring arguments, ListSet lists,
                  const TTextList* keys, int lineIndex);

    std::wstring Operation;
    std::wstring Arguments;
    ListSet Lists;
    const TTextList* Keys;
    int LineIndex;
    bool Delayed = false;
    // Copied bytes count as progress (the operations that copy payload files).
    bool CountCopiedBytes = false;

    // Runs Operation with Arguments inside its trace tags; false on an
    // abort, cancel or termination.
    bool PerformNativeOperations();
    // Runs another operation inside this one (a missing folder, a registry value).
    bool PerformNested(std::wstring operation, std::wstring arguments);

    bool AddNativeProgress(std::wstring_view text, long long amount) override;
    bool HandleOperationError(std::wstring_view text, bool& retry, DWORD errorCode) override;
    INativeAdminUndo& AdminUndo() override;
    // True to cancel; Copy tells whether Source goes over an existing Target.
    bool AskOverwrite(const std::wstring& source, const std::wstring& target, bool& copy);
    void BackupNativeProgress();
    void RestoreNativeProgress();
    // The system's copy-progress callback; user data is the thread.
    static DWORD CALLBACK NativeCopyProgress(LARGE_INTEGER total, LARGE_INTEGER transferred, LARGE_INTEGER,
                                             LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, LPVOID data);
    uint64_t CopyProgressLast = 0;

    // The retry loop of every operation: Action gives a system error code
    // (0 success) and is repeated as the error policy says; Acceptable, when
    // given, turns a failure into success. False on failure; Abort set when
    // the policy aborted or the worker was asked to terminate.
    bool RetryLoop(const std::wstring& details, const std::function<DWORD()>& action, bool& abort,
                   const std::function<bool()>& acceptable = nullptr);

protected:
    void Execute() override;

private:
    void RunReplay();
    void RunDelayed();
    void RunImmediate();
};

// "Version" and date texts of two files and whether Source is newer (a
// higher version, or a later time when Target has no version).
struct TFileAge {
    std::wstring SourceVersion, TargetVersion, SourceDate, TargetDate;
};
bool IsSourceNewer(const std::wstring& source, const std::wstring& target, TFileAge& age);

}  // namespace kf
