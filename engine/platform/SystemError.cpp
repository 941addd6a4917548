#include "engine/platform/SystemError.h"

#include "engine/core/Text.h"

#include <windows.h>

namespace kf {

EOSError::EOSError(unsigned long errorCode) : EEngineError(SystemErrorText(errorCode)), errorCode_(errorCode) {}

EOSError::EOSError(unsigned long errorCode, const std::wstring& message)
    : EEngineError(message.empty() ? SystemErrorText(errorCode) : message), errorCode_(errorCode) {}

std::wstring SystemErrorText(unsigned long errorCode) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? Trim(std::wstring_view(buffer, n)) : L"System error " + std::to_wstring(errorCode);
    LocalFree(buffer);
    return text;
}

bool IsMissingFileError(unsigned long errorCode) {
    return errorCode == ERROR_FILE_NOT_FOUND || errorCode == ERROR_PATH_NOT_FOUND;
}

void RaiseLastOSError() { throw EOSError(GetLastError()); }

}  // namespace kf
