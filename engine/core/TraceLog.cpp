#include "engine/core/TraceLog.h"

#include "engine/core/SecretValues.h"

#include <atomic>
#include <utility>

namespace kf {

namespace {

// The line and its CR LF in one write, so that an appending write puts the
// whole line at the end of the file, whoever else appends.
bool WriteLine(HANDLE file, std::wstring_view text) {
    std::wstring line;
    line.reserve(text.size() + 2);
    line.append(text).append(L"\r\n");
    const size_t bytes = line.size() * sizeof(wchar_t);
    DWORD written = 0;
    return bytes <= MAXDWORD && WriteFile(file, line.data(), static_cast<DWORD>(bytes), &written, nullptr) &&
           written == bytes;
}

UniqueHandle OpenTraceFile(const std::wstring& fileName, bool empty) {
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (empty)
        UniqueHandle(CreateFileW(fileName.c_str(), GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return UniqueHandle(CreateFileW(fileName.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShare, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::atomic<TTraceFileOpen> traceFileOpen{OpenTraceFile};

// An error as one indented line: line breaks become spaces.
std::wstring ErrorLine(std::wstring_view text) {
    std::wstring line = L"      ";
    for (wchar_t c : text) {
        if (c != L'\r' && c != L'\n') line.push_back(c);
        else if (line.back() != L' ') line.push_back(L' ');
    }
    return line;
}

}  // namespace

TTraceFileOpen SetTraceFileOpen(TTraceFileOpen open) { return traceFileOpen.exchange(open ? open : OpenTraceFile); }

void TTraceLog::SetFileName(std::wstring_view fileName) {
    std::lock_guard guard(lock_);
    if (fileName == fileName_) return;
    fileName_ = fileName;
    file_.Reset();
}

std::wstring TTraceLog::FileName() const {
    std::lock_guard guard(lock_);
    return fileName_;
}

void TTraceLog::Append(std::wstring_view text) noexcept {
    try {
        std::lock_guard guard(lock_);
        AppendLocked(text);
    } catch (...) {
        // The trace never disturbs its caller.
    }
}

bool TTraceLog::TryAppend(std::wstring_view text) noexcept {
    try {
        std::unique_lock guard(lock_, std::try_to_lock);
        return guard.owns_lock() && AppendLocked(text);
    } catch (...) {
        return false;
    }
}

bool TTraceLog::AppendLocked(std::wstring_view text) {
    if (fileName_.empty()) return false;
    if (!file_) file_ = traceFileOpen.load()(fileName_, std::exchange(firstWrite_, false));
    // A line that cannot be written is lost; the next one opens the file
    // again (its folder may exist by then).
    if (file_ && WriteLine(file_.Get(), SecretValues().Masked(text))) return true;
    file_.Reset();
    return false;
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

void AppendLogError(std::wstring_view text) noexcept {
    try {
        Trace().Append(ErrorLine(text));
    } catch (...) {
        // Out of memory: the error box, where there is one, still says it.
    }
}

bool TryAppendLogError(std::wstring_view text) noexcept {
    try {
        return Trace().TryAppend(ErrorLine(text));
    } catch (...) {
        return false;
    }
}

}  // namespace kf
