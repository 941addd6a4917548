#pragma once
// A file that an operation replaces, kept aside in the run's backup place
// (its "Replace File" undo entry written first) so that a rollback can put
// it back.
#include "engine/records/PermissionOverride.h"

#include <string>

namespace kf {

class TNativeThread;

// Kept: the overwrite rule left the existing target as it is, which is no
// failure; NotCopied: the copy failed and the error policy let it go.
enum class TCopyOutcome { Copied, Kept, NotCopied, Stop };

struct TReplaced {
    std::wstring Backup;  // empty when the file stayed where it was (in use)
    // The file's own security when it was overridden; it follows the file
    // into the backup and is given to the new file too.
    TSavedSecurity Security;
};

// Moves Target into the backup place once its undo entry names the backup.
// A target in use stays where it is (it is then replaced at the next
// restart) and Backup is empty; any other failure goes through the error
// policy, and the file is not replaced.
TCopyOutcome KeepReplacedFile(TNativeThread& thread, const std::wstring& target, TReplaced& replaced);

// After a replacement that failed: puts the kept file back at once, so that
// no original waits for a rollback that may not come. True when nothing is
// left to undo.
bool PutReplacedFileBack(const std::wstring& target, TReplaced& replaced);

}  // namespace kf
