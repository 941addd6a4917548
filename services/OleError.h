#pragma once
// Failed COM calls raised as errors that carry the HRESULT and its text.
#include <windows.h>

#include "engine/EngineError.h"

namespace kf {

class EOleSysError : public EEngineError {
public:
    explicit EOleSysError(HRESULT result);
    HRESULT ErrorCode() const { return result_; }

private:
    HRESULT result_;
};

// Raises EOleSysError when Result is a failure; returns it otherwise.
HRESULT OleCheck(HRESULT result);

}  // namespace kf
