#include "net/ByteStreams.h"

#include "engine/core/EngineError.h"
#include "engine/platform/SystemError.h"

#include <algorithm>
#include <cstring>

namespace kf {

size_t TMemoryStream::Read(void* buffer, size_t count) {
    if (position_ >= bytes_.size()) return 0;
    count = std::min(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

void TMemoryStream::Write(const void* data, size_t count) {
    if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

void TMemoryStream::SetSize(int64_t size) {
    bytes_.resize(static_cast<size_t>(size));
    position_ = std::min(position_, bytes_.size());
}

namespace {

void Check(BOOL ok) {
    if (!ok) RaiseLastOSError();
}

}  // namespace

size_t THandleStream::Read(void* buffer, size_t count) {
    DWORD read = 0;
    Check(ReadFile(file_.Get(), buffer, static_cast<DWORD>(std::min<size_t>(count, 1u << 30)), &read, nullptr));
    return read;
}

void THandleStream::Write(const void* data, size_t count) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        DWORD written = 0;
        Check(WriteFile(file_.Get(), bytes, static_cast<DWORD>(std::min<size_t>(count, 1u << 30)), &written, nullptr));
        bytes += written;
        count -= written;
    }
}

int64_t THandleStream::Position() const {
    LARGE_INTEGER position{};
    Check(SetFilePointerEx(file_.Get(), {}, &position, FILE_CURRENT));
    return position.QuadPart;
}

void THandleStream::Seek(int64_t position) {
    LARGE_INTEGER target{};
    target.QuadPart = position;
    Check(SetFilePointerEx(file_.Get(), target, nullptr, FILE_BEGIN));
}

int64_t THandleStream::Size() const {
    LARGE_INTEGER size{};
    Check(GetFileSizeEx(file_.Get(), &size));
    return size.QuadPart;
}

void THandleStream::SetSize(int64_t size) {
    int64_t position = Position();
    Seek(size);
    Check(SetEndOfFile(file_.Get()));
    Seek(std::min(position, size));
}

void TBoundedStream::Write(const void* data, size_t count) {
    if (Position() + static_cast<int64_t>(count) > limit_)
        throw EEngineError(L"The document is longer than its length of " + std::to_wstring(limit_) + L" bytes");
    stream_.Write(data, count);
}

}  // namespace kf
