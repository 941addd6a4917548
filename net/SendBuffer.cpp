#include "net/SendBuffer.h"

#include "engine/core/EngineError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kf {

TIcsBuffer::TIcsBuffer(int size) : data_(static_cast<size_t>(size > 0 ? size : 1460)) {}

int TIcsBuffer::Write(const void* data, int offset, int len) {
    int room = Size() - writePos_;
    if (room < 1) return 0;
    int n = std::min(room, len);
    std::memcpy(data_.data() + writePos_, static_cast<const char*>(data) + offset, static_cast<size_t>(n));
    writePos_ += n;
    return n;
}

int TIcsBuffer::Peek(const char*& ptr) const {
    if (DataLength() <= 0) return 0;
    ptr = data_.data() + readPos_;
    return DataLength();
}

int TIcsBuffer::Remove(int len) {
    if (DataLength() <= 0) return 0;
    int n = std::min(len, DataLength());
    readPos_ += n;
    if (readPos_ == writePos_) readPos_ = writePos_ = 0;
    return n;
}

TIcsBuffer& TIcsBufferHandler::NewBlockForWriting() {
    if (freeList_.empty()) {
        dataList_.push_back(std::make_unique<TIcsBuffer>(bufSize_));
    } else {
        dataList_.push_back(std::move(freeList_.front()));
        freeList_.pop_front();
    }
    return *dataList_.back();
}

void TIcsBufferHandler::Write(const void* data, int len) {
    TIcsBuffer* block = dataList_.empty() ? &NewBlockForWriting() : dataList_.back().get();
    int offset = 0;
    while (len > 0) {
        int written = block->Write(data, offset, len);
        offset += written;
        len -= written;
        if (len > 0) block = &NewBlockForWriting();
    }
}

int TIcsBufferHandler::Peek(const char*& ptr) const { return dataList_.empty() ? 0 : dataList_.front()->Peek(ptr); }

void TIcsBufferHandler::Remove(int len) {
    if (len < 0) throw EEngineError(L"TIcsBufferHandler.Remove: Invalid Len " + std::to_wstring(len));
    if (dataList_.empty()) throw EEngineError(L"TIcsBufferHandler.Remove: nothing to remove");
    dataList_.front()->Remove(len);
    if (dataList_.front()->DataLength() == 0) {
        freeList_.push_front(std::move(dataList_.front()));
        dataList_.pop_front();
    }
}

bool TIcsBufferHandler::IsEmpty() const { return dataList_.empty() || dataList_.front()->DataLength() == 0; }

void TIcsBufferHandler::DeleteAllData() {
    while (!dataList_.empty()) {
        dataList_.front()->Remove(dataList_.front()->DataLength());
        freeList_.push_front(std::move(dataList_.front()));
        dataList_.pop_front();
    }
}

}  // namespace kf
