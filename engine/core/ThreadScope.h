#pragma once
// A thread's setting for the life of a scope: a worker's steps deep below a
// command read what the command set up, without every call between them
// passing it on.
#include <utility>

namespace kf {

// Sets Slot (a thread_local) to Value and puts back what it held before.
template <class T>
class TThreadScope {
public:
    TThreadScope(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
    ~TThreadScope() { slot_ = std::move(saved_); }
    TThreadScope(const TThreadScope&) = delete;
    TThreadScope& operator=(const TThreadScope&) = delete;

private:
    T& slot_;
    T saved_;
};

}  // namespace kf
