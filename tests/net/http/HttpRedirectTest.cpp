// Redirects: relative and absolute locations, another port, the limit,
// what the next request carries (Host, target, credentials) and a proxy
// that stays the connect target.
#include "engine/core/Text.h"
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

using test::Fetch;
using test::Origin;

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

std::wstring Quoted(const std::wstring& url) {
    std::wstring text;
    for (wchar_t c : url) {
        if (c == L':' || c == L'/' || c == L'#' || c == L'@') {
            wchar_t hex[4];
            swprintf(hex, 4, L"%%%02X", c);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

std::wstring RedirectTo(const std::wstring& to) { return Origin() + L"/redirect?to=" + Quoted(to); }

TEST(HttpRedirect, FollowsEachKindOfLocationWithTheRightHostAndNoFragment) {
    const std::string port = Narrow(test::HttpPort()), port2 = Narrow(test::HttpPort2());
    struct Case {
        std::wstring to;
        std::string host;
        std::wstring location;
    } cases[] = {
        {L"echo", "127.0.0.1:" + port, Origin() + L"/echo"},
        {L"/echo#part", "127.0.0.1:" + port, Origin() + L"/echo"},
        {Origin() + L"/echo", "127.0.0.1:" + port, Origin() + L"/echo"},
        {Origin(test::HttpPort2()) + L"/echo#part", "127.0.0.1:" + port2, Origin(test::HttpPort2()) + L"/echo"},
    };
    for (const wchar_t* version : {L"1.0", L"1.1"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << Narrow(c.to) << " HTTP/" << Narrow(version));
            THttpCli http;
            http.SetRequestVer(version);
            int changes = 0;
            http.OnLocationChange = [&](THttpCli*) { ++changes; };
            auto result = Fetch(http, RedirectTo(c.to));
            EXPECT_EQ(result.Status, 200);
            EXPECT_EQ(result.Body.rfind("GET /echo HTTP/" + Narrow(version) + "\r\n", 0), 0u) << result.Body;
            EXPECT_NE(result.Body.find("\r\nHost: " + c.host + "\r\n"), std::string::npos) << result.Body;
            EXPECT_EQ(http.Location(), c.location);
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(http.LocationChangeCurCount(), 1);
        }
    }
}

// HEAD follows a redirect as GET does, also on a connection the server
// keeps (HTTP/1.1).
TEST(HttpRedirect, HeadFollowsARedirect) {
    for (const wchar_t* version : {L"1.0", L"1.1"}) {
        SCOPED_TRACE(Narrow(version));
        THttpCli http;
        http.SetRequestVer(version);
        auto result = Fetch(http, RedirectTo(L"/sized/5"), [](THttpCli& h) { h.Head(); });
        EXPECT_EQ(result.Status, 200);
        EXPECT_EQ(http.ContentLength(), 5);
        EXPECT_EQ(http.Location(), Origin() + L"/sized/5");
    }
}

// A location's bytes go out escaped as they came: an accented name's UTF-8
// (never widened as signed characters), a TAB as %09.
TEST(HttpRedirect, ALocationsBytesAreEscapedNotWidened) {
    THttpCli http;
    auto result = Fetch(http, RedirectTo(L"/echo/caf%C3%A9%09x"));
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(result.Body.rfind("GET /echo/caf%C3%A9%09x HTTP/1.0\r\n", 0), 0u) << result.Body;
}

TEST(HttpRedirect, StopsAtTheLimitOrWhenNotToFollow) {
    THttpCli http;
    http.SetRequestVer(L"1.1");
    std::vector<int> exceeded;
    http.OnLocationChangeExceeded = [&](THttpCli*, int count, bool&) { exceeded.push_back(count); };
    auto looped = Fetch(http, Origin() + L"/loop/0");
    EXPECT_EQ(looped.Error, 0);
    EXPECT_EQ(looped.Status, 302);
    EXPECT_EQ(exceeded, std::vector<int>{6});

    THttpCli still;
    still.FollowRelocation = false;
    auto result = Fetch(still, RedirectTo(L"/echo"));
    EXPECT_EQ(result.Status, 302);
    EXPECT_EQ(still.Location(), still.URL);
}

TEST(HttpRedirect, CredentialsStayWithTheirOriginUnlessTheLocationBringsItsOwn) {
    struct Case {
        std::wstring to;
        std::string authorization;  // empty: none may be sent
    } cases[] = {
        {L"/echo", "Authorization: Basic dGVzdGVyOlNlY3JldDE="},
        {Origin(test::HttpPort2()) + L"/echo", ""},
        {L"http://other:pw@127.0.0.1:" + test::HttpPort2() + L"/echo", "Authorization: Basic b3RoZXI6cHc="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.to));
        THttpCli http;
        http.Username = L"tester";
        http.Password = L"Secret1";
        http.ServerAuth = THttpAuthType::httpAuthBasic;
        auto result = Fetch(http, RedirectTo(c.to));
        EXPECT_EQ(result.Status, 200);
        if (c.authorization.empty())
            EXPECT_EQ(result.Body.find("Authorization"), std::string::npos) << result.Body;
        else
            EXPECT_NE(result.Body.find(c.authorization + "\r\n"), std::string::npos) << result.Body;
    }
}

TEST(HttpRedirect, ThroughAProxyTheProxyStaysTheTargetAndKeepsItsCredentials) {
    THttpCli http;
    http.SetRequestVer(L"1.1");
    http.Proxy = L"127.0.0.1";
    http.ProxyPort = test::HttpPort();
    http.ProxyUsername = L"proxyuser";
    http.ProxyPassword = L"proxypw";
    http.ProxyAuth = THttpAuthType::httpAuthBasic;
    const std::string proxyAuth = "Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5cHc=\r\n";

    auto direct = Fetch(http, L"http://origin.test:8080/echo#part");
    EXPECT_EQ(direct.Body.rfind("GET http://origin.test:8080/echo HTTP/1.1\r\n", 0), 0u) << direct.Body;
    EXPECT_NE(direct.Body.find("Host: origin.test:8080\r\n"), std::string::npos);
    EXPECT_NE(direct.Body.find(proxyAuth), std::string::npos);

    auto moved = Fetch(http, L"http://origin.test:8080/redirect?to=" + Quoted(L"http://other.test/echo"));
    EXPECT_EQ(moved.Status, 200);
    EXPECT_EQ(moved.Body.rfind("GET http://other.test/echo HTTP/1.1\r\n", 0), 0u) << moved.Body;
    EXPECT_NE(moved.Body.find("Host: other.test\r\n"), std::string::npos);
    EXPECT_NE(moved.Body.find(proxyAuth), std::string::npos);
}

}  // namespace
}  // namespace kf
