// Basic, Digest and NTLM against a server that checks the answers: the
// retries each takes, refused credentials, a challenge the client cannot
// answer, a malformed NTLM challenge, and NTLM asked for by the client's
// own proxy with 407.
#include "engine/core/Base64.h"
#include "net/DigestAuth.h"
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(HttpAuth, AnswersEachMethodAndStopsWhenRefused) {
    struct Case {
        const wchar_t* route;
        const wchar_t* user;
        const wchar_t* password;
        int status;
        std::string body;
        int requests;
    } cases[] = {
        {L"/basic", L"tester", L"Secret1", 200, "basic ok", 2},
        {L"/basic", L"tester", L"wrong", 401, "who are you", 2},
        {L"/digest", L"tester", L"Secret1", 200, "digest ok", 2},
        {L"/digest", L"tester", L"wrong", 401, "", 2},
        {L"/digest-authint", L"tester", L"Secret1", 401, "", 1},  // no answer to auth-int alone
        // NTLM is tried before the Basic challenge offered with it.
        {L"/ntlm", L"KFDOM\\tester", L"Secret1", 200, "ntlm ok KFDOM\\tester", 3},
        {L"/ntlm", L"tester", L"Secret1", 200, "ntlm ok KFDOM\\tester", 3},  // the challenge names the domain
        {L"/ntlm", L"tester", L"wrong", 401, "type 3 refused", 3},
        {L"/ntlm-bad", L"tester", L"Secret1", 401, "", 2},  // no authenticate message for a broken challenge
    };
    for (const wchar_t* version : {L"1.0", L"1.1"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::wstring(c.route) << " " << std::wstring(c.user) << " "
                                            << std::wstring(c.password) << " HTTP/" << std::wstring(version));
            THttpCli http;
            http.SetRequestVer(version);
            http.Username = c.user;
            http.Password = c.password;
            int requests = 0;
            http.OnRequestHeaderBegin = [&](THttpCli*) { ++requests; };
            auto result = test::Fetch(http, test::Origin() + c.route);
            EXPECT_EQ(result.Error, 0);
            EXPECT_EQ(result.Status, c.status);
            EXPECT_EQ(result.Body, c.body);
            EXPECT_EQ(requests, c.requests);
        }
    }
}

TEST(HttpAuth, NtlmAnswersTheProxysAskingOnTheSameConnection) {
    const struct {
        const wchar_t* Version;
        const wchar_t* Password;
        int Status;
        std::string Body;
    } cases[] = {
        {L"1.1", L"Secret1", 200, test::BodyBytes(20)},
        {L"1.0", L"Secret1", 200, test::BodyBytes(20)},
        {L"1.1", L"wrong", 407, "proxy says no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.Version) << " " << std::wstring(c.Password));
        THttpCli http;
        http.SetRequestVer(c.Version);
        http.Proxy = L"127.0.0.1";
        http.ProxyPort = test::ServerPort("KF_NTLM_PROXY_PORT");
        http.ProxyUsername = L"KFDOM\\tester";
        http.ProxyPassword = c.Password;
        http.ProxyAuth = THttpAuthType::httpAuthNtlm;
        auto result = test::Fetch(http, L"http://site.test/sized/20");
        EXPECT_EQ(result.Error, 0);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(result.Body, c.Body);
    }
}

TEST(HttpAuth, OnBeforeAuthCanRefuseAMethod) {
    THttpCli http;
    http.Username = L"tester";
    http.Password = L"Secret1";
    http.OnBeforeAuth = [](THttpCli*, THttpAuthType type, bool, const std::wstring&, bool& allow) {
        allow = type != THttpAuthType::httpAuthNtlm;
    };
    std::vector<std::wstring> authorizations;
    http.OnBeforeHeaderSend = [&](THttpCli*, const std::wstring&, std::vector<std::wstring>& lines) {
        for (const std::wstring& line : lines)
            if (line.starts_with(L"Authorization: ")) authorizations.push_back(line.substr(0, 20));
    };
    // The Basic challenge offered beside NTLM is answered instead (and refused by the NTLM route).
    auto result = test::Fetch(http, test::Origin() + L"/ntlm");
    EXPECT_EQ(result.Status, 401);
    EXPECT_EQ(authorizations, std::vector<std::wstring>{L"Authorization: Basic"});
}

// The user information of a URL is percent-decoded before it is sent.
TEST(HttpAuth, EscapedUserInformationIsDecoded) {
    THttpCli http;
    http.ServerAuth = THttpAuthType::httpAuthBasic;
    auto result = test::Fetch(http, L"http://carol:p%2Fss%20w%25rd@127.0.0.1:" + test::HttpPort() + L"/echo");
    EXPECT_NE(result.Body.find("Authorization: Basic " + Base64Encode("carol:p/ss w%rd") + "\r\n"), std::string::npos)
        << result.Body;
}

// Quotes and backslashes of Digest parameters are escaped going out and
// read back from a challenge.
TEST(HttpAuth, DigestParametersEscapeQuotesAndBackslashes) {
    TAuthDigestResponseInfo info;
    ParseDigestChallenge(L"realm=\"k\\\"f\\\\\", nonce=\"n\"", info);
    EXPECT_EQ(info.Realm, L"k\"f\\");
    EXPECT_EQ(info.Nonce, L"n");
    std::wstring value = BuildDigestResponse(L"a\"b\\c", L"pw", L"GET", info, L"", L"/x");
    EXPECT_EQ(value.rfind(L"username=\"a\\\"b\\\\c\",realm=\"k\\\"f\\\\\",", 0), 0u) << value;
}

}  // namespace
}  // namespace kf
