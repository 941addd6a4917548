#pragma once
// The process's current folder moved to a folder for the life of the object
// and the one before restored at its end. An empty folder leaves the current
// folder alone at both ends. Failures of either change are ignored: callers
// run their step in whatever folder they got.
#include <string>

namespace kf {

class TCurrentFolderFrame {
public:
    explicit TCurrentFolderFrame(const std::wstring& folder);
    ~TCurrentFolderFrame();
    TCurrentFolderFrame(const TCurrentFolderFrame&) = delete;
    TCurrentFolderFrame& operator=(const TCurrentFolderFrame&) = delete;

private:
    std::wstring previous_;  // empty: nothing to restore
};

}  // namespace kf
