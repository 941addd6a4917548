// Connect and idle timeouts, the bandwidth limit, and a socket driven from
// a worker thread.
#include "net/ThrottledWSocket.h"
#include "tests/net/Loopback.h"

#include <gtest/gtest.h>

#include <process.h>

#include <memory>
#include <string>

namespace kf {
namespace {

using test::PumpUntil;

std::unique_ptr<TWSocket> TimeoutClientTo(const std::wstring& port) {
    auto socket = std::make_unique<TWSocket>();
    socket->SetAddr(L"127.0.0.1");
    socket->SetPort(port);
    return socket;
}

TEST(Timeouts, ConnectAndIdleTimeoutsFireAfterTheirTime) {
    struct Case {
        std::wstring port;
        std::string command;
        uint32_t TWSocket::*limit;
        TTimeoutReason reason;
    } cases[] = {
        {test::BlackholePort(), "", &TWSocket::ConnectTimeout, TTimeoutReason::trConnect},
        {test::TalkPort(), "SILENT\n", &TWSocket::IdleTimeout, TTimeoutReason::trIdle},
        // Idle time counts from the start of the connect, not from tick zero.
        {test::BlackholePort(), "", &TWSocket::IdleTimeout, TTimeoutReason::trIdle},
    };
    for (const Case& c : cases) {
        auto socket = TimeoutClientTo(c.port);
        (*socket).*c.limit = 300;
        socket->TimeoutSampling = 100;
        std::string command = c.command;
        socket->OnSessionConnected = [command](TCustomWSocket* s, uint16_t) { s->SendString(command); };
        std::vector<TTimeoutReason> fired;
        socket->OnTimeout = [&](TCustomWSocket*, TTimeoutReason reason) { fired.push_back(reason); };
        DWORD start = GetTickCount();
        socket->Connect();
        ASSERT_TRUE(PumpUntil([&] { return !fired.empty(); }));
        EXPECT_GE(GetTickCount() - start, 290u);
        EXPECT_EQ(fired, std::vector<TTimeoutReason>{c.reason});
        EXPECT_NE(socket->State(), TSocketState::wsClosed);  // closing is the handler's choice
    }
}

TEST(Bandwidth, ReceivingKeepsToTheLimitOverASecond) {
    auto socket = TimeoutClientTo(test::TalkPort());
    socket->SetBandwidthSampling(100);
    EXPECT_EQ(socket->BandwidthSampling(), 500u);
    socket->SetBandwidthLimit(8000);  // a quota of 4000 bytes a period
    constexpr size_t kTotal = 12000;
    size_t received = 0;
    socket->OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { received += s->ReceiveString().size(); };
    DWORD start = 0;
    socket->OnSessionConnected = [&](TCustomWSocket* s, uint16_t) {
        start = GetTickCount();
        s->SendString("SOURCE 12000\n");
    };
    socket->Connect();
    ASSERT_TRUE(PumpUntil([&] { return received == kTotal; }));
    DWORD elapsed = GetTickCount() - start;
    // Three quotas need two pauses of a period each: about a second, where
    // the unlimited transfer takes milliseconds.
    EXPECT_GE(elapsed, 900u);
    EXPECT_TRUE(socket->ComponentOptions & wsoNoReceiveLoop);

    auto unlimited = TimeoutClientTo(test::TalkPort());
    bool connected = false;
    unlimited->OnSessionConnected = [&](TCustomWSocket*, uint16_t) { connected = true; };
    unlimited->Connect();
    ASSERT_TRUE(PumpUntil([&] { return connected; }));
    EXPECT_FALSE(unlimited->ComponentOptions & wsoNoReceiveLoop);
}

// The worker's half of the thread test: it takes the socket over, drives a
// whole exchange with its own message pump and gives the socket back.
struct WorkerRun {
    TWSocket* socket = nullptr;
    std::string received;
    int waitResult = -1;
    DWORD thread = 0;
};

unsigned __stdcall DriveSocket(void* argument) {
    auto* run = static_cast<WorkerRun*>(argument);
    TWSocket& socket = *run->socket;
    run->thread = GetCurrentThreadId();
    socket.AttachToThread();
    socket.SetMultiThreaded(true);
    bool done = false;
    socket.OnSessionConnected = [](TCustomWSocket* s, uint16_t) { s->SendString("ECHO\nfrom the worker"); };
    socket.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        run->received += s->ReceiveString();
        done = run->received == "from the worker";
    };
    socket.SyncTimeout = 10000;
    run->waitResult = socket.Synchronize([&] { socket.Connect(); }, done);
    socket.Close();
    socket.OnSessionConnected = nullptr;
    socket.OnDataAvailable = nullptr;
    socket.DetachFromThread();
    return 0;
}

TEST(WorkerThread, SocketRunsOnAWorkerWhileTheMainThreadIsBlocked) {
    auto socket = TimeoutClientTo(test::TalkPort());
    EXPECT_THROW(socket->AttachToThread(), EIcsException);
    socket->DetachFromThread();
    WorkerRun run;
    run.socket = socket.get();
    HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DriveSocket, &run, 0, nullptr));
    ASSERT_NE(worker, nullptr);
    // Blocked: this thread handles no message until the worker is done.
    EXPECT_EQ(WaitForSingleObject(worker, 20000), WAIT_OBJECT_0);
    CloseHandle(worker);
    EXPECT_EQ(run.waitResult, 0);
    EXPECT_EQ(run.received, "from the worker");
    EXPECT_NE(run.thread, GetCurrentThreadId());
    socket->AttachToThread();
    EXPECT_EQ(socket->OwnerThread(), GetCurrentThreadId());
}

struct DetachAttempt {
    TWSocket* socket = nullptr;
    std::wstring error;
};

unsigned __stdcall DetachFromOtherThread(void* argument) {
    auto* attempt = static_cast<DetachAttempt*>(argument);
    try {
        attempt->socket->DetachFromThread();
    } catch (const EIcsException& e) {
        attempt->error = e.Message();
    }
    return 0;
}

TEST(WorkerThread, OnlyTheOwningThreadDetaches) {
    TWSocket socket;
    DetachAttempt attempt;
    attempt.socket = &socket;
    HANDLE other = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DetachFromOtherThread, &attempt, 0, nullptr));
    WaitForSingleObject(other, INFINITE);
    CloseHandle(other);
    EXPECT_EQ(attempt.error, L"Cannot detach from another thread");
}

}  // namespace
}  // namespace kf
