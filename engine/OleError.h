#pragma once
// Failed COM calls raised as errors that carry the HRESULT and its text.
#include <windows.h>

#include "engine/SystemError.h"

namespace kf {

// An operating-system error whose code is the HRESULT.
class EOleSysError : public EOSError {
public:
    explicit EOleSysError(HRESULT result) : EOSError(static_cast<unsigned long>(result)) {}
    HRESULT ErrorCode() const { return static_cast<HRESULT>(EOSError::ErrorCode()); }
};

// Raises EOleSysError when Result is a failure; returns it otherwise.
HRESULT OleCheck(HRESULT result);

}  // namespace kf
