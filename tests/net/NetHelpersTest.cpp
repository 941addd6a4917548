// The WinSock error texts, the name conversions and the small helpers.
#include "engine/core/Text.h"
#include "net/NameResolution.h"
#include "net/NetHelpers.h"
#include "net/SendBuffer.h"
#include "net/SocketError.h"
#include "net/WinsockApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kf {
namespace {

TEST(WinsockErrors, TextsWithAndWithoutCode) {
    EXPECT_EQ(WinsockErrorWithCode(10061), L"Connection refused (#10061)");
    EXPECT_EQ(WinsockErrorText(11001), L"Host not found");
    EXPECT_EQ(WinsockErrorText(0), L"No Error");
    EXPECT_EQ(WinsockErrorText(12345), L"Not a WinSock error");
    EXPECT_EQ(SocketErrorMessage(10060), L"Winsock - Connection timed out");
}

// A call into WinSock keeps the library loaded while it runs: unloading it
// from another thread (no socket component counts on it) waits for the
// call's end instead of freeing the code it runs in.
TEST(WinsockApi, TheLibraryStaysLoadedUnderARunningCall) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ws::inet_addr("127.0.0.1");
    int length = sizeof(address);
    SOCKET listener = ws::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(ws::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(ws::listen(listener, 1), 0);
    ws::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    SOCKET client = ws::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(ws::connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
    SOCKET server = ws::accept(listener, nullptr, nullptr);

    int received = -1;
    std::thread reader([&] {
        char byte = 0;
        received = ws::recv(server, &byte, 1, 0);  // blocks until the byte below
    });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (WinsockCallsRunning() == 0 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    ASSERT_GT(WinsockCallsRunning(), 0);
    UnloadWinsock();
    EXPECT_TRUE(WinsockLoaded());
    ws::send(client, "x", 1, 0);
    reader.join();
    EXPECT_EQ(received, 1);
    for (SOCKET s : {server, client, listener}) ws::closesocket(s);
    UnloadWinsock();
    EXPECT_FALSE(WinsockLoaded());
}

TEST(NameResolution, DottedAddresses) {
    struct Case {
        const char* text;
        bool dotted;
    } cases[] = {
        {"10.0.0.1", true},        {"  127.0.0.1  ", true}, {"255.255.255.255", true}, {"1.2.3", false},
        {"1..2.3", false},         {"1.2.3.256", false},    {".1.2.3", false},         {"1.2.3.4.5", false},
        {"1.2.3.4x", false},       {"1.2.3.", false},       {"host.example", false},   {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << c.text;
}

TEST(NameResolution, PortsProtocolsAndHosts) {
    EXPECT_EQ(ResolvePortNumber("8080x", "tcp"), 8080);
    EXPECT_EQ(ResolvePortNumber("http", "tcp"), 80);  // the services database
    EXPECT_EQ(ResolveProtocolNumber("  UDP "), 17);
    EXPECT_EQ(ResolveProtocolNumber("6"), 6);
    EXPECT_EQ(ResolveHostAddr("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(DottedAddress(ResolveHostAddr("localhost")), "127.0.0.1");
    struct Failure {
        std::function<void()> call;
        std::wstring text;
    } failures[] = {
        {[] { ResolvePortNumber("", "tcp"); }, L"Winsock Resolve Port: Invalid Port."},
        {[] { ResolvePortNumber("80", ""); }, L"Winsock Resolve Port: Invalid Proto."},
        {[] { ResolveProtocolNumber(""); }, L"Winsock Resolve Proto: Invalid Protocol."},
        {[] { ResolveHostAddr(""); }, L"Winsock Resolve Host: '' Invalid Hostname."},
        {[] { ResolveHostAddr("no-such-host.invalid"); },
         L"Winsock Resolve Host: Cannot convert host address 'no-such-host.invalid' - Host not found (#11001)"},
    };
    for (const Failure& f : failures) {
        try {
            f.call();
            ADD_FAILURE() << "no error for " << WideToUtf8(f.text);
        } catch (const ESocketException& e) {
            EXPECT_EQ(e.Message(), f.text);
        }
    }
}

TEST(IcsUtils, LeadingNumbersAndHexDigits) {
    EXPECT_EQ(LeadingNumber("443/tcp"), 443);
    EXPECT_EQ(LeadingNumber("  12ab"), 12);
    EXPECT_EQ(LeadingNumber("x443"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_TRUE(IsHexDigit('f'));
    EXPECT_FALSE(IsHexDigit('g'));
    EXPECT_EQ(HexDigitValue('B'), 11);
}

TEST(IcsUtils, TicksAcrossTheWrap) {
    EXPECT_EQ(ElapsedTicks(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(ElapsedTicks(100, 350), 250u);
}

TEST(IcsUtils, TextWithByteOrderMarks) {
    std::string sink;
    EXPECT_EQ(WriteTextToStream(sink, L"ab", true, 1200), 4u);
    EXPECT_EQ(sink, std::string("\xFF\xFE" "a\0b\0", 6));
    sink.clear();
    EXPECT_EQ(WriteTextToStream(sink, L"ab", true, 1201), 4u);
    EXPECT_EQ(sink, std::string("\xFE\xFF\0a\0b", 6));
    sink.clear();
    EXPECT_EQ(WriteTextToStream(sink, L"\u00e9", true, 65001), 2u);
    EXPECT_EQ(sink, "\xEF\xBB\xBF\xC3\xA9");
    sink.clear();
    EXPECT_EQ(WriteTextToStream(sink, L"", true, 1200), 0u);
    EXPECT_TRUE(sink.empty());
}

TEST(IcsUtils, RandomBelowStaysInRange) {
    EXPECT_EQ(RandomBelow(0), 0u);
    EXPECT_EQ(RandomBelow(1), 0u);
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i) {
        uint32_t value = RandomBelow(4);
        ASSERT_LT(value, 4u);
        seen[value] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(SendBuffer, BlocksAreFilledInOrderAndRecycled) {
    TIcsBufferHandler handler;
    std::string data(3000, 'x');
    handler.Write(data.data(), 3000);
    EXPECT_EQ(handler.BlockCount(), 3);
    const char* ptr = nullptr;
    EXPECT_EQ(handler.Peek(ptr), 1460);
    handler.Remove(1000);
    EXPECT_EQ(handler.Peek(ptr), 460);
    handler.Remove(460);
    EXPECT_EQ(handler.BlockCount(), 2);
    EXPECT_THROW(handler.Remove(-1), EEngineError);
    handler.DeleteAllData();
    EXPECT_TRUE(handler.IsEmpty());
    EXPECT_THROW(handler.Remove(1), EEngineError);
}

}  // namespace
}  // namespace kf
