#pragma once
// What the web media tests share: the loopback server that
// webmedia_servers.py started, and a request of the test's own to it.
#include "net/ByteStreams.h"
#include "net/HttpProt.h"
#include "tests/net/Loopback.h"

#include <string>

namespace kf::test {

inline std::wstring MediaOrigin() { return L"http://127.0.0.1:" + ServerPort("KF_MEDIA_PORT"); }

// GET Path, or PUT Body there when it is not empty; the answer's body.
inline std::string AskMediaServer(const std::wstring& path, const std::string& body = "") {
    THttpCli http;
    TMemoryStream received, sent(body);
    http.URL = MediaOrigin() + L"/" + path;
    http.ReceiveStream = &received;
    http.SendStream = &sent;
    try {
        body.empty() ? http.Get() : http.Put();
    } catch (const EHttpException&) {
    }
    return received.Bytes();
}

}  // namespace kf::test
