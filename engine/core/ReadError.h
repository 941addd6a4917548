#pragma once
// Stored data (a record stream, a component stream, a form file) that does
// not have the form its reader expects.
#include "engine/core/EngineError.h"

namespace kf {

class EReadError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

}  // namespace kf
