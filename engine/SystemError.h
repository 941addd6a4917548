#pragma once
// Errors of the operating system: their text from the system's message table
// and the exception that carries text and code.
#include "engine/EngineError.h"

#include <string>

namespace kf {

class EOSError : public EEngineError {
public:
    explicit EOSError(unsigned long errorCode);
    unsigned long ErrorCode() const { return errorCode_; }

private:
    unsigned long errorCode_;
};

// The system's text for an error code, without its line break.
std::wstring SystemErrorText(unsigned long errorCode);
// Raises EOSError for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();

}  // namespace kf
