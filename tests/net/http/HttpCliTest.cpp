// The HTTP client against the loopback servers: GET and HEAD with sized and
// chunked bodies over HTTP/1.0 and 1.1, connection reuse, errors, abort,
// the inactivity timeout, resume by byte ranges, what the request line may
// carry and what the log may show.
#include "engine/core/Text.h"
#include "net/NetLogger.h"
#include "tests/MessagePumping.h"
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace kf {
namespace {

using test::Fetch;
using test::Origin;

TEST(HttpCli, GetsAndHeadsSizedAndChunkedBodiesInBothVersions) {
    for (const wchar_t* version : {L"1.0", L"1.1"}) {
        SCOPED_TRACE(testing::Message() << "HTTP/" << std::string(version, version + 3));
        THttpCli http;
        http.SetRequestVer(version);
        int docBegins = 0, docEnds = 0;
        http.OnDocBegin = [&](THttpCli*) { ++docBegins; };
        http.OnDocEnd = [&](THttpCli*) { ++docEnds; };

        auto sized = Fetch(http, Origin() + L"/sized/70000");
        EXPECT_EQ(sized.Error, 0);
        EXPECT_EQ(sized.Status, 200);
        EXPECT_EQ(sized.Body, test::BodyBytes(70000));
        EXPECT_EQ(http.ContentLength(), 70000);
        EXPECT_EQ(http.ReceivedCount(), 70000);

        auto chunked = Fetch(http, Origin() + L"/chunked");
        EXPECT_EQ(chunked.Error, 0);
        EXPECT_EQ(chunked.Body, "hello world");
        EXPECT_EQ(docBegins, 2);
        EXPECT_EQ(docEnds, 2);

        auto head = Fetch(http, Origin() + L"/sized/5000", [](THttpCli& h) { h.Head(); });
        EXPECT_EQ(head.Error, 0);
        EXPECT_EQ(head.Status, 200);
        EXPECT_EQ(head.Body, "");
        EXPECT_EQ(http.ContentLength(), 5000);
        EXPECT_EQ(docBegins, 2) << "a HEAD answer has no document";
    }
}

// The client receives once per data message: a body of several receives
// must still arrive whole, also when the close comes with most of it unread.
TEST(HttpCli, BodiesLargerThanAReceiveArriveWholeSizedOrEndedByTheClose) {
    constexpr int kSize = 5 << 20;
    for (const wchar_t* route : {L"/sized/", L"/close/"}) {
        SCOPED_TRACE(WideToUtf8(route));
        THttpCli http;
        auto result = Fetch(http, Origin() + route + std::to_wstring(kSize));
        EXPECT_EQ(result.Error, 0);
        EXPECT_EQ(result.Status, 200);
        EXPECT_TRUE(result.Body == test::BodyBytes(kSize)) << result.Body.size() << " bytes";
    }
}

// A client made on one thread and used on another: its socket follows it
// there, and MultiThreaded makes the waits pump that thread's own queue.
TEST(HttpCli, WorksOnTheThreadItIsAttachedTo) {
    THttpCli http;
    http.SetMultiThreaded(true);
    EXPECT_TRUE(http.CtrlSocket().MultiThreaded());
    http.DetachFromThread();
    test::TFetch result;
    std::thread worker([&] {
        http.AttachToThread();
        result = Fetch(http, Origin() + L"/sized/5000");
        http.DetachFromThread();
    });
    worker.join();
    http.AttachToThread();
    EXPECT_EQ(result.Error, 0);
    EXPECT_EQ(result.Body, test::BodyBytes(5000));
}

TEST(HttpCli, KeptConnectionServesTheNextRequestWithoutLookupOrConnect) {
    THttpCli http;
    http.SetRequestVer(L"1.1");
    std::vector<THttpCliState> states;
    http.OnStateChange = [&](THttpCli* h) { states.push_back(h->State()); };
    EXPECT_EQ(Fetch(http, Origin() + L"/sized/10").Status, 200);
    EXPECT_EQ(std::count(states.begin(), states.end(), THttpCliState::httpDnsLookup), 1);
    states.clear();
    EXPECT_EQ(Fetch(http, Origin() + L"/sized/20").Body, test::BodyBytes(20));
    EXPECT_EQ(std::count(states.begin(), states.end(), THttpCliState::httpDnsLookup), 0);
    EXPECT_EQ(states.front(), THttpCliState::httpConnected);
}

TEST(HttpCli, FailuresRaiseWithTheirCodeAndReason) {
    struct Case {
        std::wstring url;
        uint16_t error;
        int status;
        std::wstring reason;
    } cases[] = {
        {Origin() + L"/status/404", 404, 404, L"Reason 404"},
        {Origin() + L"/status/401", 0, 401, L"Reason 401"},  // left to the caller: no credentials to try
        {Origin(test::ServerPort("KF_HTTP_REFUSED_PORT")) + L"/", WSAECONNREFUSED, 404, L""},
        {L"https://127.0.0.1:" + test::HttpPort() + L"/", 501, 501, L"Protocol \"https\" not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.url.begin(), c.url.end()));
        THttpCli http;
        auto result = Fetch(http, c.url);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_EQ(result.Status, c.status);
        if (!c.reason.empty()) {
            EXPECT_EQ(result.Reason, c.reason);
        }
    }
}

TEST(HttpCli, ASecondRequestWhileBusyIsRefusedAndTheFirstGoesOn) {
    THttpCli http;
    TMemoryStream body;
    http.ReceiveStream = &body;
    http.URL = Origin() + L"/sized/3000";
    bool done = false;
    http.OnRequestDone = [&](THttpCli*, THttpRequest, uint16_t) { done = true; };
    http.StartRequest(THttpRequest::httpGET);
    try {
        http.Get();
        ADD_FAILURE() << "no busy error";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode(), httperrBusy);
        EXPECT_EQ(e.Message(), L"HTTP component HttpCli is busy");
    }
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return done; }));
    EXPECT_EQ(body.Bytes(), test::BodyBytes(3000));
}

