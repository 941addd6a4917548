#include "net/NetLogger.h"

#include "engine/core/Text.h"
#include "engine/platform/SystemError.h"

#include <cstdio>

namespace kf {

namespace {

[[noreturn]] void RaiseFileError() { throw ELoggerException(SystemErrorText(GetLastError())); }

void WriteAll(HANDLE file, const void* data, size_t size) {
    DWORD written = 0;
    if (size && (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
        RaiseFileError();
}

struct StampToken {
    const wchar_t* token;
    int width;
    WORD SYSTEMTIME::*field;
};

constexpr StampToken kStampTokens[] = {
    {L"yyyy", 4, &SYSTEMTIME::wYear},   {L"zzz", 3, &SYSTEMTIME::wMilliseconds}, {L"hh", 2, &SYSTEMTIME::wHour},
    {L"nn", 2, &SYSTEMTIME::wMinute},   {L"ss", 2, &SYSTEMTIME::wSecond},        {L"mm", 2, &SYSTEMTIME::wMonth},
    {L"dd", 2, &SYSTEMTIME::wDay},
};

}  // namespace

TIcsLogger::~TIcsLogger() {
    std::map<const void*, std::function<void()>> linked;
    {
        std::lock_guard guard(lock_);
        destroying_ = true;
        linked.swap(linked_);
        file_.Reset();
    }
    for (auto& [component, onGone] : linked) onGone();
}

std::wstring TIcsLogger::FormatStamp(const SYSTEMTIME& time) const {
    std::wstring out;
    const std::wstring& format = TimeStampFormatString;
    for (size_t i = 0; i < format.size();) {
        const StampToken* match = nullptr;
        for (const StampToken& token : kStampTokens)
            if (format.compare(i, wcslen(token.token), token.token) == 0) {
                match = &token;
                break;
            }
        if (!match) {
            out += format[i++];
            continue;
        }
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%0*u", match->width, static_cast<unsigned>(time.*(match->field)));
        out += digits;
        i += wcslen(match->token);
    }
    return out;
}

std::wstring TIcsLogger::LineLocked(const std::wstring& msg, bool stamp) const {
    if (!stamp) return msg;
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatStamp(now) + TimeStampSeparator + msg;
}

void TIcsLogger::WriteLine(const void* sender, TLogOption option, const std::wstring& msg) {
    std::lock_guard guard(lock_);
    if (destroying_) return;
    bool stamp = options_ & LogOptionBit(TLogOption::loAddStamp);
    if ((options_ & LogOptionBit(TLogOption::loDestEvent)) && onLogEvent_)
        onLogEvent_(sender, option, LineLocked(msg, stamp));
    if (options_ & LogOptionBit(TLogOption::loDestOutDebug)) OutputDebugStringW(LineLocked(msg, stamp).c_str());
    if (options_ & LogOptionBit(TLogOption::loDestFile)) WriteFileLocked(LineLocked(msg, stamp));
}

bool TIcsLogger::Enabled(TLogOption option) const {
    std::lock_guard guard(lock_);
    return static_cast<int>(option) <= 15 && (options_ & LogOptionBit(option));
}

void TIcsLogger::OpenFileLocked() {
    file_.Reset();
    if (fileName_.empty()) throw ELoggerException(L"File name empty");
    file_.Reset(CreateFileW(fileName_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) RaiseFileError();
    HANDLE file = file_.Get();
    unsigned char head[2] = {};
    DWORD read = 0;
    if (fileOption_ == TLogFileOption::lfoOverwrite) {
        if (!SetEndOfFile(file)) RaiseFileError();
    } else if (!ReadFile(file, head, 2, &read, nullptr)) {
        RaiseFileError();
    }
    if (fileOption_ == TLogFileOption::lfoOverwrite || read == 0) {
        fileIsUtf16_ = fileEncoding_ == TLogFileEncoding::lfeUtf16;
        if (fileIsUtf16_) WriteAll(file, "\xFF\xFE", 2);
    } else {
        fileIsUtf16_ = read == 2 && head[0] == 0xFF && head[1] == 0xFE;
    }
    if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        RaiseFileError();
}

void TIcsLogger::WriteFileLocked(const std::wstring& line) {
    if (!file_) OpenFileLocked();
    std::wstring text = line + L"\r\n";
    if (fileIsUtf16_) {
        WriteAll(file_.Get(), text.data(), text.size() * sizeof(wchar_t));
    } else {
        std::string bytes = WideToUtf8(text);
        WriteAll(file_.Get(), bytes.data(), bytes.size());
    }
}

void TIcsLogger::LinkComponent(const void* component, std::function<void()> onGone) {
    std::lock_guard guard(lock_);
    linked_[component] = std::move(onGone);
}

void TIcsLogger::UnlinkComponent(const void* component) {
    std::lock_guard guard(lock_);
    linked_.erase(component);
}

void TIcsLogger::CloseFile() {
    std::lock_guard guard(lock_);
    file_.Reset();
}

TLogOptions TIcsLogger::LogOptions() const {
    std::lock_guard guard(lock_);
    return options_;
}

void TIcsLogger::SetLogOptions(TLogOptions options) {
    std::lock_guard guard(lock_);
    options_ = options;
}

void TIcsLogger::SetOnIcsLogEvent(TIcsLogEvent handler) {
    std::lock_guard guard(lock_);
    onLogEvent_ = std::move(handler);
}

std::wstring TIcsLogger::LogFileName() const {
    std::lock_guard guard(lock_);
    return fileName_;
}

void TIcsLogger::SetLogFileName(const std::wstring& name) {
    std::lock_guard guard(lock_);
    if (name == fileName_) return;
    file_.Reset();
    fileName_ = name;
}

void TIcsLogger::SetLogFileOption(TLogFileOption option) {
    std::lock_guard guard(lock_);
    fileOption_ = option;
}

void TIcsLogger::SetLogFileEncoding(TLogFileEncoding encoding) {
    std::lock_guard guard(lock_);
    fileEncoding_ = encoding;
}

}  // namespace kf
