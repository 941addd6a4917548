#pragma once
// The message of the engine error a call raises, for tests that check the
// text the user would see.
#include <functional>
#include <string>

#include "engine/core/EngineError.h"

namespace kf::test {

// The message of the Error that Call raises; "(nothing raised)" when it
// raises none. Any other error passes through and fails the test.
template <typename Error = EEngineError>
std::wstring RaisedMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.Message();
    }
    return L"(nothing raised)";
}

}  // namespace kf::test
