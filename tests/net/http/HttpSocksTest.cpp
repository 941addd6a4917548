// Requests through a SOCKS 4, 4A and 5 server that checks what the client
// sends: each level, SOCKS 5 with and without user and password, a reply
// of the longest form with the application's data behind it, and what the
// client refuses to send.
#include "net/SocketError.h"
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace kf {
namespace {

void ThroughSocks(THttpCli& http, const wchar_t* level) {
    http.SocksServer = L"127.0.0.1";
    http.SocksPort = test::ServerPort("KF_SOCKS_PORT");
    http.SocksLevel = level;
}

TEST(HttpSocks, FetchesThroughEachLevel) {
    using A = TSocksAuthState;
    struct Case {
        const wchar_t* level;
        TSocksAuthentication authentication;
        const wchar_t* password;
        uint16_t error;
        std::vector<A> states;
    } cases[] = {
        {L"4", TSocksAuthentication::socksNoAuthentication, L"", 0, {}},
        {L"4a", TSocksAuthentication::socksNoAuthentication, L"", 0, {}},
        {L"5", TSocksAuthentication::socksNoAuthentication, L"", 0, {}},
        {L"5", TSocksAuthentication::socksAuthenticateUsercode, L"sockspw", 0, {A::socksAuthStart, A::socksAuthSuccess}},
        {L"5", TSocksAuthentication::socksAuthenticateUsercode, L"wrong", 20015, {A::socksAuthStart}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.level) << " " << std::wstring(c.password));
        THttpCli http;
        ThroughSocks(http, c.level);
        http.SocksAuthentication = c.authentication;
        http.SocksUsercode = L"socksuser";
        http.SocksPassword = c.password;
        std::vector<A> states;
        http.CtrlSocket().OnSocksAuthState = [&](TCustomWSocket*, A state) { states.push_back(state); };
        std::vector<int> errors;
        http.OnSocksError = [&](TCustomWSocket*, int error, const std::wstring&) { errors.push_back(error); };
        auto result = test::Fetch(http, test::Origin() + L"/echo");
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(states, c.states);
        if (c.error == 0) {
            EXPECT_EQ(result.Body.rfind("GET /echo HTTP/1.0\r\n", 0), 0u) << result.Body;
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_EQ(errors, std::vector<int>{c.error});
        }
    }
}

TEST(HttpSocks, TheLongestReplyCompletesAndTheDataBehindItArrives) {
    THttpCli http;
    ThroughSocks(http, L"5");
    auto result = test::Fetch(http, L"http://long.reply/");
    EXPECT_EQ(result.Error, 0);
    EXPECT_EQ(result.Body, "socks ok");
    EXPECT_EQ(http.CtrlSocket().BoundAddr(), std::wstring(255, L'n'));
}

TEST(HttpSocks, FieldsLongerThanTheirLengthByteAreRefused) {
    const std::wstring tooLong(256, L'u');
    for (int field = 0; field < 3; ++field) {
        THttpCli http;
        ThroughSocks(http, L"5");
        http.SocksAuthentication = TSocksAuthentication::socksAuthenticateUsercode;
        http.SocksUsercode = field == 0 ? tooLong : L"socksuser";
        http.SocksPassword = field == 1 ? tooLong : L"sockspw";
        auto result = test::Fetch(http, field == 2 ? L"http://" + tooLong + L"/" : test::Origin() + L"/echo");
        EXPECT_NE(result.Error, 0);
        EXPECT_NE(result.Reason.find(L"longer than 255 bytes"), std::wstring::npos) << field;
    }
    THttpCli http;
    EXPECT_THROW(http.CtrlSocket().SetSocksLevel(L"6"), ESocketException);
}

// The client hands a level the socket refuses to its OnSocketError, and
// the socket goes on with its own level.
TEST(HttpSocks, ARefusedLevelGoesToOnSocketError) {
    THttpCli http;
    ThroughSocks(http, L"6");
    std::vector<THttpCli*> senders;
    http.OnSocketError = [&](THttpCli* sender) { senders.push_back(sender); };
    auto result = test::Fetch(http, test::Origin() + L"/sized/10");
    EXPECT_EQ(result.Error, 0);
    EXPECT_EQ(result.Body, test::BodyBytes(10));
    EXPECT_EQ(senders, std::vector<THttpCli*>{&http});
}

}  // namespace
}  // namespace kf
