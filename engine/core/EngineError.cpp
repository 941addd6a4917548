#include "engine/core/EngineError.h"

#include "engine/core/Text.h"

namespace kf {

EEngineError::EEngineError(std::wstring message) : message_(std::move(message)), what_(WideToUtf8(message_)) {}

}  // namespace kf
