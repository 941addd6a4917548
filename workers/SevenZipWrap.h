#pragma once
// The engine's side of the archive library's interface: the target-files
// record built from a list, the default callbacks, and the two answers the
// defaults hand out (the pending password and the overwrite-all answer).
// Both answers are process-wide, as the engine runs one archive request at
// a time; they are kept under a lock all the same.
#include "archive/ZovLib.h"

#include <string>
#include <string_view>
#include <vector>

namespace kf {

// A TSZW_TARGETFILES over copies of a list's entries, valid while the
// object lives. An absent list gives the empty record.
class TargetFilesRecord {
public:
    enum class Entries { AsGiven, FileMasks };
    // FileMasks: the first "*.*" of each entry becomes "*".
    explicit TargetFilesRecord(const std::vector<std::wstring>* list, Entries kind = Entries::AsGiven);
    TargetFilesRecord(const TargetFilesRecord&) = delete;
    TargetFilesRecord& operator=(const TargetFilesRecord&) = delete;

    const TSZW_TARGETFILES* Get() const { return &record_; }

private:
    std::vector<std::wstring> texts_;
    std::vector<wchar_t*> pointers_;
    TSZW_TARGETFILES record_{};
};

BOOL ZOV_API DefaultArchiveProgress(const wchar_t* name, int64_t done, int64_t total);
int32_t ZOV_API DefaultArchiveQuery(int32_t kind, int32_t code);
// kOverwriteAll when the overwrite-all answer is set, else kOverwriteSkip.
int32_t ZOV_API DefaultArchiveOverwrite(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t);
// Hands the pending password out once (then it is cleared); 0 when there is
// none, or when it would not fit the library's buffer.
BOOL ZOV_API DefaultArchivePassword(wchar_t* buffer);

void SetPendingArchivePassword(std::wstring_view password);
void SetOverwriteAllAnswer(bool overwriteAll);

// "#" and the library's code.
std::wstring FormatArchiveErrorCode(uint32_t code);

}  // namespace kf
