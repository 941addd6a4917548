#pragma once
// The entry of the install commands into the native engine: an operation
// runs at once on a new engine thread while the main thread waits, or is
// queued for "Apply Changes".
#include "engine/core/TextList.h"

#include <string_view>

namespace kf {

// False only when the run was cancelled and "ABORTONERROR" reads true.
bool RunNativeSpooler(std::wstring_view operation, const ListSet& lists, const TTextList* keys, bool queue,
                      int lineIndex);
// The abort convention's rollback: with the native engine on and rollback
// enabled, "ROLLBACK" runs at once and is waited for.
void RunNativeRollback();
// Whether this run called for that rollback: what it set out to install was
// taken back (or would have been, with rollback off), so the run failed.
bool NativeRollbackCalled();
// Whether that rollback could not be made (its undo record could not be
// read): what the run changed stays on the machine.
bool NativeRollbackFailed();
void ResetNativeRollbackCalled();

}  // namespace kf
