#pragma once
// The byte streams the HTTP client reads request bodies from and writes
// documents to: a stream in memory and one over a file handle. The client
// writes at the stream's current position; its caller positions it.
#include "engine/core/UniqueHandle.h"

#include <cstdint>
#include <string>

namespace kf {

class TStream {
public:
    virtual ~TStream() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual void Write(const void* data, size_t count) = 0;
    virtual int64_t Position() const = 0;
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
    // Cuts or extends the stream; the position stays unless it lies beyond the end.
    virtual void SetSize(int64_t size) = 0;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    int64_t Position() const override { return static_cast<int64_t>(position_); }
    void Seek(int64_t position) override { position_ = static_cast<size_t>(position); }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    void SetSize(int64_t size) override;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    size_t position_ = 0;
};

// A stream over an open file handle, which it owns. Failures raise EOSError.
class THandleStream : public TStream {
public:
    explicit THandleStream(UniqueHandle file) : file_(std::move(file)) {}
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    int64_t Position() const override;
    void Seek(int64_t position) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;

private:
    UniqueHandle file_;
};

// Another stream, each call passed on: the base of a stream that watches
// or limits what reaches the one below.
class TStreamOver : public TStream {
public:
    explicit TStreamOver(TStream& stream) : stream_(stream) {}
    size_t Read(void* buffer, size_t count) override { return stream_.Read(buffer, count); }
    void Write(const void* data, size_t count) override { stream_.Write(data, count); }
    int64_t Position() const override { return stream_.Position(); }
    void Seek(int64_t position) override { stream_.Seek(position); }
    int64_t Size() const override { return stream_.Size(); }
    void SetSize(int64_t size) override { stream_.SetSize(size); }

protected:
    TStream& stream_;
};

// Another stream that may not grow past a limit: a write that would take
// it there raises EEngineError and writes nothing.
class TBoundedStream : public TStreamOver {
public:
    TBoundedStream(TStream& stream, int64_t limit) : TStreamOver(stream), limit_(limit) {}
    void SetLimit(int64_t limit) { limit_ = limit; }
    void Write(const void* data, size_t count) override;

private:
    int64_t limit_;
};

}  // namespace kf
