#pragma once
// Puts a replacement into one of the process-wide seams (the undo record's
// append, the cache folder's creation, the trace file's opener) and the
// former one back when the scope ends, also on a failed ASSERT's return.
namespace kf::test {

template <typename T>
class TSeamGuard {
public:
    using TSetter = T (*)(T);
    TSeamGuard(TSetter set, T replacement) : set_(set), previous_(set(replacement)) {}
    ~TSeamGuard() { set_(previous_); }
    TSeamGuard(const TSeamGuard&) = delete;
    TSeamGuard& operator=(const TSeamGuard&) = delete;

private:
    TSetter set_;
    T previous_;
};

}  // namespace kf::test
