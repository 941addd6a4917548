// POST and PUT: the body goes out with its length, and is sent again in
// full once an authentication round (which sends none) is done.
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(HttpSend, PostAndPutSendTheirStreamAfterTheHeader) {
    const struct {
        const char* Method;
        void (THttpCli::*Call)();
        const wchar_t* Route;
        const wchar_t* User;
        std::string Expected;  // what the answer contains
    } cases[] = {
        {"POST", &THttpCli::Post, L"/echo", L"", "POST /echo HTTP/1.0\r\n"},
        {"PUT", &THttpCli::Put, L"/echo", L"", "PUT /echo HTTP/1.0\r\n"},
        {"POST", &THttpCli::Post, L"/ntlm", L"KFDOM\\tester", "ntlm ok KFDOM\\tester"},
    };
    const std::string sent = "name=kf&value=" + std::string(3000, 'v');
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Method << " " << std::wstring(c.Route));
        THttpCli http;
        http.Username = c.User;
        http.Password = L"Secret1";
        TMemoryStream body(sent);
        http.SendStream = &body;
        auto result = test::Fetch(http, test::Origin() + c.Route, [&](THttpCli& h) { (h.*c.Call)(); });
        EXPECT_EQ(result.Error, 0);
        EXPECT_EQ(result.Status, 200);
        EXPECT_NE(result.Body.find(c.Expected), std::string::npos) << result.Body.substr(0, 200);
        EXPECT_TRUE(result.Body.ends_with(sent)) << "the whole body";
        if (std::wstring(c.Route) == L"/echo") {
            EXPECT_NE(result.Body.find("Content-Length: " + std::to_string(sent.size()) + "\r\n"), std::string::npos);
            EXPECT_NE(result.Body.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace kf
