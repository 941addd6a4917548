// The web download against Debian's nginx, started by nginx_server.py with
// its own configuration: a rate-limited answer, a resume after a cut (also
// behind a redirect), a resume of a document changed meanwhile, a redirect
// chain to an accented name and Basic authentication with escaped user
// information. Skipped where nginx is not installed.
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "tests/engine/TestFiles.h"
#include "workers/WebForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kf {
namespace {

using test::ReadBytes;
using test::TempDir;

std::wstring Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? Utf8ToWide(value) : std::wstring();
}

// A Linux path of the server's folder as this program sees it.
std::wstring ServerPath(const std::wstring& relative) {
    std::wstring path = L"Z:" + Env("KF_NGINX_DIR") + L"/" + relative;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The status of each request nginx logged, in order.
std::vector<std::string> LoggedStatuses() {
    std::vector<std::string> statuses;
    const std::string log = ReadBytes(ServerPath(L"access.log"));
    for (size_t start = 0; start < log.size();) {
        size_t end = std::min(log.find('\n', start), log.size());
        std::string line = log.substr(start, end - start);
        size_t quote = line.find("\" ");
        if (quote != std::string::npos) statuses.push_back(line.substr(quote + 2, 3));
        start = end + 1;
    }
    return statuses;
}

class NginxDownload : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring missing = Env("KF_NGINX_MISSING");
        if (!missing.empty()) GTEST_SKIP() << WideToUtf8(missing);
        UseMonikerDownload = false;
        CreateWebForm();
    }
    void TearDown() override {
        FreeWebForm();
        UseMonikerDownload = true;
    }

    std::wstring Url(const std::wstring& path) const { return L"http://127.0.0.1:" + Env("KF_NGINX_PORT") + path; }
    bool Download(const std::wstring& path, bool resume, TDownloadProgress progress = nullptr) {
        return DownloadUrlToFile(Url(path), target, {}, resume, std::move(progress));
    }
    // A download cancelled at its first report of bytes: a part of the document.
    void DownloadPart(const std::wstring& path) {
        EXPECT_FALSE(Download(path, true, [](int32_t, const std::wstring& text) { return text.starts_with(L"0 "); }));
        const size_t part = ReadBytes(target).size();
        ASSERT_GT(part, 2048u);
        ASSERT_LT(part, size_t{4} << 20);
    }

    TempDir work;
    std::wstring target = work / L"block.7zip";
};

// nginx's 503 page of a rate limit (the HEAD passed) is never the file,
// nor the start a later attempt resumes from.
TEST_F(NginxDownload, ARateLimitedAnswerLeavesNoPageInTheFile) {
    EXPECT_FALSE(Download(L"/limited/doc.bin", true));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_FALSE(Download(L"/limited/doc.bin", true));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_EQ(LoggedStatuses(), (std::vector<std::string>{"200", "503", "503"}));
}

// Straight and behind a redirect that nginx answers on the connection it
// keeps.
TEST_F(NginxDownload, ADownloadCutOffIsResumedWithARange) {
    for (const wchar_t* path : {L"/files/doc.bin", L"/moved/doc.bin"}) {
        SCOPED_TRACE(WideToUtf8(path));
        DeleteFileW(target.c_str());
        DownloadPart(path);
        EXPECT_TRUE(Download(path, true));
        EXPECT_TRUE(ReadBytes(target) == ReadBytes(ServerPath(L"html/files/doc.bin")));
        EXPECT_EQ(LoggedStatuses().back(), "206");
    }
}

// The document changed after the cut (same size, new bytes and date): the
// part is not completed from it; the new version comes whole.
TEST_F(NginxDownload, APartOfAChangedDocumentIsNotCompletedFromIt) {
    DownloadPart(L"/files/change.bin");
    std::string changed = ReadBytes(ServerPath(L"html/files/change.bin"));
    for (char& byte : changed) byte = static_cast<char>(byte ^ 0x5A);
    test::WriteBytes(ServerPath(L"html/files/change.bin"), changed);
    // A date of its own: one second's resolution could leave nginx's validator as it was.
    UniqueHandle file(CreateFileW(ServerPath(L"html/files/change.bin").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    FILETIME later{};
    GetSystemTimeAsFileTime(&later);
    ULARGE_INTEGER ticks{{later.dwLowDateTime, later.dwHighDateTime}};
    ticks.QuadPart += 3600ULL * 10000000ULL;
    later = {ticks.LowPart, ticks.HighPart};
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &later));
    file = UniqueHandle();

    EXPECT_TRUE(Download(L"/files/change.bin", true));
    EXPECT_TRUE(ReadBytes(target) == changed);
}

// Two redirects to a name with an accented letter, its UTF-8 escaped as
// the Location gave it.
TEST_F(NginxDownload, ARedirectChainLeadsToAnAccentedName) {
    EXPECT_TRUE(Download(L"/chain/1", false));
    EXPECT_TRUE(ReadBytes(target) == ReadBytes(ServerPath(L"html/files/caf\u00e9.bin")));
}

// A redirect to itself, and one between two names of the server, for
// ever: the download stops at its cap on redirects and says so. (Wine's
// moniker, which follows them unseen, has its test beside the loopback
// server's, which can end the loop it leaves running.)
TEST_F(NginxDownload, ARedirectLoopEndsAtTheCap) {
    for (const wchar_t* path : {L"/loop/self", L"/loop/named"}) {
        SCOPED_TRACE(WideToUtf8(path));
        test::WriteBytes(ServerPath(L"access.log"), "");
        const DWORD started = GetTickCount();
        EXPECT_FALSE(Download(path, false, [&](int32_t, const std::wstring&) {
            return GetTickCount() - started < 60000;  // only a fault runs this long
        }));
        EXPECT_EQ(LastDownloadFailure(), L"too many redirects (more than 5)");
        EXPECT_LE(LoggedStatuses().size(), 6u);
    }
}

TEST_F(NginxDownload, BasicAuthenticationTakesEscapedUserInformation) {
    EXPECT_TRUE(DownloadUrlToFile(L"http://carol:p%2Fss%20w%25rd@127.0.0.1:" + Env("KF_NGINX_PORT") +
                                      L"/private/doc.bin",
                                  target, {}, false, nullptr));
    EXPECT_TRUE(ReadBytes(target) == ReadBytes(ServerPath(L"html/files/doc.bin")));
}

// A filtered page has no length: HTTP/1.1 gets it in chunks, whose end shows.
TEST_F(NginxDownload, ABodyWithoutALengthComesInChunks) {
    EXPECT_TRUE(Download(L"/filtered/page.txt", false));
    std::string expected;
    for (int i = 0; i < 10000; ++i) expected += "bbnbnb ";
    EXPECT_TRUE(ReadBytes(target) == expected);
}

}  // namespace
}  // namespace kf
