#pragma once
// The process's working folder changed for the life of the object; the one
// before comes back at its end when it still exists.
#include <string>

namespace kf {

class TWorkingFolder {
public:
    // An empty Folder changes nothing.
    explicit TWorkingFolder(const std::wstring& folder);
    ~TWorkingFolder();
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::wstring saved_;
};

}  // namespace kf
