#pragma once
// The send side's chain of fixed-size byte blocks: what a socket sends is
// appended here and handed to WinSock as far as WinSock takes it; emptied
// blocks are kept for reuse instead of being freed.
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kf {

class TIcsBuffer {
public:
    // A size of 0 or less gives the default block of 1460 bytes.
    explicit TIcsBuffer(int size);
    int Size() const { return static_cast<int>(data_.size()); }
    // Copies as much of Data + Offset as fits after the written bytes.
    int Write(const void* data, int offset, int len);
    // The held bytes from the first unread one; 0 when the block is empty.
    int Peek(const char*& ptr) const;
    // Takes up to Len bytes out; an emptied block starts over at 0.
    int Remove(int len);
    int DataLength() const { return writePos_ - readPos_; }

private:
    std::vector<char> data_;
    int writePos_ = 0;
    int readPos_ = 0;
};

class TIcsBufferHandler {
public:
    int BufSize() const { return bufSize_; }
    void SetBufSize(int size) { bufSize_ = size; }

    void Write(const void* data, int len);
    int Peek(const char*& ptr) const;
    // Raises EEngineError for a negative Len or when nothing is held.
    void Remove(int len);
    bool IsEmpty() const;
    void DeleteAllData();
    int BlockCount() const { return static_cast<int>(dataList_.size()); }

    // Held around every use by the socket; recursive, as a send handler may
    // send again while the buffer is being emptied.
    std::recursive_mutex& Lock() { return lock_; }

private:
    TIcsBuffer& NewBlockForWriting();

    std::deque<std::unique_ptr<TIcsBuffer>> dataList_;
    std::deque<std::unique_ptr<TIcsBuffer>> freeList_;
    int bufSize_ = 1460;
    std::recursive_mutex lock_;
};

}  // namespace kf
