#pragma once
// Errors of the operating system: their text from the system's message table
// and the exception that carries text and code.
#include "engine/core/EngineError.h"

#include <string>

namespace kf {

class EOSError : public EEngineError {
public:
    explicit EOSError(unsigned long errorCode);
    // Message in place of the system's text; an empty one keeps the system's.
    EOSError(unsigned long errorCode, const std::wstring& message);
    unsigned long ErrorCode() const { return errorCode_; }

private:
    unsigned long errorCode_;
};

// The system's text for an error code, without its line break.
std::wstring SystemErrorText(unsigned long errorCode);
// A file or a folder on its way that is not there, as opposed to one that
// is there but cannot be opened.
bool IsMissingFileError(unsigned long errorCode);
// Raises EOSError for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();

}  // namespace kf
