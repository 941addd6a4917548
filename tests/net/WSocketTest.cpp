// The socket component against the loopback servers: connect, send and
// receive, closes and their events, errors with their texts, lookups,
// listening sockets and the hidden window's dispatch.
#include "engine/core/Text.h"
#include "net/SocketError.h"
#include "net/WSocket.h"
#include "tests/MessagePumping.h"
#include "tests/net/Loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kf {
namespace {

using test::PumpUntil;

using Socket = TCustomWSocket;

std::unique_ptr<Socket> ClientTo(const std::wstring& port) {
    auto socket = std::make_unique<Socket>();
    socket->SetAddr(L"127.0.0.1");
    socket->SetPort(port);
    return socket;
}

std::wstring ErrorText(const std::function<void()>& call) {
    try {
        call();
    } catch (const ESocketException& e) {
        return e.Message();
    }
    return L"(no error)";
}

TEST(WSocket, EchoesDataAndReportsEachStepOnce) {
    auto socket = ClientTo(test::TalkPort());
    std::vector<std::string> events;
    std::string received;
    bool inSend = false;
    socket->OnSessionConnected = [&](TCustomWSocket* s, uint16_t error) {
        events.push_back("connected " + std::to_string(error));
        inSend = true;
        EXPECT_EQ(s->SendString("ECHO\nhello"), 10);
        inSend = false;
    };
    int sentEvents = 0;
    socket->OnDataSent = [&](TCustomWSocket*, uint16_t) {
        EXPECT_FALSE(inSend) << "the data-sent event must come from the message loop";
        events.push_back("sent");
        ++sentEvents;
    };
    socket->OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { received += s->ReceiveString(); };
    socket->OnSessionClosed = [&](TCustomWSocket*, uint16_t error) {
        events.push_back("closed " + std::to_string(error));
    };
    socket->Connect();
    EXPECT_EQ(socket->State(), TSocketState::wsConnecting);
    ASSERT_TRUE(PumpUntil([&] { return received == "hello"; }));
    EXPECT_GE(sentEvents, 1);
    EXPECT_EQ(socket->TotalSent(), 10u);
    EXPECT_EQ(socket->TotalReceived(), 5u);
    EXPECT_EQ(socket->PeerAddress(), L"127.0.0.1");
    EXPECT_EQ(socket->GetPeerPort(), test::TalkPort());
    socket->Close();
    EXPECT_EQ(socket->State(), TSocketState::wsClosed);
    // WinSock also reports send space when the connection is made, so the
    // data-sent event may come more than once.
    std::erase(events, "sent");
    EXPECT_EQ(events, (std::vector<std::string>{"connected 0", "closed 0"}));

    // A closed socket starts over from its defaults: the old texts remain
    // but must be given again.
    EXPECT_EQ(socket->Port(), test::TalkPort());
    EXPECT_EQ(ErrorText([&] { socket->Connect(); }), L"Connect: No Port Specified");
    socket->SetPort(test::TalkPort());
    socket->SetAddr(L"127.0.0.1");
    socket->Connect();
    EXPECT_TRUE(PumpUntil([&] { return std::count(events.begin(), events.end(), "connected 0") == 2; }));
}

TEST(WSocket, RefusedConnectionReportsItsErrorThenCloses) {
    auto socket = ClientTo(test::RefusedPort());
    std::vector<std::string> events;
    socket->OnSessionConnected = [&](TCustomWSocket*, uint16_t error) {
        events.push_back("connected " + std::to_string(error) + " " + WideToUtf8(WinsockErrorWithCode(error)));
    };
    socket->OnSessionClosed = [&](TCustomWSocket*, uint16_t error) {
        events.push_back("closed " + std::to_string(error));
    };
    socket->Connect();
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected 10061 Connection refused (#10061)", "closed 0"}));
    EXPECT_EQ(socket->State(), TSocketState::wsClosed);
    EXPECT_EQ(socket->SocketHandle(), INVALID_SOCKET);
    EXPECT_FALSE(test::PortBindable(test::RefusedPort())) << "a server started beside could take the port";
}

TEST(WSocket, MisuseIsReportedWithItsText) {
    Socket socket;
    socket.SetPort(L"80");
    EXPECT_EQ(ErrorText([&] { socket.Connect(); }), L"Connect: No IP Address Specified");
    EXPECT_EQ(socket.SocketHandle(), INVALID_SOCKET);
    EXPECT_EQ(ErrorText([&] { socket.SendString("x"); }), L"Socket is not connected (#10057 in Send)");
    socket.SetAddr(L"no-such-host.invalid");
    EXPECT_EQ(ErrorText([&] { socket.Connect(); }),
              L"connect: Winsock Resolve Host: Cannot convert host address 'no-such-host.invalid' - Host not found "
              L"(#11001)");

    // WinSock is loaded now: the version it was started with stays.
    EXPECT_NE(ErrorText([&] { socket.SetReqVerHigh(2); }).find(L"in SetReqVerHigh: WinSock version can't be changed now)"),
              std::wstring::npos);

    // With OnError the operation reports and returns; LastError tells why.
    int errors = 0;
    socket.OnError = [&](TCustomWSocket*) { ++errors; };
    EXPECT_EQ(socket.SendString("x"), -1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(socket.LastError, 10057);
}

TEST(WSocket, PropertiesChangeOnlyWhileClosed) {
    auto socket = ClientTo(test::TalkPort());
    bool connected = false;
    socket->OnSessionConnected = [&](TCustomWSocket*, uint16_t) { connected = true; };
    socket->Connect();
    ASSERT_TRUE(PumpUntil([&] { return connected; }));
    socket->SetPort(test::TalkPort());  // unchanged: nothing to say
    EXPECT_EQ(ErrorText([&] { socket->SetPort(L"1"); }), L"Cannot change Port if not closed");
    EXPECT_EQ(ErrorText([&] { socket->SetAddr(L"10.0.0.1"); }), L"Cannot change Addr if not closed");
    EXPECT_EQ(ErrorText([&] { socket->Connect(); }), L"Connect: Socket already in use");
    socket->Abort();
    EXPECT_EQ(socket->State(), TSocketState::wsClosed);
    EXPECT_EQ(socket->LingerOnOff, TSocketLingerOnOff::wsLingerOn);  // the defaults are back
}

TEST(WSocket, LooksNamesUp) {
    Socket socket;
    std::vector<std::pair<uint16_t, std::wstring>> done;
    socket.OnDnsLookupDone = [&](TCustomWSocket* s, uint16_t error) { done.emplace_back(error, s->LookupResult()); };

    socket.DnsLookup(L"10.0.0.1");  // a dotted address completes before DnsLookup returns
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(uint16_t{0}, std::wstring(L"10.0.0.1")));

    socket.DnsLookup(L"localhost");
    EXPECT_EQ(done.size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done[1], std::make_pair(uint16_t{0}, std::wstring(L"127.0.0.1")));

    socket.DnsLookup(L"no-such-host.invalid");
    ASSERT_TRUE(PumpUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(done[2].first, 11001);
    EXPECT_EQ(WinsockErrorText(done[2].first), L"Host not found");

    // A second lookup started before the first ended is the only one heard of.
    socket.DnsLookup(L"no-such-host.invalid");
    socket.DnsLookup(L"localhost");
    ASSERT_TRUE(PumpUntil([&] { return done.size() >= 4; }));
    test::PumpMessagesFor(200);
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[3].second, L"127.0.0.1");

    socket.CancelLookup();  // nothing pending: nothing happens
    EXPECT_EQ(done.size(), 4u);
    EXPECT_EQ(ErrorText([&] { socket.DnsLookup(L""); }), L"DNS lookup: invalid host name.");
}

TEST(WSocket, ListenerAcceptsAndAdoptsAConnection) {
    Socket listener;
    listener.SetAddr(L"127.0.0.1");
    listener.SetPort(L"0");
    Socket served;
    std::string servedGot;
    served.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { servedGot += s->ReceiveString(); };
    listener.OnSessionAvailable = [&](TCustomWSocket* s, uint16_t) { served.Dup(s->Accept()); };
    listener.Listen();
    ASSERT_EQ(listener.State(), TSocketState::wsListening);

    auto client = ClientTo(listener.LocalBoundPort());
    client->OnSessionConnected = [](TCustomWSocket* s, uint16_t) { s->SendString("to the listener"); };
    client->Connect();
    ASSERT_TRUE(PumpUntil([&] { return servedGot == "to the listener"; }));
    EXPECT_EQ(served.State(), TSocketState::wsConnected);
}

TEST(WSocket, DatagramsTravelBetweenTwoSockets) {
    Socket receiver;
    receiver.SetProto(L"udp");
    receiver.SetAddr(L"127.0.0.1");
    receiver.SetPort(L"0");
    std::string got;
    receiver.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buffer[64];
        sockaddr_in from{};
        int fromLen = sizeof(from);
        int n = s->ReceiveFrom(buffer, sizeof(buffer), from, fromLen);
        if (n > 0) got.assign(buffer, static_cast<size_t>(n));
    };
    receiver.Listen();
    ASSERT_EQ(receiver.State(), TSocketState::wsConnected);

    Socket sender;
    sender.SetProto(L"udp");
    sender.SetAddr(L"127.0.0.1");
    sender.SetPort(receiver.LocalBoundPort());
    sender.Connect();
    ASSERT_EQ(sender.State(), TSocketState::wsConnected);
    sender.SendString("ping");
    EXPECT_TRUE(PumpUntil([&] { return got == "ping"; }));
}

TEST(WSocket, RawListenerReportsOrHoldsASocket) {
    // Raw sockets need privileges the test may lack: either the socket is
    // there, or the error is reported and no state claims one.
    Socket raw;
    raw.SetProto(L"raw_17");
    raw.SetAddr(L"127.0.0.1");
    raw.SetPort(L"0");
    std::wstring error = ErrorText([&] { raw.Listen(); });
    if (raw.SocketHandle() == INVALID_SOCKET) {
        EXPECT_NE(error, L"(no error)");
        EXPECT_EQ(raw.State(), TSocketState::wsClosed);
    } else {
        EXPECT_EQ(raw.State(), TSocketState::wsConnected);
    }
}

TEST(HiddenWindow, ThirteenthSocketOfAThreadGetsASecondWindow) {
    // A socket takes eight message numbers: twelve fit in a window's hundred.
    std::vector<std::unique_ptr<Socket>> sockets;
    for (int i = 0; i < 13; ++i) sockets.push_back(std::make_unique<Socket>());
    for (int i = 1; i < 12; ++i) EXPECT_EQ(sockets[i]->WindowHandle(), sockets[0]->WindowHandle());
    EXPECT_NE(sockets[12]->WindowHandle(), sockets[0]->WindowHandle());
}

TEST(HiddenWindow, QueuedMessagesOfADestroyedComponentAreDropped) {
    auto socket = ClientTo(test::TalkPort());
    HWND window = socket->WindowHandle();
    auto keeper = std::make_unique<Socket>();  // keeps the window alive
    socket->CloseLater();
    socket.reset();
    MSG pending;
    EXPECT_FALSE(PeekMessageW(&pending, window, WM_USER, 0x7FFF, PM_NOREMOVE));
}

TEST(HiddenWindow, HandlerErrorsEndInTheBackgroundExceptionEvent) {
    for (bool keepRunning : {true, false}) {
        auto socket = ClientTo(test::TalkPort());
        std::wstring seen;
        socket->OnSessionConnected = [](TCustomWSocket*, uint16_t) { throw ESocketException(L"handler failed"); };
        socket->OnBgException = [&](TIcsWndControl*, const std::exception& e, bool& canClose) {
            seen = dynamic_cast<const EEngineError&>(e).Message();
            canClose = !keepRunning;
        };
        socket->Connect();
        ASSERT_TRUE(PumpUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen, L"handler failed");
        EXPECT_EQ(socket->State(), keepRunning ? TSocketState::wsConnected : TSocketState::wsClosed);
    }
}

}  // namespace
}  // namespace kf
