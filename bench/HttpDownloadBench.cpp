// Downloads one URL and throws the bytes away, timing the transfer inside
// the process: "client" with the engine's HTTP client, "wininet" with the
// system's WinINet, the peer under the same Wine. Prints
// "<bytes> <seconds>". Run by bench/http_download.sh.
#include "net/HttpProt.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

uint64_t WithClient(const std::wstring& url) {
    uint64_t bytes = 0;
    kf::THttpCli http;
    http.OnDocData = [&](kf::THttpCli*, const void*, int len) { bytes += static_cast<uint64_t>(len); };
    http.URL = url;
    http.Get();
    return bytes;
}

uint64_t WithWinInet(const std::wstring& url) {
    uint64_t bytes = 0;
    HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET file = session ? InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                             : nullptr;
    static char buffer[65536];
    DWORD read = 0;
    while (file && InternetReadFile(file, buffer, sizeof(buffer), &read) && read > 0) bytes += read;
    if (file) InternetCloseHandle(file);
    if (session) InternetCloseHandle(session);
    return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: http_download_bench client|wininet URL\n");
        return 2;
    }
    std::wstring mode = argv[1];
    auto start = std::chrono::steady_clock::now();
    uint64_t bytes = 0;
    try {
        bytes = mode == L"wininet" ? WithWinInet(argv[2]) : WithClient(argv[2]);
    } catch (const kf::EHttpException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%llu %.3f\n", static_cast<unsigned long long>(bytes), took.count());
    return 0;
}
