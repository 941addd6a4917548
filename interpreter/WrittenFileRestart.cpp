#include "interpreter/WrittenFileRestart.h"

#include "engine/platform/RestartQueue.h"
#include "engine/platform/SystemError.h"

namespace kf {

std::wstring KeepWrittenFileAtRestart(const std::wstring& path) {
    const DWORD error = KeepFileAtRestart(path);
    if (error == 0) return {};
    return L"\"" + path + L"\" was written, but stays queued for deletion at the next restart: " +
           SystemErrorText(error);
}

}  // namespace kf
