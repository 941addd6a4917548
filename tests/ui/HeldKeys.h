#pragma once
// Holds keys down in the thread's keyboard state (what the designer reads
// for Ctrl, Shift and Alt) until the end of the scope.
#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace kf::test {

class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<BYTE> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        for (BYTE key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256];
};

}  // namespace kf::test
