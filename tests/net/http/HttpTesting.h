#pragma once
// What the HTTP client tests share: the ports of the servers that
// http_servers.py started, and one request run to its end with what it
// left behind.
#include "net/ByteStreams.h"
#include "net/HttpProt.h"
#include "net/NetHelpers.h"
#include "tests/net/Loopback.h"

#include <functional>
#include <string>

namespace kf::test {

inline std::wstring HttpPort() { return ServerPort("KF_HTTP_PORT"); }
inline std::wstring HttpPort2() { return ServerPort("KF_HTTP_PORT2"); }
inline std::wstring Origin(const std::wstring& port = HttpPort()) { return L"http://127.0.0.1:" + port; }

struct TFetch {
    int Status = 0;
    uint16_t Error = 0;  // the exception's code; 0 when the call returned
    std::wstring Reason;
    std::string Body;
};

// Runs Call (Get by default) on Http with a fresh memory stream as its
// receive stream.
inline TFetch Fetch(THttpCli& http, const std::wstring& url,
                    const std::function<void(THttpCli&)>& call = [](THttpCli& h) { h.Get(); }) {
    TMemoryStream body;
    http.URL = url;
    http.ReceiveStream = &body;
    TFetch result;
    try {
        call(http);
    } catch (const EHttpException& e) {
        result.Error = e.ErrorCode();
    }
    http.ReceiveStream = nullptr;
    result.Status = http.StatusCode();
    result.Reason = http.ReasonPhrase();
    result.Body = body.Bytes();
    return result;
}

// A client whose time limits read a clock the test moves: ClockSkew is
// added to the real one, and SkewPerWait more at each pass of the wait (so
// a test need not wait for a limit in real time). Asked to, it loses its
// request-done message, after which an hour passes.
class TTestClockHttpCli : public THttpCli {
public:
    TTestClockHttpCli() {
        OnWaiting = [this](THttpCli*) { ClockSkew += SkewPerWait; };
    }
    uint32_t ClockSkew = 0, SkewPerWait = 0;
    bool LoseRequestDone = false;

protected:
    uint32_t ClockTick() const override { return TickNow() + ClockSkew; }
    void SetState(THttpCliState state) override {
        THttpCli::SetState(state);
        if (state != THttpCliState::httpReady || !LoseRequestDone) return;
        MSG msg;
        while (PeekMessageW(&msg, WindowHandle(), 0, 0, PM_REMOVE)) {
        }
        ClockSkew += 3600 * 1000;
    }
};

inline std::string BodyBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

}  // namespace kf::test
