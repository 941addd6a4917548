#pragma once
// Errors of the GUI class layer, all of the engine's one exception base.
#include "engine/core/EngineError.h"
#include "engine/core/ReadError.h"

namespace kf {

// The text form of a form file could not be parsed.
class EParserError : public EReadError {
    using EReadError::EReadError;
};
// A component name, owner or class registration was refused.
class EComponentError : public EEngineError {
    using EEngineError::EEngineError;
};
// An operation that the object's state does not allow.
class EInvalidOperation : public EEngineError {
    using EEngineError::EEngineError;
};

// The start of the message of every refused component stream: damaged,
// truncated, or carrying a length or count beyond its end (the parser adds
// the offset).
inline constexpr wchar_t InvalidStreamFormat[] = L"Invalid stream format";

}  // namespace kf
