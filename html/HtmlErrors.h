#pragma once
// The errors the HTML viewer raises.
#include "engine/core/EngineError.h"

namespace kf {

class EhtException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// A caller's argument the viewer cannot work with (printing).
class EIllegalArgument : public EhtException {
public:
    using EhtException::EhtException;
};

}  // namespace kf
