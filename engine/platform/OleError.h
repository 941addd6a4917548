#pragma once
// Failed COM calls raised as errors that carry the HRESULT and its text.
#include <windows.h>

#include "engine/platform/SystemError.h"

namespace kf {

// An operating-system error whose code is the HRESULT.
class EOleSysError : public EOSError {
public:
    explicit EOleSysError(HRESULT result) : EOSError(static_cast<unsigned long>(result)) {}
    // Message in place of the system's text; an empty one keeps the system's.
    EOleSysError(HRESULT result, const std::wstring& message) : EOSError(static_cast<unsigned long>(result), message) {}
    HRESULT ErrorCode() const { return static_cast<HRESULT>(EOSError::ErrorCode()); }
};

// Raises the failure (RaiseSafecallError: with the object's own error text
// when it gave one) when Result is a failure; returns it otherwise.
HRESULT OleCheck(HRESULT result);

}  // namespace kf
