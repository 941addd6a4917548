#pragma once
// The undo operations of the native replay, one per entry kind. Each works
// on the entry's data items, writes its detail lines to the trace and
// makes its progress step through the replay's host.
#include "engine/records/NativeReplay.h"
#include "engine/records/ReplayMark.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The state one entry's undo works with.
class TUndoStep {
public:
    TUndoStep(INativeReplayHost& host, std::vector<std::wstring> fields, long long weight, std::wstring platform,
              TReplayMark& mark, size_t entry);

    std::vector<std::wstring> Fields;
    // A rollback puts back what the install replaced; an uninstall removes
    // what the install wrote.
    bool Rollback = false;
    bool Abort = false;
    // A progress step returned false (a stop request).
    bool Stopped = false;

    // While Fields holds one item, that item read as comma text (at most 314 times).
    void Unwrap();
    std::wstring Field(size_t index) const { return index < Fields.size() ? Fields[index] : std::wstring(); }
    // Runs Action (a system error code, 0 for success) until it succeeds,
    // the error handling aborts or declines a retry. A failure while
    // StillPresent reports false counts as success.
    bool RetryLoop(std::wstring_view object, const std::function<DWORD()>& action,
                   const std::function<bool()>& stillPresent = nullptr);
    void Progress(std::wstring_view text, long long weight);
    // Whether the replay has been asked to stop (a progress step of nothing).
    bool StopRequested();
    void Progress(std::wstring_view text) { Progress(text, weight_); }
    // Deletes a file; one in use is set aside or deleted at the next restart.
    // With OverridePermissions the user takes the file over for the attempt.
    void RemoveFile(const std::wstring& path, bool overridePermissions = false);
    // regsvr32 /u (or "/unregserver" for a program); results not examined.
    void RunUnregistration(const std::wstring& path);
    INativeAdminUndo& Admin() { return host_.AdminUndo(); }
    // A change that a second replay must not make again (a count lowered,
    // a text taken out of a value) is announced in the record's mark before
    // it is made, with the state After (ValueState) it leaves.
    void AnnounceChange(const std::wstring& after);
    // Whether a replay stopped on this entry made its change already: the
    // value holds Now, the state that change announced.
    bool ChangeMade(const std::wstring& now) const;
    // A value's state as a change's mark compares it: its text, or none
    // for a value that is not there.
    static std::wstring ValueState(const std::optional<std::wstring>& value);

private:
    INativeReplayHost& host_;
    long long weight_;
    std::wstring platform_;
    TReplayMark& mark_;
    size_t entry_;
};

using TUndoAction = void (*)(TUndoStep& step);
struct TUndoOperation {
    std::wstring_view Name;
    bool Unwrap;
    TUndoAction Action;
};
// Null for a name outside the table.
const TUndoOperation* FindUndoOperation(std::wstring_view name);

void DetailLine(std::wstring_view object, bool deeper);

}  // namespace kf
