// Downloads one URL and throws the bytes away, timing the transfer inside
// the process: "client" with the engine's HTTP client, "file" with the same
// client writing into a file in the temporary folder as the download
// thread does (deleted afterwards), "wininet" with the system's WinINet,
// the peer under the same Wine. Prints
// "<bytes> <seconds>"; the client adds where its time went: the socket's
// data events, the time spent handling them (the receives and the body) and
// within that the body's handling, the rest being the wait for the next
// event. Run by bench/http_download.sh.
#include "engine/core/UniqueHandle.h"
#include "net/ByteStreams.h"
#include "net/HttpProt.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

struct TClientTimes {
    uint64_t Events = 0;
    TClock::duration Handling{}, Body{};
};

uint64_t WithClient(const std::wstring& url, TClientTimes& times, kf::TStream* file) {
    uint64_t bytes = 0;
    kf::THttpCli http;
    http.ReceiveStream = file;
    http.OnDocData = [&](kf::THttpCli*, const void*, int len) {
        auto start = TClock::now();
        bytes += static_cast<uint64_t>(len);
        times.Body += TClock::now() - start;
    };
    kf::TSocketErrorEvent handler = http.CtrlSocket().OnDataAvailable;
    http.CtrlSocket().OnDataAvailable = [&, handler](kf::TCustomWSocket* socket, uint16_t error) {
        auto start = TClock::now();
        handler(socket, error);
        ++times.Events;
        times.Handling += TClock::now() - start;
    };
    http.URL = url;
    http.Get();
    return bytes;
}

double Seconds(TClock::duration span) { return std::chrono::duration<double>(span).count(); }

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
        std::fprintf(stderr, "usage: http_download_bench client|file|wininet URL\n");
        return 2;
    }
    std::wstring mode = argv[1];
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring fileName = std::wstring(temp) + L"http_download_bench.tmp";
    std::unique_ptr<kf::THandleStream> file;
    if (mode == L"file")
        file = std::make_unique<kf::THandleStream>(kf::UniqueHandle(CreateFileW(
            fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
    auto start = TClock::now();
    uint64_t bytes = 0;
    TClientTimes times;
    try {
        bytes = mode == L"wininet" ? WithWinInet(argv[2]) : WithClient(argv[2], times, file.get());
    } catch (const kf::EHttpException& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    double took = Seconds(TClock::now() - start);
    if (file) {
        file.reset();
        DeleteFileW(fileName.c_str());
    }
    if (bytes == 0) return 1;
    std::printf("%llu %.3f", static_cast<unsigned long long>(bytes), took);
    if (mode != L"wininet")
        std::printf(" %llu %.3f %.3f", static_cast<unsigned long long>(times.Events), Seconds(times.Handling),
                    Seconds(times.Body));
    std::printf("\n");
    return 0;
}
