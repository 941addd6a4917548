#pragma once
// The process's temporary folder ("TMP" and "TEMP", which GetTempPathW and
// the programs it starts read) moved to a folder for the life of the
// object, and the values before restored at its end (a variable that was
// not set is cleared again).
#include <optional>
#include <string>

namespace kf {

class TTemporaryFolderFrame {
public:
    explicit TTemporaryFolderFrame(const std::wstring& folder);
    ~TTemporaryFolderFrame();
    TTemporaryFolderFrame(const TTemporaryFolderFrame&) = delete;
    TTemporaryFolderFrame& operator=(const TTemporaryFolderFrame&) = delete;

private:
    std::optional<std::wstring> tmp_, temp_;  // nothing: the variable was not set
};

}  // namespace kf
