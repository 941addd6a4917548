#include "engine/TraceLog.h"

#include <algorithm>
#include <utility>

#include "engine/UniqueHandle.h"

namespace kf {

namespace {

bool WriteAll(HANDLE file, const void* data, size_t bytes) {
    const char* next = static_cast<const char*>(data);
    while (bytes > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes, 1u << 30)), written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written != chunk) return false;
        next += chunk;
        bytes -= chunk;
    }
    return true;
}

UniqueHandle OpenTraceFile(const std::wstring& fileName, DWORD disposition) {
    return UniqueHandle(CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

void TTraceLog::SetFileName(std::wstring_view fileName) {
    std::lock_guard guard(lock_);
    fileName_ = fileName;
}

std::wstring TTraceLog::FileName() const {
    std::lock_guard guard(lock_);
    return fileName_;
}

void TTraceLog::Append(std::wstring_view text) noexcept {
    try {
        std::lock_guard guard(lock_);
        if (fileName_.empty()) return;
        if (std::exchange(firstWrite_, false)) OpenTraceFile(fileName_, CREATE_ALWAYS);
        UniqueHandle file = OpenTraceFile(fileName_, OPEN_ALWAYS);
        if (file && SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_END))
            WriteLogText(file.Get(), text);
    } catch (...) {
        // The trace never disturbs its caller: a line that cannot be
        // written is lost.
    }
}

bool TTraceLog::TakeFirstWrite() {
    std::lock_guard guard(lock_);
    return std::exchange(firstWrite_, false);
}

TTraceLog& Trace() {
    static TTraceLog trace;
    return trace;
}

void AppendLogLine(std::wstring_view text) noexcept { Trace().Append(text); }

bool WriteLogText(HANDLE file, std::wstring_view text) {
    static constexpr wchar_t kLineEnd[] = {L'\r', L'\n'};
    return WriteAll(file, text.data(), text.size() * sizeof(wchar_t)) && WriteAll(file, kLineEnd, sizeof(kLineEnd));
}

}  // namespace kf
