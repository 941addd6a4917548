#pragma once
// The one exception base of the engine: errors the engine raises carry
// their message text and are caught where a run catches them (the command
// loop, the main block).
#include <exception>
#include <string>

namespace kf {

class EEngineError : public std::exception {
public:
    explicit EEngineError(std::wstring message);
    const std::wstring& Message() const { return message_; }
    // The message in UTF-8, so that whatever reports an uncaught error names it.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::wstring message_;
    std::string what_;
};

// A value that cannot be converted or assigned as asked.
class EConvertError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// An input/output failure that carries the system's error code.
class EInOutError : public EEngineError {
public:
    EInOutError(std::wstring message, unsigned long errorCode)
        : EEngineError(std::move(message)), errorCode_(errorCode) {}
    unsigned long ErrorCode() const { return errorCode_; }

private:
    unsigned long errorCode_;
};

}  // namespace kf
