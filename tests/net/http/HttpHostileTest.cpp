// Servers that answer wrongly: every broken response ends the request
// with an error (never as a completed download); an answer that is merely
// unusual is read as it should be.
#include "tests/net/http/HttpTesting.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(HttpHostile, BrokenAnswersEndWithAnErrorAndOddOnesAreRead) {
    struct Case {
        const wchar_t* name;
        uint16_t error;
        std::string body;
    } cases[] = {
        // What did arrive is kept (a resume can start from it), but the request fails.
        {L"truncated", httperrBodyIncomplete, std::string(50, 'x')},
        {L"chunk-truncated", httperrBodyIncomplete, "hello"},
        {L"chunk-overflow", httperrBadChunk, ""},
        {L"chunk-nosize", httperrBadChunk, ""},
        {L"long-line", httperrHeaderTooLong, ""},
        {L"big-header", httperrHeaderTooLong, ""},
        {L"no-status", httperrNoStatusCode, ""},
        {L"header-cut", httperrNoStatusCode, ""},
        {L"nothing", httperrNoStatusCode, ""},
        // A length that is no number leaves no way to tell the document's end.
        {L"negative-length", httperrBadFraming, ""},
        // No header, so no status: the page is delivered, the answer still fails.
        {L"headerless", httperrNoStatusCode, "<body>page</body>\r\n"},
        // A status is "HTTP/1.x", a blank, three digits and a blank or the end.
        {L"status-2000", httperrNoStatusCode, ""},
        {L"status-abc-200", httperrNoStatusCode, ""},
        {L"empty-first-line", httperrNoStatusCode, ""},
        {L"not-http", httperrNoStatusCode, ""},
        // Interim answers are skipped, their fields too; a change of protocol nobody asked for is not.
        {L"early-hints", 0, "hello"},
        {L"switching", httperrBadFraming, ""},
        // A blank before the colon would hide how the body is framed.
        {L"te-blank-colon", httperrBadFraming, ""},
        {L"length-blank-colon", httperrBadFraming, ""},
        // Only a redirect is followed: another answer keeps its own document and status.
        {L"location-200", 0, "hello"},
        {L"location-404", 404, "gone"},
        // The rest of a length over 4 GiB is counted in 64 bits (a 32-bit
        // size_t cut it to 10): all that came is kept.
        {L"huge-length", httperrBodyIncomplete, std::string(20, 'h')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name));
        THttpCli http;
        http.SetRequestVer(L"1.1");
        auto result = test::Fetch(http, test::Origin() + L"/hostile/" + c.name);
        EXPECT_EQ(result.Error, c.error) << std::string(result.Reason.begin(), result.Reason.end());
        EXPECT_EQ(result.Body, c.body);
        EXPECT_EQ(http.State(), THttpCliState::httpReady);
    }
}

// The wait ends even when the request-done message never comes: the state
// says the request is over, and after the time-out the wait believes it.
TEST(HttpHostile, ALostRequestDoneMessageEndsTheWaitAfterTheTimeout) {
    test::TTestClockHttpCli http;
    http.LoseRequestDone = true;
    http.Timeout = 2;
    auto result = test::Fetch(http, test::Origin() + L"/sized/10");
    EXPECT_EQ(result.Error, 0);
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(result.Body, test::BodyBytes(10));
}

}  // namespace
}  // namespace kf
