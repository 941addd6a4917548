#pragma once
// The one exception base of the engine: errors the engine raises carry
// their message text and are caught where a run catches them (the command
// loop, the main block).
#include <exception>
#include <string>

namespace kf {

class EEngineError : public std::exception {
public:
    explicit EEngineError(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& Message() const { return message_; }
    const char* what() const noexcept override { return "engine error"; }

private:
    std::wstring message_;
};

// A value that cannot be converted or assigned as asked.
class EConvertError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

}  // namespace kf
