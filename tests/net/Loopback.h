#pragma once
// What the socket tests share: the ports of the loopback servers that
// loopback_servers.py started, and a wait that handles the thread's
// messages until a condition holds.
#include "engine/platform/MessagePump.h"
#include "net/SocketError.h"
#include "net/WSocket.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace kf::test {

inline std::wstring ServerPort(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::wstring(value, value + strlen(value)) : std::wstring();
}
inline std::wstring TalkPort() { return ServerPort("KF_NET_TALK_PORT"); }
inline std::wstring BlackholePort() { return ServerPort("KF_NET_BLACKHOLE_PORT"); }
inline std::wstring RefusedPort() { return ServerPort("KF_NET_REFUSED_PORT"); }

// Whether a server could listen on Port of 127.0.0.1 now. A port where
// nothing listens must stay held by the servers' script for the whole run:
// one it let go could be taken by a server of another program beside it.
inline bool PortBindable(const std::wstring& port) {
    TCustomWSocket probe;
    probe.SetAddr(L"127.0.0.1");
    probe.SetPort(port);
    try {
        probe.Listen();
    } catch (const ESocketException&) {
        return false;
    }
    return probe.State() == TSocketState::wsListening;
}

// Handles messages until Done holds; false when it still does not after
// LimitMs (a guard against a hung test, not a timeout any test waits for).
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        ProcessPendingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

}  // namespace kf::test