TEST(HttpCli, AbortFromDocDataAndTimeoutEndTheRequest) {
    THttpCli http;
    http.OnDocData = [](THttpCli* h, const void*, int) { h->Abort(); };
    auto aborted = Fetch(http, Origin() + L"/sized/100000");
    EXPECT_EQ(aborted.Error, httperrAborted);
    EXPECT_EQ(aborted.Status, 404);
    EXPECT_EQ(aborted.Reason, L"Connection aborted on request");

    // The server says nothing more until the client goes: only the
    // time-out ends the request, however late a loaded machine runs it.
    THttpCli slow;
    slow.Timeout = 1;
    auto stalled = Fetch(slow, Origin() + L"/slow");
    EXPECT_EQ(stalled.Error, httperrTimeout);
    EXPECT_EQ(stalled.Reason, L"Request aborted on timeout");

    // A cancel asked once the request failed leaves the failure as it was.
    THttpCli failed;
    bool once = false;
    failed.OnStateChange = [&](THttpCli* h) {
        if (h->State() != THttpCliState::httpReady || once) return;
        once = true;
        h->Abort();
    };
    bool waitedAfterTheEnd = false;
    failed.OnWaiting = [&](THttpCli* h) {
        if (h->State() != THttpCliState::httpReady) return;
        waitedAfterTheEnd = true;
        h->Abort();
    };
    auto notFound = Fetch(failed, Origin() + L"/status/404");
    EXPECT_EQ(notFound.Error, 404);
    EXPECT_EQ(notFound.Status, 404);
    EXPECT_FALSE(waitedAfterTheEnd) << "OnWaiting asked for a cancel of a request that had ended";

    // Idle, Abort only reports.
    bool reported = false;
    THttpCli idle;
    idle.OnRequestDone = [&](THttpCli*, THttpRequest, uint16_t error) { reported = error == 0; };
    idle.Abort();
    EXPECT_TRUE(reported);
    EXPECT_EQ(idle.StatusCode(), 200);
}

TEST(HttpCli, ResumesWithARangeAndReplacesThePartWhenTheServerSendsItAll) {
    const std::string whole = test::BodyBytes(5000);
    struct Case {
        std::wstring route;
        int status;
    } cases[] = {{L"/range/5000", 206}, {L"/norange/5000", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.route.begin(), c.route.end()));
        THttpCli http;
        std::vector<std::wstring> sent;
        http.OnBeforeHeaderSend = [&](THttpCli*, const std::wstring&, std::vector<std::wstring>& lines) { sent = lines; };
        // The partial file as the download left it, positioned at its end.
        TMemoryStream file(whole.substr(0, 1000));
        file.Seek(1000);
        http.URL = Origin() + c.route;
        http.ReceiveStream = &file;
        http.ContentRangeBegin = L"1000";
        EXPECT_NO_THROW(http.Get());
        EXPECT_EQ(http.StatusCode(), c.status);
        EXPECT_EQ(file.Bytes(), whole);
        EXPECT_NE(std::find(sent.begin(), sent.end(), L"Range: bytes=1000-"), sent.end());
        if (c.status == 206) {
            EXPECT_EQ(http.ContentRangeBegin, L"1000");
            EXPECT_EQ(http.ContentRangeEnd, L"4999");
        }
    }
    // A stream that cannot hold the whole document in place is left alone.
    THttpCli http;
    TMemoryStream empty;
    http.URL = Origin() + L"/norange/5000";
    http.ReceiveStream = &empty;
    http.ContentRangeBegin = L"1000";
    try {
        http.Get();
        ADD_FAILURE() << "a 200 answer to a range went unnoticed";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode(), httperrRangeIgnored);
    }
    EXPECT_EQ(empty.Size(), 0);
}

