// Requests through an HTTP CONNECT tunnel of the socket: an open proxy,
// one that asks for credentials on a kept connection (the strongest scheme
// offered is answered), one that closes after asking, refused credentials,
// NTLM, an HTTP/1.0 proxy where HTTP/1.1 is required, and data in the
// packet of the proxy's answer.
#include "net/SocketError.h"
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(HttpTunnel, FetchesThroughEachKindOfProxy) {
    struct Case {
        const char* portVariable;
        const wchar_t* password;
        std::wstring url;
        uint16_t error;
        std::string body;
    } cases[] = {
        {"KF_TUNNEL_PORT", L"", test::Origin() + L"/sized/3000", 0, test::BodyBytes(3000)},
        {"KF_TUNNEL_PORT", L"", L"http://inline.test/", 0, "tunnel ok"},
        // A 2xx to CONNECT has no body, whatever length or coding it names.
        {"KF_TUNNEL_PORT", L"", L"http://framed.test/", 0, "tunnel ok"},
        {"KF_TUNNEL_AUTH_PORT", L"proxypw", test::Origin() + L"/sized/10", 0, test::BodyBytes(10)},
        {"KF_TUNNEL_HTTP10_PORT", L"proxypw", test::Origin() + L"/sized/10", 0, test::BodyBytes(10)},
        {"KF_TUNNEL_AUTH_PORT", L"wrong", test::Origin() + L"/sized/10", 21407, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.portVariable << " " << std::wstring(c.password));
        THttpCli http;
        TWSocket& socket = http.CtrlSocket();
        socket.SetHttpTunnelServer(L"127.0.0.1");
        socket.SetHttpTunnelPort(test::ServerPort(c.portVariable));
        socket.HttpTunnelUsercode = L"proxyuser";
        socket.HttpTunnelPassword = c.password;
        std::vector<unsigned> offered;
        socket.OnHttpTunnelError = [&](TCustomWSocket*, uint16_t, unsigned types, const std::wstring&) {
            offered.push_back(types);
        };
        auto result = test::Fetch(http, c.url);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Body, c.body);
        if (c.error != 0) {
            EXPECT_EQ(offered, std::vector<unsigned>{htsatBasic | htsatDigest});
        }
    }
}

// The negotiate request asks the proxy to keep the connection unless the
// tunnel is for HTTP/1.1 proxies only.
TEST(HttpTunnel, NtlmIsAnsweredOnTheKeptConnection) {
    const struct {
        unsigned Options;
        const wchar_t* Password;
        uint16_t Error;
        std::string Body;
    } cases[] = {
        {0, L"Secret1", 0, "ntlm tunnel, kept"},
        {wsoNoHttp10Tunnel, L"Secret1", 0, "ntlm tunnel"},
        {0, L"wrong", 21407, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Options << " " << std::wstring(c.Password));
        THttpCli http;
        TWSocket& socket = http.CtrlSocket();
        socket.SetHttpTunnelServer(L"127.0.0.1");
        socket.SetHttpTunnelPort(test::ServerPort("KF_TUNNEL_NTLM_PORT"));
        socket.HttpTunnelUsercode = L"KFDOM\\tester";
        socket.HttpTunnelPassword = c.Password;
        socket.HttpTunnelAuthType = THttpTunnelAuthType::htatNtlm;
        socket.ComponentOptions = c.Options;
        auto result = test::Fetch(http, L"http://inline.test/");
        EXPECT_EQ(result.Error, c.Error);
        EXPECT_EQ(result.Body, c.Body);
    }
}

TEST(HttpTunnel, AnHttp10ProxyIsRefusedWhereHttp11IsRequired) {
    THttpCli http;
    TWSocket& socket = http.CtrlSocket();
    socket.SetHttpTunnelServer(L"127.0.0.1");
    socket.SetHttpTunnelPort(test::ServerPort("KF_TUNNEL_HTTP10_PORT"));
    socket.HttpTunnelUsercode = L"proxyuser";
    socket.HttpTunnelPassword = L"proxypw";
    socket.ComponentOptions = wsoNoHttp10Tunnel;
    std::wstring message;
    socket.OnHttpTunnelError = [&](TCustomWSocket*, uint16_t, unsigned, const std::wstring& msg) { message = msg; };
    auto result = test::Fetch(http, test::Origin() + L"/sized/10");
    EXPECT_EQ(result.Error, 21002);
    EXPECT_EQ(message, L"Proxy server must support HTTP/1.1");
}

// A socket goes through a tunnel or a SOCKS server, never both: whichever
// is set second is refused and stays empty.
TEST(HttpTunnel, ATunnelAndASocksServerExcludeEachOther) {
    TWSocket socks, tunnel;
    socks.SetSocksServer(L"127.0.0.1");
    EXPECT_THROW(socks.SetHttpTunnelServer(L"127.0.0.1"), ESocketException);
    EXPECT_EQ(socks.HttpTunnelServer(), L"");
    tunnel.SetHttpTunnelServer(L"127.0.0.1");
    EXPECT_THROW(tunnel.SetSocksServer(L"127.0.0.1"), ESocketException);
    EXPECT_EQ(tunnel.SocksServer(), L"");
}

TEST(HttpTunnel, ATooLongAnswerLineFails) {
    THttpCli http;
    TWSocket& socket = http.CtrlSocket();
    socket.SetHttpTunnelServer(L"127.0.0.1");
    socket.SetHttpTunnelPort(test::HttpPort());  // an HTTP server: its 400 page is no CONNECT answer
    socket.HttpTunnelBufferSize = 16;
    std::wstring message;
    socket.OnHttpTunnelError = [&](TCustomWSocket*, uint16_t, unsigned, const std::wstring& msg) { message = msg; };
    auto result = test::Fetch(http, test::Origin() + L"/echo");
    EXPECT_EQ(result.Error, 21000);
    EXPECT_EQ(message, L"Received header line too long. Increase HttpTunnelBufferSize.");
}

// A 407 page is skipped, not kept: one that never ends fails the tunnel
// once it passes what a page may be.
TEST(HttpTunnel, AnEndlessAnswerPageFails) {
    THttpCli http;
    TWSocket& socket = http.CtrlSocket();
    socket.SetHttpTunnelServer(L"127.0.0.1");
    socket.SetHttpTunnelPort(test::ServerPort("KF_TUNNEL_ENDLESS_PORT"));
    socket.HttpTunnelUsercode = L"proxyuser";
    socket.HttpTunnelPassword = L"proxypw";
    socket.HttpTunnelAuthType = THttpTunnelAuthType::htatNone;
    std::wstring message;
    socket.OnHttpTunnelError = [&](TCustomWSocket*, uint16_t, unsigned, const std::wstring& msg) { message = msg; };
    auto result = test::Fetch(http, test::Origin() + L"/echo");
    EXPECT_EQ(result.Error, 21000);
    EXPECT_EQ(message, L"Proxy answer page too long");
}

}  // namespace
}  // namespace kf
