#pragma once
// A call on a thread of its own whose state the thread shares with the one
// that watches it: each holds a reference, so the watcher may give up a
// call that never returns (outside code, a system call that hangs) and
// leave first, and the call's thread owns all it still touches.
#include <windows.h>

#include <memory>

#include "engine/core/UniqueHandle.h"
#include "engine/platform/SystemError.h"

namespace kf {

namespace detail {

template <typename TCall, void (*Body)(TCall&)>
DWORD WINAPI RunSharedCall(void* parameter) {
    std::unique_ptr<std::shared_ptr<TCall>> owner(static_cast<std::shared_ptr<TCall>*>(parameter));
    Body(**owner);
    return 0;
}

}  // namespace detail

// Runs Body(*Call) on a new thread; raises EOSError when none starts.
template <typename TCall, void (*Body)(TCall&)>
UniqueHandle StartSharedCall(const std::shared_ptr<TCall>& call) {
    auto* share = new std::shared_ptr<TCall>(call);
    UniqueHandle thread(CreateThread(nullptr, 0, detail::RunSharedCall<TCall, Body>, share, 0, nullptr));
    if (!thread) {
        delete share;
        throw EOSError(GetLastError());
    }
    return thread;
}

}  // namespace kf