TEST(HttpCli, RequestLinesCarryNoControlCharactersAndEncodeTheTarget) {
    THttpCli http;
    auto echo = Fetch(http, Origin() + L"/echo/a b/\u00e9?q=1#fragment");
    EXPECT_NE(echo.Body.find("GET /echo/a%20b/%C3%A9?q=1 HTTP/1.0\r\n"), std::string::npos) << echo.Body;
    EXPECT_NE(echo.Body.find("Host: 127.0.0.1:" + WideToUtf8(test::HttpPort()) + "\r\n"), std::string::npos);

    // Control characters of a target are escaped; a header value with them is refused.
    auto escaped = Fetch(http, Origin() + L"/echo/\r\nX-Injected: 1\t\x01");
    EXPECT_EQ(escaped.Body.rfind("GET /echo/%0D%0AX-Injected:%201%09%01 HTTP/1.0\r\n", 0), 0u) << escaped.Body;
    THttpCli refused;
    refused.Agent = L"agent\r\nX-Injected: 1";
    auto result = Fetch(refused, Origin() + L"/echo");
    EXPECT_EQ(result.Error, httperrUnsafeText);
    EXPECT_EQ(result.Body, "");
}

// A 206 is taken only for the range asked for: from its first byte to the
// end, to the last byte asked, or the last bytes of a suffix range.
TEST(HttpCli, APartialAnswerMustHoldTheRangeAskedFor) {
    const std::string whole = test::BodyBytes(5000);
    struct Case {
        const wchar_t* route;
        const wchar_t *begin, *end;
        uint16_t error;
        std::string body;
    } cases[] = {
        {L"/range/5000", L"1000", L"", 0, whole.substr(1000)},
        {L"/range/5000", L"1000", L"1999", 0, whole.substr(1000, 1000)},
        {L"/range/5000", L"", L"300", 0, whole.substr(4700)},
        {L"/range/5000", L"", L"9000", 0, whole},
        // Ten bytes from the right place, but not to the end asked for.
        {L"/shortrange/5000", L"1000", L"", httperrRangeIgnored, ""},
        {L"/shortrange/5000", L"", L"300", httperrRangeIgnored, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.route) << " " << std::wstring(c.begin) << "-"
                                        << std::wstring(c.end));
        THttpCli http;
        http.ContentRangeBegin = c.begin;
        http.ContentRangeEnd = c.end;
        auto result = Fetch(http, Origin() + c.route);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_TRUE(result.Body == c.body) << result.Body.size() << " bytes";
    }
}

// A kept connection the server closed instead of answering: the request
// goes out once more on a new connection.
TEST(HttpCli, AKeptConnectionClosedBeforeTheAnswerIsReplacedOnce) {
    THttpCli http;
    http.SetRequestVer(L"1.1");
    int connects = 0;
    http.OnSessionConnected = [&](THttpCli*) { ++connects; };
    EXPECT_EQ(Fetch(http, Origin() + L"/closes-next/10").Body, test::BodyBytes(10));
    auto again = Fetch(http, Origin() + L"/closes-next/20");
    EXPECT_EQ(again.Error, 0);
    EXPECT_EQ(again.Body, test::BodyBytes(20));
    EXPECT_EQ(connects, 3);  // the first, the kept one, the new one
}

TEST(HttpCli, TheLogNeverShowsCredentials) {
    TIcsLogger logger;
    logger.SetLogOptions(LogOptionBit(TLogOption::loDestEvent) | LogOptionBit(TLogOption::loProtSpecInfo) |
                         LogOptionBit(TLogOption::loProtSpecDump));
    std::wstring log;
    logger.SetOnIcsLogEvent([&](const void*, TLogOption, const std::wstring& line) { log += line + L"\n"; });
    THttpCli http;
    http.SetIcsLogger(&logger);
    http.Username = L"tester";
    http.Password = L"Secret1";
    http.ServerAuth = THttpAuthType::httpAuthBasic;
    EXPECT_EQ(Fetch(http, Origin() + L"/basic").Body, "basic ok");
    EXPECT_NE(log.find(L"Authorization: Basic ********"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"dGVzdGVyOlNlY3JldDE"), std::wstring::npos) << "the credentials' base64 was logged";
    http.SetIcsLogger(nullptr);
}

}  // namespace
}  // namespace kf
