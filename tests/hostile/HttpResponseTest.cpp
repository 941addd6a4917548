// The HTTP client's response reader under hostile input: a server on a
// loopback port of this process answers each request with one mutant and
// closes. A refused answer is an EHttpException; an accepted one has a
// status and never more body than the server sent. Then the servers of
// http_servers.py that are written to break the client: endless streams,
// floods, contradictory framing, a header that trickles in.
#include "net/ByteStreams.h"
#include "net/HttpProt.h"
#include "tests/hostile/HostileRun.h"
#include "tests/net/http/HttpTesting.h"

#include <winsock2.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace kf::hostile {
namespace {

// Answers every connection with the current bytes: reads the request
// header, sends the answer, closes.
class TAnswerServer {
public:
    TAnswerServer() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TAnswerServer() {
        stop_ = true;
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port_) + L"/doc"; }
    void SetAnswer(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        answer_ = bytes;
    }

private:
    void Serve() {
        while (!stop_) {
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                int count = recv(client, buffer, sizeof(buffer), 0);
                if (count <= 0) break;
                request.append(buffer, static_cast<size_t>(count));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            send(client, answer.data(), static_cast<int>(answer.size()), 0);
            shutdown(client, SD_SEND);
            while (recv(client, buffer, sizeof(buffer), 0) > 0) {
            }
            closesocket(client);
        }
    }

    SOCKET listener_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::string answer_;
};

std::vector<TSeed> ResponseSeeds() {
    return {
        TextSeed("sized", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\n"
                          "Connection: close\r\n\r\nhello, world"),
        TextSeed("chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                            "5\r\nhello\r\n7;x=1\r\n, world\r\n0\r\nTrailer: t\r\n\r\n"),
        TextSeed("continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial\r\n"
                             "Content-Range: bytes 0-4/5\r\nContent-Length: 5\r\n\r\nhello"),
        TextSeed("close-ended", "HTTP/1.0 200 OK\r\n\r\nuntil the close\r\n"),
        TextSeed("listed-length", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\nConnection: close\r\n\r\nhello"),
        TextSeed("chunked-lines", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5 ; x\nhello\n0\n\n"),
        TextSeed("early-hints", "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\nHTTP/1.1 200 OK\r\n"
                                "Content-Length: 5\r\nConnection: close\r\n\r\nhello"),
        TextSeed("not-a-redirect", "HTTP/1.1 200 OK\r\nLocation: /other\r\nContent-Length: 4\r\n\r\ngone"),
    };
}

TEST(Hostile, HttpResponseReader) {
    TAnswerServer server;
    THttpCli http;
    http.Timeout = 5;
    http.FollowRelocation = false;
    TMemoryStream body;
    RunMutants<EHttpException>(
        "HTTP response reader", ResponseSeeds(), RandomMutationCount(40),
        [&](const std::string& bytes) {
            server.SetAnswer(bytes);
            body = TMemoryStream();
            http.ReceiveStream = &body;
            http.URL = server.Url();
            // Every answer is one to a range from the start: a 206 must name it.
            http.ContentRangeBegin = L"0";
            http.Get();
        },
        [&](const std::string& bytes, bool refused) {
            EXPECT_EQ(http.State(), THttpCliState::httpReady);
            EXPECT_LE(body.Size(), static_cast<int64_t>(bytes.size()));
            // Only a final answer with a three-digit status is accepted.
            if (!refused) {
                EXPECT_GE(http.StatusCode(), 200);
                EXPECT_LT(http.StatusCode(), 600);
            }
        });
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

// Each server ends with an error, or with exactly its document, before the
// watchdog's bound and in bounded memory; a document cut short or framed two
// ways is never a complete one. The time limits run on the test's clock.
TEST(Hostile, HttpServersWrittenToBreakTheClient) {
    struct TCase {
        const char* Name;
        uint16_t Error;
        const char* Body;       // null: not compared
        uint32_t SkewPerWait;  // milliseconds the clock moves at each pass of the wait
    } cases[] = {
        {"endless-after", 0, "hello", 0},  // what follows the document is not read
        {"lf-flood", 0, "hello", 0},
        {"repeated-length", 0, "hello", 0},
        {"two-lengths", httperrBadFraming, "", 0},
        {"bad-length", httperrBadFraming, "", 0},
        {"listed-length", httperrBadFraming, "", 0},
        {"te-foo-chunked", httperrBadFraming, "", 0},
        {"te-and-length", httperrBadFraming, "", 0},
        {"chunk-0x", httperrBadChunk, "", 0},
        {"chunk-longer", httperrBadChunk, "hello", 0},
        {"chunk-zeros", 0, "hello", 0},
        {"trickle", httperrTimeLimit, "", 5000},
        {"endless-chunked", httperrTimeLimit, nullptr, 5000},
    };
    constexpr size_t kMemoryBound = 64u << 20;
    const size_t before = PrivateBytes();
    TWatchdog watchdog(kInputTimeLimit);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTestClockHttpCli http;
        http.SetRequestVer(L"1.1");
        http.RequestTimeLimit = 60;
        http.SkewPerWait = c.SkewPerWait;
        watchdog.Begin(std::string("HTTP server ") + c.Name);
        auto result = test::Fetch(http, test::Origin() + L"/hostile/" + std::wstring(c.Name, c.Name + strlen(c.Name)));
        watchdog.End();
        EXPECT_EQ(result.Error, c.Error) << std::string(result.Reason.begin(), result.Reason.end());
        if (c.Body) {
            EXPECT_EQ(result.Body, c.Body);
        }
        EXPECT_EQ(http.State(), THttpCliState::httpReady);
        EXPECT_LT(PrivateBytes(), before + kMemoryBound);
    }
}

}  // namespace
}  // namespace kf::hostile
