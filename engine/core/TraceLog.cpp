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
TJoinedText ErrorLine(std::span<const TTextPart> parts) {
    TJoinedText line = JoinedText({L"      "});
    for (const TTextPart& part : parts) {
        for (wchar_t c : part.Text()) {
            if (c != L'\r' && c != L'\n') line.Add(c, part.Own());
            else if (line.Text.back() != L' ') line.Add(L' ', part.Own());
        }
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

void TTraceLog::Append(std::initializer_list<TTextPart> parts) noexcept { AppendParts(PartsOf(parts)); }

void TTraceLog::AppendParts(std::span<const TTextPart> parts) noexcept {
    try {
        const TJoinedText line = JoinedText(parts);
        std::lock_guard guard(lock_);
        AppendLocked(line);
    } catch (...) {
        // The trace never disturbs its caller.
    }
}

void TTraceLog::Append(std::wstring_view text) noexcept { Append({TTextPart(text)}); }

void TTraceLog::AppendError(std::initializer_list<TTextPart> parts) noexcept {
    try {
        const TJoinedText line = ErrorLine(PartsOf(parts));
        std::lock_guard guard(lock_);
        AppendLocked(line);
    } catch (...) {
        // Out of memory: the error box, where there is one, still says it.
    }
}

bool TTraceLog::TryAppendError(std::initializer_list<TTextPart> parts) noexcept {
    try {
        const TJoinedText line = ErrorLine(PartsOf(parts));
        std::unique_lock guard(lock_, std::try_to_lock);
        return guard.owns_lock() && AppendLocked(line);
    } catch (...) {
        return false;
    }
}

bool TTraceLog::AppendLocked(const TJoinedText& line) {
    if (fileName_.empty()) return false;
    if (!file_) file_ = traceFileOpen.load()(fileName_, std::exchange(firstWrite_, false));
    // A line that cannot be written is lost; the next one opens the file
    // again (its folder may exist by then).
    if (file_ && WriteLine(file_.Get(), SecretValues().Masked(line.Text, line.Own))) return true;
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

void AppendLogLine(TTextPart part) noexcept { Trace().Append({part}); }

void AppendLogLine(std::initializer_list<TTextPart> parts) noexcept { Trace().Append(parts); }

void AppendLogError(TTextPart part) noexcept { Trace().AppendError({part}); }

void AppendLogError(std::initializer_list<TTextPart> parts) noexcept { Trace().AppendError(parts); }

bool TryAppendLogError(std::wstring_view text) noexcept { return Trace().TryAppendError({TTextPart(text)}); }

}  // namespace kf
