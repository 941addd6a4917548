// Line mode and the synchronous wait over a real connection.
#include "net/LineWSocket.h"
#include "tests/net/Loopback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kf {
namespace {

using test::PumpUntil;
using SyncSocket = TCustomSyncWSocket;

// A line-mode client of the talk server that sends Command once connected
// and collects every delivered line.
struct LineClient {
    explicit LineClient(const std::string& command) {
        socket.SetAddr(L"127.0.0.1");
        socket.SetPort(test::TalkPort());
        socket.SetLineMode(true);
        socket.OnSessionConnected = [command](TCustomWSocket* s, uint16_t) { s->SendString(command); };
        socket.OnDataAvailable = [this](TCustomWSocket* s, uint16_t) { lines.push_back(s->ReceiveString()); };
        socket.OnSessionClosed = [this](TCustomWSocket*, uint16_t) { closed = true; };
    }
    SyncSocket socket;
    std::vector<std::string> lines;
    bool closed = false;
};

TEST(LineMode, DeliversOneLinePerEventAcrossPackets) {
    LineClient twoInOne("ECHO\na\r\nb\r\n");
    twoInOne.socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return twoInOne.lines.size() == 2; }));
    EXPECT_EQ(twoInOne.lines, (std::vector<std::string>{"a\r\n", "b\r\n"}));

    // CR at the end of one packet and LF at the start of the next; the
    // partial last line comes at the close, without terminator.
    LineClient split("SPLIT\n");
    split.socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return split.closed; }));
    EXPECT_EQ(split.lines, (std::vector<std::string>{"one\r\n", "two\r\n", "thr"}));
}

TEST(LineMode, OverlongLinesRaiseTheLimitEvent) {
    for (bool keep : {false, true}) {
        LineClient client("ECHO\n01234567890");
        client.socket.LineLimit = 10;
        std::vector<int> exceeded;
        client.socket.OnLineLimitExceeded = [&](TCustomWSocket*, int length, bool& clearData) {
            exceeded.push_back(length);
            clearData = !keep;
        };
        client.socket.Connect();
        ASSERT_TRUE(PumpUntil([&] { return !exceeded.empty(); }));
        EXPECT_EQ(exceeded.front(), 11);
        // A kept partial line is still there and completes with the next bytes.
        client.socket.SendString("\r\n");
        if (keep) {
            ASSERT_TRUE(PumpUntil([&] { return !client.lines.empty(); }));
            EXPECT_EQ(client.lines[0], "01234567890\r\n");
        } else {
            ASSERT_TRUE(PumpUntil([&] { return !client.lines.empty(); }));
            EXPECT_EQ(client.lines[0], "\r\n");
        }
    }
}

TEST(LineMode, EditsAndEchoesInputAndSwitchesBackToPlainData) {
    SyncSocket listener;
    listener.SetAddr(L"127.0.0.1");
    listener.SetPort(L"0");
    SyncSocket served;
    served.SetLineMode(true);
    served.LineEdit = served.LineEcho = true;
    std::vector<std::string> lines;
    served.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        lines.push_back(s->ReceiveString());
        // After the first line the rest arrives as plain data.
        static_cast<SyncSocket*>(s)->SetLineMode(false);
    };
    listener.OnSessionAvailable = [&](TCustomWSocket* s, uint16_t) { served.Dup(s->Accept()); };
    listener.Listen();

    SyncSocket client;
    client.SetAddr(L"127.0.0.1");
    client.SetPort(listener.LocalBoundPort());
    std::string echoed;
    client.OnSessionConnected = [](TCustomWSocket* s, uint16_t) { s->SendString("ab\bc\r\nrest"); };
    client.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) { echoed += s->ReceiveString(); };
    client.Connect();
    ASSERT_TRUE(PumpUntil([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines, (std::vector<std::string>{"ac\r\n", "rest"}));
    ASSERT_TRUE(PumpUntil([&] { return echoed.size() >= 10; }));
    EXPECT_EQ(echoed.substr(0, 10), "ab\b \bc\r\nre");
}

TEST(LineMode, PartReadsGetTheRestOfTheLineAndUnreadLinesAreDropped) {
    LineClient client("ECHO\nlost\r\n");
    client.socket.OnDataAvailable = nullptr;  // no handler: complete lines are dropped
    client.socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return client.socket.TotalReceived() == 6; }));

    std::vector<std::string> pieces;
    client.socket.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        char buffer[2];
        int n = s->Receive(buffer, sizeof(buffer));
        if (n > 0) pieces.emplace_back(buffer, static_cast<size_t>(n));
    };
    client.socket.SendString("abc\r\nde\r\n");
    ASSERT_TRUE(PumpUntil([&] { return pieces.size() == 5; }));
    EXPECT_EQ(pieces, (std::vector<std::string>{"ab", "c\r", "\n", "de", "\r\n"}));
}

TEST(LineMode, SendLineSendsTextAndTerminatorTogether) {
    LineClient client("ECHO\n");
    bool connected = false;
    client.socket.OnSessionConnected = [&](TCustomWSocket* s, uint16_t) {
        connected = true;
        s->SendString("ECHO\n");
    };
    client.socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return connected; }));
    EXPECT_EQ(client.socket.SendLine(std::string()), 0);
    EXPECT_EQ(client.socket.SendLine(std::wstring(L"line")), 6);
    ASSERT_TRUE(PumpUntil([&] { return !client.lines.empty(); }));
    EXPECT_EQ(client.lines, (std::vector<std::string>{"line\r\n"}));
}

TEST(SyncWait, WaitsForTheFlagOrGivesUpAfterItsTime) {
    LineClient client("ECHO\n");
    bool done = false;
    client.socket.OnDataAvailable = [&](TCustomWSocket* s, uint16_t) {
        client.lines.push_back(s->ReceiveString());
        done = true;
    };
    EXPECT_EQ(client.socket.Synchronize(
                  [&] {
                      client.socket.Connect();
                      client.socket.OnSessionConnected = [](TCustomWSocket* s, uint16_t) { s->SendString("ECHO\nhi\r\n"); };
                  },
                  done),
              0);
    EXPECT_EQ(client.lines, (std::vector<std::string>{"hi\r\n"}));

    LineClient silent("SILENT\n");
    silent.socket.SyncTimeout = 150;
    bool never = false;
    silent.socket.Connect();
    DWORD start = GetTickCount();
    EXPECT_EQ(silent.socket.WaitUntilReady(never), 12001);
    EXPECT_GE(GetTickCount() - start, 140u);
}

}  // namespace
}  // namespace kf
