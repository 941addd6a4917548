// The URL download and the download thread against the loopback server of
// webmedia_servers.py: resume by byte range, servers that ignore or garble
// the range or cut the body off, the URL moniker, plug-ins and the checks
// of what arrived.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/FileDigest.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "tests/MessagePumping.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/TestFiles.h"
#include "tests/workers/webmedia/MediaServer.h"
#include "workers/DownloadWrite.h"
#include "workers/GrabMedia.h"
#include "workers/UrlMoniker.h"
#include "workers/Watchdog.h"
#include "workers/WebForm.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"

#include <servprov.h>
#include <shlobj.h>
#include <urlmon.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kf {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::wstring Url(const std::wstring& path) { return test::MediaOrigin() + L"/" + path; }

std::string Document(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

void ResetServer() { test::AskMediaServer(L"reset"); }
std::string ServerLog() { return test::AskMediaServer(L"log"); }

// The seconds after which a download that receives nothing has stalled,
// for the time of a scope: the moniker's receive time-out and the HTTP
// client's, so that a test waits for the stall, not for the real time.
class TStallSeconds {
public:
    TStallSeconds(int32_t moniker, uint32_t http)
        : moniker_(MonikerReceiveTimeout.exchange(moniker)), http_(std::exchange(DownloadLimits().QuietSeconds, http)) {}
    ~TStallSeconds() {
        MonikerReceiveTimeout = moniker_;
        DownloadLimits().QuietSeconds = http_;
    }
    TStallSeconds(const TStallSeconds&) = delete;
    TStallSeconds& operator=(const TStallSeconds&) = delete;

private:
    int32_t moniker_;
    uint32_t http_;
};

class WebDownload : public ::testing::Test {
protected:
    void SetUp() override {
        UseMonikerDownload = false;
        CreateWebForm();
        ResetServer();
        for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"}) GlobalVariables().SetItem(name, L"FALSE");
    }
    void TearDown() override {
        FreeWebForm();
        UseMonikerDownload = true;
    }

    bool Download(const std::wstring& path, bool resume, TDownloadProgress progress = nullptr) {
        return DownloadUrlToFile(Url(path), target, {}, resume, std::move(progress));
    }

    TempDir work;
    std::wstring target = work / L"block.7zip";
};

// A partial file that nothing records the document of, and one longer
// than the document, start over whatever the resume flag says.
TEST_F(WebDownload, PartsOfUnknownOriginStartOver) {
    const std::string whole = Document(70000);
    for (const std::string& partial : {whole.substr(0, 30000), std::string(30000, 'x'), std::string(80000, 'x')}) {
        for (bool resume : {true, false}) {
            SCOPED_TRACE(testing::Message() << "partial " << partial.size() << " resume " << resume);
            WriteBytes(target, partial);
            ResetServer();
            EXPECT_TRUE(Download(L"range/70000", resume));
            EXPECT_TRUE(ReadBytes(target) == whole);
            EXPECT_EQ(ServerLog(), "HEAD /range/70000\nGET /range/70000\n");
        }
    }
}

// A run cut off mid-body leaves its part, which the next run continues
// while the server still has that version of the document: as the rest of
// it from the right byte (a 416 starts over), never another range. The
// server changes its ways under the same address.
TEST_F(WebDownload, APartIsResumedOnlyAsTheRestOfItsDocument) {
    struct TCase {
        const wchar_t* Mode;
        bool Fetched;
        bool Ranged;  // the GET asked for the rest
    } cases[] = {
        {L"range", true, true},       {L"norange", true, true}, {L"badrange", false, true},
        {L"shortrange", false, true}, {L"r416", true, true},    {L"plain", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.Mode));
        DeleteFileW(target.c_str());
        ResetServer();
        test::AskMediaServer(L"plan/90000", "cutonce " + WideToUtf8(c.Mode));
        EXPECT_FALSE(Download(L"plan/90000", true));
        const size_t part = ReadBytes(target).size();
        EXPECT_GT(part, 2048u);
        const size_t logged = ServerLog().size();
        EXPECT_EQ(Download(L"plan/90000", true), c.Fetched);
        if (c.Fetched) {
            EXPECT_TRUE(ReadBytes(target) == Document(90000));
        }
        const std::string log = ServerLog().substr(logged);
        const std::string asked = "GET /plan/90000 bytes=" + std::to_string(part - 2048) + "-\n";
        EXPECT_EQ(log.find(asked) != std::string::npos, c.Ranged) << log;
    }
}

// A part of an older version of the document is not completed from the
// new one, even of the same size: the new one comes whole.
TEST_F(WebDownload, APartOfAnotherVersionIsNotCompletedFromThisOne) {
    test::AskMediaServer(L"store/doc", Document(90000));
    test::AskMediaServer(L"plan/doc", "cutonce range");
    EXPECT_FALSE(Download(L"plan/doc", true));
    const std::string changed(90000, 'n');
    test::AskMediaServer(L"store/doc", changed);
    EXPECT_TRUE(Download(L"plan/doc", true));
    EXPECT_TRUE(ReadBytes(target) == changed);
}

// No error page, redirect page or page of a refused range ever enters the
// file: a refused download leaves the file as it was, and the next one
// starts from there.
TEST_F(WebDownload, AnErrorAnswersBodyNeverEntersTheFile) {
    EXPECT_FALSE(Download(L"limited/100000", true));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_TRUE(Download(L"limited/100000", true));
    EXPECT_TRUE(ReadBytes(target) == Document(100000));

    DeleteFileW(target.c_str());
    EXPECT_FALSE(Download(L"loop/0", true));
    EXPECT_EQ(ReadBytes(target), "");
}

// A download never writes past the length HEAD announced, nor past its own
// byte limit, which no length an answer announces raises.
TEST_F(WebDownload, TheFileNeverGrowsPastTheAnnouncedLengthOrTheLimit) {
    EXPECT_FALSE(Download(L"hostile/chunked-100k", false));
    EXPECT_LE(ReadBytes(target).size(), 5u);

    const TDownloadLimits saved = DownloadLimits();
    DownloadLimits().Bytes = 1000;
    for (const wchar_t* name : {L"hostile/unsized-endless-chunked", L"hostile/unsized-petabyte-length"}) {
        SCOPED_TRACE(WideToUtf8(name));
        DeleteFileW(target.c_str());
        EXPECT_FALSE(Download(name, false));
        EXPECT_LE(ReadBytes(target).size(), 1000u);
    }
    DownloadLimits() = saved;

    // The page of a refused range counts too: read on, a server could send
    // it for as long as the time limit lets it.
    DeleteFileW(target.c_str());
    test::AskMediaServer(L"plan/90000", "cutonce r416flood");
    EXPECT_FALSE(Download(L"plan/90000", true));
    DownloadLimits().Bytes = 1 << 20;
    const size_t logged = ServerLog().size();
    EXPECT_FALSE(Download(L"plan/90000", true));
    EXPECT_EQ(ServerLog().substr(logged).find("GET /plan/90000\n"), std::string::npos) << "no fresh GET after the limit";
    DownloadLimits() = saved;
}

// A part is continued by the rest of its document only. A weak tag is no
// validator, nor is the date beside it (the changed document kept it); a
// 206 for a document of another length, or one in several parts, is not
// that rest. Each starts over and ends with the whole document.
TEST_F(WebDownload, AnswersThatAreNotTheRestOfThePartStartOver) {
    struct TCase {
        const wchar_t* Mode;
        bool Changes;  // the document changes after the cut
    } cases[] = {{L"weak", true}, {L"retotal", false}, {L"multipart", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Mode));
        DeleteFileW(target.c_str());
        ResetServer();
        test::AskMediaServer(L"store/doc", Document(100000));
        const std::wstring path = std::wstring(c.Mode) + L"/doc";
        EXPECT_FALSE(Download(path, true));
        EXPECT_GT(ReadBytes(target).size(), 2048u);
        const std::string whole = c.Changes ? std::string(100000, 'n') : Document(100000);
        test::AskMediaServer(L"store/doc", whole);
        EXPECT_TRUE(Download(path, true));
        EXPECT_TRUE(ReadBytes(target) == whole);
    }
}

// A server's answers to a resume where the document changed after the cut
// (a hostile or a racing one), each ending with a whole document or false,
// never the old part with the new version's bytes after it: a 206 of the
// new version under a weak tag; a 200 of the new version that breaks
// before its first byte, the server then answering ranges of the new
// version; a date as validator that equals the answer's Date, the document
// replaced within that second. A date a second or more before Date still
// resumes.
TEST_F(WebDownload, AResumeAcrossAChangedDocumentNeverSplicesTwoVersions) {
    const std::string older = Document(100000), newer(100000, 'n');
    struct TStep {
        const wchar_t* Mode;
        bool Fetched;
    };
    struct TCase {
        const wchar_t* Cut;            // the first download, cut off half-way
        std::vector<TStep> Resumes;    // then these, in turn
        bool ChangesAfterCut;          // the document is the newer one from the resumes on
        const std::string* Whole;      // the document the last resume brings
        bool LastRanged;               // the last resume asked for the rest, whatever came back
    } cases[] = {
        {L"weak206", {{L"weak206", true}}, false, &older, true},
        {L"cutonce", {{L"swap", false}, {L"range", true}}, false, &newer, false},
        {L"sameday", {{L"sameday", true}}, true, &newer, false},
        {L"dated", {{L"dated", true}}, false, &older, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Cut) + " then " + WideToUtf8(c.Resumes.front().Mode));
        DeleteFileW(target.c_str());
        ResetServer();
        test::AskMediaServer(L"store/doc", older);
        test::AskMediaServer(L"store/doc.new", newer);
        std::string plan = WideToUtf8(c.Cut);
        for (const TStep& step : c.Resumes) plan += " " + WideToUtf8(step.Mode);
        test::AskMediaServer(L"plan/doc", plan);
        EXPECT_FALSE(Download(L"plan/doc", true));
        const size_t part = ReadBytes(target).size();
        ASSERT_GT(part, 2048u);
        if (c.ChangesAfterCut) test::AskMediaServer(L"store/doc", newer);
        size_t logged = 0;  // the log up to the last resume
        for (const TStep& step : c.Resumes) {
            // The server of the broken 200 moves on to the version it announced.
            if (std::wstring(step.Mode) == L"range") test::AskMediaServer(L"store/doc", newer);
            logged = ServerLog().size();
            EXPECT_EQ(Download(L"plan/doc", true), step.Fetched) << WideToUtf8(step.Mode);
        }
        EXPECT_TRUE(ReadBytes(target) == *c.Whole);
        const std::string log = ServerLog().substr(logged);
        EXPECT_EQ(log.find(" bytes=" + std::to_string(part - 2048) + "-") != std::string::npos, c.LastRanged) << log;
    }
}

// A resume that breaks before its answer leaves the whole part, its last
// 2048 bytes too, which the next asks again with the rest and completes
// byte for byte.
TEST_F(WebDownload, AResumeThatBreaksBeforeItsAnswerKeepsThePart) {
    test::AskMediaServer(L"plan/90000", "cutonce closefirst range");
    EXPECT_FALSE(Download(L"plan/90000", true));
    const std::string part = ReadBytes(target);
    ASSERT_FALSE(part.empty());
    ASSERT_LT(part.size(), 90000u);
    EXPECT_FALSE(Download(L"plan/90000", true));
    EXPECT_TRUE(ReadBytes(target) == part) << ReadBytes(target).size() << " bytes left of " << part.size();
    const size_t logged = ServerLog().size();
    EXPECT_TRUE(Download(L"plan/90000", true));
    EXPECT_TRUE(ReadBytes(target) == Document(90000));
    const std::string log = ServerLog().substr(logged);
    EXPECT_NE(log.find("GET /plan/90000 bytes=" + std::to_string(part.size() - 2048) + "-\n"), std::string::npos) << log;
}

// Answers to a resume that are not the rest of the part, from a server
// that changes its ways under one address: a 206 naming no validator, one
// naming two tags, one whose total differs from the one a cut 206 named
// before, one coded gzip, one framed shorter than its range (both refused
// after the header or at their end), a 200 coded gzip, a tag written
// "w/" (no valid tag). Every run ends with the whole document or false,
// and what it leaves is the start of the document, never bytes of another
// version or of a refused answer.
TEST_F(WebDownload, EveryRunEndsWithTheWholeDocumentOrFalseAndNothingForeignInThePart) {
    const std::string older = Document(100000), newer(100000, 'n');
    struct TCase {
        const char* Plan;           // the server's modes, one for each GET
        std::vector<bool> Fetched;  // what the runs give in turn
    } cases[] = {
        {"cutonce bare206", {false, true}},
        {"cutonce twotags206", {false, true}},
        {"chunkcut retotal", {false, false, true}},
        {"cutonce gzip206 range", {false, false, true}},
        {"cutonce short206 range", {false, false, true}},
        {"gzip200 range", {false, true}},
        {"lowerweak", {false, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plan);
        DeleteFileW(target.c_str());
        ResetServer();
        test::AskMediaServer(L"store/doc", older);
        test::AskMediaServer(L"store/doc.new", newer);
        test::AskMediaServer(L"plan/doc", c.Plan);
        for (size_t run = 0; run < c.Fetched.size(); ++run) {
            EXPECT_EQ(Download(L"plan/doc", true), c.Fetched[run]) << "run " << run;
            const std::string file = ReadBytes(target);
            if (c.Fetched[run]) {
                EXPECT_TRUE(file == older) << "run " << run;
            } else {
                EXPECT_TRUE(older.starts_with(file)) << "run " << run << " left bytes of no document";
            }
        }
    }
}

// A tag tells the versions of a document apart at its own address only: a
// mirror that leads elsewhere since its part was cut off, or between the
// HEAD and the GET of the resume, is not continued from another server's
// version under the same tag; it comes whole from where it leads now.
TEST_F(WebDownload, APartIsResumedOnlyFromTheAddressItCameFrom) {
    const std::string older = Document(100000), newer(100000, 'n');
    const std::wstring second = L"http://127.0.0.1:" + test::ServerPort("KF_MEDIA_PORT2");
    const std::wstring cutAt = second + L"/plan/older", elsewhere = test::MediaOrigin() + L"/plan/newer";
    for (const std::wstring& resumeRoute : {elsewhere, cutAt + L" " + elsewhere}) {
        SCOPED_TRACE(WideToUtf8(resumeRoute));
        DeleteFileW(target.c_str());
        ResetServer();
        test::AskMediaServer(L"store/older", older);
        test::AskMediaServer(L"store/newer", newer);
        for (const wchar_t* name : {L"older", L"newer"}) test::AskMediaServer(std::wstring(L"tag/") + name, "\"v1\"");
        test::AskMediaServer(L"plan/older", "cutonce range");
        test::AskMediaServer(L"route/doc", WideToUtf8(cutAt));
        EXPECT_FALSE(Download(L"route/doc", true));
        ASSERT_GT(ReadBytes(target).size(), 2048u);
        test::AskMediaServer(L"route/doc", WideToUtf8(resumeRoute));
        EXPECT_TRUE(Download(L"route/doc", true));
        EXPECT_TRUE(ReadBytes(target) == newer);
    }
}

// Answers that are no document: an error on HEAD fails without a GET; a
// redirect chain longer than the limit fails.
TEST_F(WebDownload, ErrorsAndEndlessRedirectsFail) {
    EXPECT_FALSE(Download(L"status/404", true));
    EXPECT_EQ(ServerLog(), "HEAD /status/404\n");
    EXPECT_FALSE(Download(L"loop/0", true));
    EXPECT_FALSE(Download(L"status/204", true));
}

// The percentage only grows, also where the server keeps the client waiting
// for its answers before the length is known and the first bytes are a small
// part of the document.
TEST_F(WebDownload, ProgressCountsTheBytesAndACallbackStopsTheDownload) {
    for (const auto& [path, bytes] : {std::pair{L"range/300000", 300000ULL}, std::pair{L"late/3000000", 3000000ULL}}) {
        SCOPED_TRACE(WideToUtf8(path));
        std::vector<int32_t> percents;
        std::wstring last;
        EXPECT_TRUE(Download(path, true, [&](int32_t percent, const std::wstring& text) {
            percents.push_back(percent);
            last = text;
            return true;
        }));
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(last, GroupThousands(bytes, LocaleThousandsSeparator()) + L" bytes received, 100% complete");
        DeleteFileW(target.c_str());
    }
    EXPECT_FALSE(Download(L"range/300000", true, [](int32_t, const std::wstring&) { return false; }));
}

// Servers written to break the client, on the download road: the download
// fails unless the document itself came whole (what follows it is not
// read), and a header that trickles in is cancelled through the progress
// callback, which is asked from the start.
TEST_F(WebDownload, ServersThatBreakTheRulesNeverGiveACompleteFileOfTheirOwn) {
    struct TCase {
        const wchar_t* Name;
        bool Fetched;
        bool Cancel;  // the callback asks to stop
    } cases[] = {
        {L"endless-after", true, false}, {L"lf-flood", true, false},        {L"two-lengths", false, false},
        {L"bad-length", false, false},   {L"listed-length", false, false}, {L"te-foo-chunked", false, false},
        {L"chunk-0x", false, false},     {L"chunk-longer", false, false},  {L"trickle", false, true},
        {L"chunk-zeros", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.Name));
        DeleteFileW(target.c_str());
        int reports = 0;
        EXPECT_EQ(Download(std::wstring(L"hostile/") + c.Name, false,
                           [&](int32_t, const std::wstring&) {
                               ++reports;
                               return !c.Cancel;
                           }),
                  c.Fetched);
        if (c.Fetched) {
            EXPECT_EQ(ReadBytes(target), "hello");
        }
        EXPECT_GT(reports, 0);
    }
}

TEST(WebDownloadText, CountsAreGroupedByThousands) {
    EXPECT_EQ(GroupThousands(1234567, L","), L"1,234,567");
    EXPECT_EQ(GroupThousands(123456, L","), L"123,456");
    EXPECT_EQ(GroupThousands(12, L","), L"12");
    EXPECT_EQ(DownloadProgressText(5000000000LL, false, 3), GroupThousands(5000000000ULL, LocaleThousandsSeparator()) + L" bytes received");
}

TEST(UrlMoniker, CredentialsAreTakenOutOfHttpAddressesOnly) {
    struct TCase {
        const wchar_t *Url, *Address, *User, *Password;
    };
    const TCase cases[] = {
        {L"http://ann:pw@host/a.7zip", L"http://host/a.7zip", L"ann", L"pw"},
        {L"HTTPS://ann:p:w@host/a", L"HTTPS://host/a", L"ann", L"p:w"},
        {L"http://ann@host:80/a", L"http://ann@host:80/a", L"", L""},  // ":" after "@"
        {L"http://ann:pw@host", L"http://ann:pw@host", L"", L""},      // no "/" after "@"
        {L"ftp://ann:pw@host/a", L"ftp://ann:pw@host/a", L"", L""},
    };
    for (const TCase& c : cases) {
        const TUrlCredentials split = StripUrlCredentials(c.Url);
        EXPECT_EQ(split.Address, c.Address);
        EXPECT_EQ(split.User, c.User);
        EXPECT_EQ(split.Password, c.Password);
    }
    EXPECT_STREQ(MonikerStatusName(40), L"NULL");
    EXPECT_STREQ(MonikerStatusName(33), L"Accept ranges");
}

bool InternetSetting(const wchar_t* name, DWORD& value) {
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", name,
                        RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
}

// Whether the user's Internet cache holds an entry for Url.
bool InInternetCache(const std::wstring& url) {
    using TGetEntryInfo = BOOL(WINAPI*)(const wchar_t*, void*, DWORD*);
    auto getInfo = reinterpret_cast<TGetEntryInfo>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"wininet.dll"), "GetUrlCacheEntryInfoW")));
    DWORD size = 0;
    return getInfo(url.c_str(), nullptr, &size) || GetLastError() != ERROR_FILE_NOT_FOUND;
}

// The system's moniker fetches the file and leaves the user's Internet
// settings alone, and nothing of the download in the user's Internet
// cache; an HTTP error page is no document, nor is a body the close cut
// short (Wine's moniker reports it complete).
TEST_F(WebDownload, TheMonikerDownloadsWithoutChangingInternetSettings) {
    UseMonikerDownload = true;
    DWORD before = 0, after = 0;
    const bool hadTimeout = InternetSetting(L"ReceiveTimeout", before);
    std::vector<std::wstring> texts;
    EXPECT_TRUE(Download(L"range/40000", false, [&](int32_t, const std::wstring& text) {
        texts.push_back(text);
        return true;
    }));
    EXPECT_TRUE(UseMonikerDownload);
    EXPECT_TRUE(ReadBytes(target) == Document(40000));
    EXPECT_FALSE(texts.empty());
    EXPECT_EQ(InternetSetting(L"ReceiveTimeout", after), hadTimeout);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(InInternetCache(Url(L"range/40000")));
    EXPECT_FALSE(Download(L"status/404", false));
    EXPECT_FALSE(Download(L"cutonce/40000", false));
}

// A connection reset or closed before the first byte of the answer, or
// of the body its header announced (with its length or without), brings
// no document on either road, where Wine's moniker reports such a close
// (and at times the reset) as a download complete with an empty file; the
// failure says why (the connection errors in the system's or the client's
// words).
TEST_F(WebDownload, AConnectionThatEndsBeforeTheFirstByteBringsNoDocument) {
    struct TCase {
        const wchar_t* Mode;
        const wchar_t* Why;  // null: any reason
    } cases[] = {
        {L"rstfirst", nullptr},
        {L"closefirst", nullptr},
        {L"closebody", L"the body ended after 0 of 5000 bytes"},
        {L"closeunsized", L"the connection ended before the first byte of the body"},
    };
    for (const bool moniker : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.Mode) + (moniker ? " through the moniker" : " through the HTTP client"));
            UseMonikerDownload = moniker;
            EXPECT_FALSE(Download(std::wstring(c.Mode) + L"/5000", false));
            EXPECT_FALSE(LastDownloadFailure().empty());
            if (c.Why) {
                EXPECT_EQ(LastDownloadFailure(), c.Why);
            }
        }
    }
}

// A server that sends no more, its connection open (stall) or reset past
// the answer's header, ends the download on either road once nothing came
// for the stall's seconds (the moniker's receive time-out, or the HTTP
// client's where that is 0), and the failure says so; the HTTP client's
// road keeps the part it got, which the next download continues. After the
// reset (rst) Wine's moniker mostly reports nothing more and never
// returns, but now and then, as a loaded machine orders its threads,
// reports the cut: the failure then names the half the server sent before
// it (webmedia_servers.py, rst).
TEST_F(WebDownload, ADownloadThatReceivesNothingMoreEndsAndSaysSo) {
    struct TCase {
        const char* Mode;
        bool Moniker;
        int32_t ReceiveTimeout;
        uint32_t HttpSeconds;
    } cases[] = {{"rst", true, 2, 30}, {"rst", true, 0, 2}, {"stall", true, 2, 30}, {"stall", false, 10, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + (c.Moniker ? " through the moniker" : " through the HTTP client") +
                     ", receive time-out " + std::to_string(c.ReceiveTimeout));
        UseMonikerDownload = c.Moniker;
        ResetServer();
        DeleteFileW(target.c_str());
        test::AskMediaServer(L"plan/300000", std::string(c.Mode) + " range");
        const DWORD started = GetTickCount();
        bool gaveUp = false;
        {
            const TStallSeconds stall(c.ReceiveTimeout, c.HttpSeconds);
            EXPECT_FALSE(Download(L"plan/300000", true, [&](int32_t, const std::wstring&) {
                // Only a fault gets here: the stall ends the download long before.
                gaveUp = GetTickCount() - started > 60000;
                return !gaveUp;
            }));
        }
        EXPECT_FALSE(gaveUp);
        const std::wstring failure = LastDownloadFailure();
        if (std::string(c.Mode) != "rst" || failure != L"the body ended after 150000 of 300000 bytes") {
            EXPECT_EQ(failure, L"no data received for 2 seconds");
        }
        if (!c.Moniker) {
            EXPECT_EQ(GetFileSize64(target), 150000u);
        }
        EXPECT_TRUE(Download(L"plan/300000", true));
        EXPECT_TRUE(ReadBytes(target) == Document(300000));
        if (!c.Moniker) {
            EXPECT_NE(ServerLog().find("GET /plan/300000 bytes=147952-"), std::string::npos) << ServerLog();
        }
    }
}

// A failed download names what failed: the server's answer only where the
// server answered (to HEAD, or to GET), the connection's error where none
// came (also after a redirect's answer), a stall where nothing more came,
// never the status the client gives a request of its own failure; a HEAD
// that brings nothing leaves the GET to answer.
TEST_F(WebDownload, AFailureNamesWhatFailed) {
    const std::wstring deadPort = test::ServerPort("KF_MEDIA_DEAD_PORT");
    ASSERT_FALSE(test::PortBindable(deadPort)) << "a server started beside could take the port";
    const std::wstring dead = L"http://127.0.0.1:" + deadPort + L"/range/5000";
    // HEAD is sent on to the document, GET to where nothing listens.
    test::AskMediaServer(L"route/gone", WideToUtf8(Url(L"range/5000") + L" " + dead));
    struct TCase {
        std::wstring Address;
        const wchar_t* Why;  // null: the connection's error
    } cases[] = {
        {dead, nullptr},
        {Url(L"route/gone"), nullptr},
        {Url(L"status/403"), L"the server answered 403 Reason 403"},
        {Url(L"getrefused/5000"), L"the server answered 403 Reason 403"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Address));
        EXPECT_FALSE(DownloadUrlToFile(c.Address, target, {}, false, nullptr));
        if (c.Why) {
            EXPECT_EQ(LastDownloadFailure(), c.Why);
        } else {
            EXPECT_FALSE(LastDownloadFailure().starts_with(L"the server answered")) << WideToUtf8(LastDownloadFailure());
            EXPECT_NE(LastDownloadFailure().find(L"10061"), std::wstring::npos) << WideToUtf8(LastDownloadFailure());
        }
    }
    {
        const TStallSeconds stall(10, 1);
        EXPECT_FALSE(Download(L"stall/5000", false));
        EXPECT_EQ(LastDownloadFailure(), L"no data received for 1 second");
    }
    EXPECT_TRUE(Download(L"headgone/5000", false));
    EXPECT_TRUE(ReadBytes(target) == Document(5000));
}

// What keeps a download that a fault lets run for ever from holding the
// test: its progress callback stops it after a minute, and says so. The
// bounds under test end the download long before.
struct TFaultGuard {
    DWORD Started = GetTickCount();
    bool GaveUp = false;
    TDownloadProgress Callback() {
        return [this](int32_t, const std::wstring&) {
            GaveUp = GaveUp || GetTickCount() - Started > 60000;
            return !GaveUp;
        };
    }
};

size_t RequestsLogged() {
    const std::string log = ServerLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
}

// A mirror that sends the download back to itself for ever (with 301, 302
// or 307), between two servers, or on and on, ends on the HTTP client's
// road at its cap on redirects, five a request (its HEAD ends there), and
// the failure says so; nothing enters the file.
TEST_F(WebDownload, ARedirectLoopEndsAtTheHttpClientsCapOnRedirects) {
    for (const wchar_t* path : {L"self/302/doc", L"self/301/doc", L"self/307/doc", L"bounce/302/doc", L"loop/0"}) {
        SCOPED_TRACE(WideToUtf8(path));
        ResetServer();
        DeleteFileW(target.c_str());
        TFaultGuard guard;
        EXPECT_FALSE(Download(path, false, guard.Callback()));
        EXPECT_FALSE(guard.GaveUp);
        EXPECT_EQ(LastDownloadFailure(), L"too many redirects (more than 5)");
        EXPECT_EQ(RequestsLogged(), 6u) << ServerLog();
        EXPECT_EQ(ReadBytes(target), "");
    }
}

// A moniker that reports each redirect, as Windows' does, and one that
// follows them unreported and reports only each request it sends, as
// Wine's does: past the cap (DownloadLimits) the binding is stopped.
int eventsReported = 0;
ULONG loopStatus = 0;
HRESULT WINAPI RedirectForEver(IUnknown*, const wchar_t* url, const wchar_t*, DWORD, IBindStatusCallback* callback) {
    for (eventsReported = 1; eventsReported < 1000; ++eventsReported)
        if (callback->OnProgress(0, 0, loopStatus, url) == E_ABORT) return E_ABORT;
    return INET_E_REDIRECT_FAILED;
}

TEST_F(WebDownload, AMonikerThatFollowsRedirectsForEverIsStoppedAtTheCap) {
    UseMonikerDownload = true;
    const TDownloadLimits saved = DownloadLimits();
    DownloadLimits().Redirects = 3;
    SetUrlDownloadToFileCall(RedirectForEver);
    // The requests: the first, one a redirect, and two an authentication.
    struct TCase {
        ULONG Status;
        const wchar_t* Path;
        int Events;
    } cases[] = {{BINDSTATUS_REDIRECTING, L"self/302/reported", 4}, {BINDSTATUS_SENDINGREQUEST, L"self/302/unreported", 7}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        loopStatus = c.Status;
        EXPECT_FALSE(Download(c.Path, false));
        EXPECT_EQ(LastDownloadFailure(), L"too many redirects (more than 3)");
        EXPECT_EQ(eventsReported, c.Events);
    }
    // A moniker that follows its redirects unreported goes on after the
    // stop (Wine's): that address is not asked again; a reported loop is.
    eventsReported = 0;
    EXPECT_FALSE(Download(L"self/302/unreported", false));
    EXPECT_EQ(eventsReported, 0);
    EXPECT_EQ(LastDownloadFailure(), L"too many redirects (more than 3) on an earlier try, which the system still follows");
    loopStatus = BINDSTATUS_REDIRECTING;
    EXPECT_FALSE(Download(L"self/302/reported", false));
    EXPECT_EQ(eventsReported, 4);
    SetUrlDownloadToFileCall(nullptr);
    DownloadLimits() = saved;
}

// Wine's moniker follows a mirror's redirects for ever and reports none of
// them, only each request it sends: the cap ends such a loop by them, and
// the failure says so. The request given up follows the loop on, until
// the server ends it, and nothing the engine does stops it: the address is
// not asked again, where each try (each "Retry" of a shown run) added one
// more such request. The test waits for the server's end of the loop: its
// requests must reach no later test.
TEST_F(WebDownload, ARedirectLoopTheMonikerFollowsUnreportedEndsAtTheCapAndIsNotAskedAgain) {
    UseMonikerDownload = true;
    const TStallSeconds stall(60, 60);  // the cap, not the stall, ends it
    for (const wchar_t* path : {L"self/302/wine", L"bounce/307/wine"}) {
        SCOPED_TRACE(WideToUtf8(path));
        TFaultGuard guard;
        EXPECT_FALSE(Download(path, false, guard.Callback()));
        EXPECT_FALSE(guard.GaveUp);
        EXPECT_EQ(LastDownloadFailure(), L"too many redirects (more than 20)");
        ResetServer();
        const std::string ended = "ended /" + WideToUtf8(path);
        EXPECT_TRUE(test::PumpMessagesUntil([&] { return ServerLog().find(ended) != std::string::npos; }));
        // Asked again, the server would answer 404.
        EXPECT_FALSE(Download(path, false));
        EXPECT_EQ(LastDownloadFailure(),
                  L"too many redirects (more than 20) on an earlier try, which the system still follows");
        const std::string log = ServerLog();
        EXPECT_EQ(log.find(ended), log.rfind(ended)) << log;
    }
}

// A server that keeps sending, a byte at a time, never stalls: the limit
// on a whole download's time ends it on either road, and the failure says
// so.
TEST_F(WebDownload, ADownloadThatNeverEndsEndsAtTheTimeLimitAndSaysSo) {
    const TDownloadLimits saved = DownloadLimits();
    DownloadLimits().Seconds = 2;
    for (const bool moniker : {true, false}) {
        SCOPED_TRACE(moniker ? "through the moniker" : "through the HTTP client");
        UseMonikerDownload = moniker;
        ResetServer();  // releases what an earlier case held
        DeleteFileW(target.c_str());
        TFaultGuard guard;
        EXPECT_FALSE(Download(L"held/300000", false, guard.Callback()));
        EXPECT_FALSE(guard.GaveUp);
        EXPECT_EQ(LastDownloadFailure(), L"the download took longer than 2 seconds");
    }
    ResetServer();
    DownloadLimits() = saved;
}

// A disk that fills after its first 2 MiB: the write that would pass them
// fails as a full disk's does.
void WriteUntilTheDiskIsFull(TStream& file, const void* data, size_t count) {
    if (file.Position() + static_cast<int64_t>(count) > (2 << 20)) throw EOSError(ERROR_DISK_FULL);
    file.Write(data, count);
}

// A fake moniker's answer: a 200 of 3000500 bytes.
void AnswerWithTheDocumentsLength(IBindStatusCallback* callback) {
    IHttpNegotiate* negotiate = nullptr;
    if (SUCCEEDED(callback->QueryInterface(IID_IHttpNegotiate, reinterpret_cast<void**>(&negotiate)))) {
        negotiate->OnResponse(200, L"HTTP/1.1 200 OK\r\nContent-Length: 3000500\r\n\r\n", nullptr, nullptr);
        negotiate->Release();
    }
}

// What Wine's moniker does when the disk fills: it copies the body into the
// file up to the disk's end, drops the error and reports success.
HRESULT WINAPI CopyUntilTheDiskIsFull(IUnknown*, const wchar_t*, const wchar_t* file, DWORD,
                                      IBindStatusCallback* callback) {
    AnswerWithTheDocumentsLength(callback);
    WriteBytes(file, std::string(2 << 20, 'b'));
    return S_OK;
}

// A write of the document's file that fails is named as such on either
// road, where the failure said the body ended early, as if the server had
// cut it: through the HTTP client, whose write fails, nothing of the
// document stays; through a moniker that drops the error, a file that
// cannot take the rest tells. A body the server did cut stays a cut one.
TEST_F(WebDownload, AFileThatCannotBeWrittenIsNamedAsSuch) {
    const std::wstring full = L"the file " + target + L" cannot be written (" + SystemErrorText(ERROR_DISK_FULL) + L")";
    const TDownloadWrite saved = SetDownloadWrite(WriteUntilTheDiskIsFull);
    EXPECT_FALSE(Download(L"range/3000500", true));
    EXPECT_EQ(LastDownloadFailure(), full);
    EXPECT_EQ(GetFileSize64(target), 0u);

    UseMonikerDownload = true;
    SetUrlDownloadToFileCall(CopyUntilTheDiskIsFull);
    EXPECT_FALSE(Download(L"range/3000500", false));
    EXPECT_EQ(LastDownloadFailure(), full);
    SetDownloadWrite(saved);
    EXPECT_FALSE(Download(L"range/3000500", false));
    EXPECT_EQ(LastDownloadFailure(), L"the body ended after 2097152 of 3000500 bytes");
    EXPECT_EQ(GetFileSize64(target), 2u << 20);
    SetUrlDownloadToFileCall(nullptr);
}

// One disk for the moniker's cache file and the document's file, as C:
// is for both: the cache file took what room there was, and the disk has
// room again only once it goes.
std::wstring sharedDiskCacheFile;

void WriteWhileTheCacheFileFillsTheDisk(TStream& file, const void* data, size_t count) {
    if (IsExistingFile(sharedDiskCacheFile)) throw EOSError(ERROR_DISK_FULL);
    file.Write(data, count);
}

// What a moniker that downloads through its cache file does when the disk
// fills (Windows' and Wine's): the body stops at the disk's end in the
// cache file, the file gets what the disk still took, and the error is
// dropped.
HRESULT WINAPI FillTheDiskThroughTheCacheFile(IUnknown*, const wchar_t*, const wchar_t* file, DWORD,
                                              IBindStatusCallback* callback) {
    AnswerWithTheDocumentsLength(callback);
    callback->OnProgress(0, 3000500, BINDSTATUS_CACHEFILENAMEAVAILABLE, sharedDiskCacheFile.c_str());
    WriteBytes(sharedDiskCacheFile, std::string(2 << 20, 'b'));
    WriteBytes(file, std::string(1 << 20, 'b'));
    return S_OK;
}

// A full disk that the moniker's cache file shares with the document's
// file is named, where the look at the file came after the cache file
// went and found room: the trace said the server cut the body.
TEST_F(WebDownload, AFullDiskTheMonikersCacheFileSharesIsNamed) {
    sharedDiskCacheFile = work / L"block[1].7zip";
    UseMonikerDownload = true;
    const TDownloadWrite saved = SetDownloadWrite(WriteWhileTheCacheFileFillsTheDisk);
    SetUrlDownloadToFileCall(FillTheDiskThroughTheCacheFile);
    EXPECT_FALSE(Download(L"range/3000500", false));
    EXPECT_EQ(LastDownloadFailure(),
              L"the file " + target + L" cannot be written (" + SystemErrorText(ERROR_DISK_FULL) + L")");
    EXPECT_FALSE(IsExistingFile(sharedDiskCacheFile));
    SetUrlDownloadToFileCall(nullptr);
    SetDownloadWrite(saved);
}

// The files of the user's Internet cache whose names begin with Name.
std::vector<std::wstring> CacheFilesNamed(const std::wstring& name) {
    wchar_t folder[MAX_PATH] = {};
    std::vector<std::wstring> found;
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, folder))) return found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (StartsWithText(entry.path().filename().wstring(), name)) found.push_back(entry.path().wstring());
    return found;
}

// A download the user stops mid-body leaves none of it in the user's
// Internet cache, where the part outlived later installs and removals
// (Wine's moniker keeps no entry for it, and its request holds the file a
// moment after the stop).
TEST_F(WebDownload, AStoppedMonikerDownloadLeavesNothingInTheInternetCache) {
    UseMonikerDownload = true;
    const std::wstring name = L"stopped" + std::to_wstring(GetCurrentProcessId());
    for (const std::wstring& file : CacheFilesNamed(name)) DeleteFileW(file.c_str());  // an earlier process's
    test::AskMediaServer(L"store/" + name + L".7zip", Document(300000));
    // The mirror holds the rest back until the stop: the download cannot
    // end before it, however late a loaded machine reports its progress.
    EXPECT_FALSE(Download(L"held/" + name + L".7zip", false, [](int32_t, const std::wstring& text) {
        return text.find(L"bytes received") == std::wstring::npos;
    }));
    test::AskMediaServer(L"release/" + name + L".7zip", "go");
    // The request that held the part closes it a moment after the stop (a
    // request an earlier test left stalled may hold its own for longer).
    EXPECT_TRUE(test::PumpMessagesUntil([&] {
        RemoveHeldCacheFiles(false);
        return CacheFilesNamed(name).empty();
    }));
    EXPECT_FALSE(InInternetCache(Url(L"held/" + name + L".7zip")));
}

// What a binding gets: the flags it is bound with, and, when it asks for
// credentials, those (Wine's moniker takes its own flags and never asks).
struct TBindRecord {
    std::wstring Url, File, User, Password;
    DWORD Flags = 0;
};
TBindRecord bound;

HRESULT WINAPI RecordingUrlDownload(IUnknown*, const wchar_t* url, const wchar_t* file, DWORD,
                                    IBindStatusCallback* callback) {
    bound = {url, file, L"", L""};
    BINDINFO info{};
    info.cbSize = sizeof info;
    bound.Flags = BINDF_OFFLINEOPERATION | BINDF_PULLDATA;
    if (callback->GetBindInfo(&bound.Flags, &info) != S_OK) bound.Flags = 0;
    IServiceProvider* provider = nullptr;
    IAuthenticate* authenticate = nullptr;
    if (SUCCEEDED(callback->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider)))) {
        provider->QueryService(IID_IAuthenticate, IID_IAuthenticate, reinterpret_cast<void**>(&authenticate));
        provider->Release();
    }
    if (authenticate) {
        HWND window = nullptr;
        wchar_t *user = nullptr, *password = nullptr;
        if (authenticate->Authenticate(&window, &user, &password) == S_OK) {
            bound.User = user;
            bound.Password = password;
            CoTaskMemFree(user);
            CoTaskMemFree(password);
        }
        authenticate->Release();
    }
    // The answer, as the system's moniker reports it, and its document.
    IHttpNegotiate* negotiate = nullptr;
    if (SUCCEEDED(callback->QueryInterface(IID_IHttpNegotiate, reinterpret_cast<void**>(&negotiate)))) {
        negotiate->OnResponse(200, L"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", nullptr, nullptr);
        negotiate->Release();
    }
    WriteBytes(file, "block");
    return S_OK;
}

TEST_F(WebDownload, ABindingKeepsOutOfTheCacheAndGetsTheAddresssCredentials) {
    UseMonikerDownload = true;
    SetUrlDownloadToFileCall(RecordingUrlDownload);
    EXPECT_TRUE(DownloadUrlToFile(L"http://ann:s3cret@mirror.example/b/Block1.7zip", target, {}, true, nullptr));
    EXPECT_EQ(bound.Url, L"http://mirror.example/b/Block1.7zip");
    EXPECT_EQ(bound.File, target);
    EXPECT_EQ(bound.User, L"ann");
    EXPECT_EQ(bound.Password, L"s3cret");
    // From the server, never from the cache, and nothing kept there; what
    // the moniker itself asks for stays.
    EXPECT_EQ(bound.Flags, BINDF_PULLDATA | BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE | BINDF_PRAGMA_NO_CACHE);
    EXPECT_TRUE(DownloadUrlToFile(L"http://mirror.example/b/Block1.7zip", target, {}, true, nullptr));
    EXPECT_EQ(bound.User, L"");
    SetUrlDownloadToFileCall(nullptr);
}

// A binding whose request writes the body into a cache file of its own,
// which it names when asked (INTERNET_OPTION_DATAFILE_NAME), and that
// records an abort. It lives on the test's stack: no count is kept.
class TCacheFileBinding final : public IBinding, public IWinInetInfo {
public:
    explicit TCacheFileBinding(std::wstring file) : file_(std::move(file)) {}
    std::atomic<bool> Aborted{false}, Ended{false};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IBinding)
            *object = static_cast<IBinding*>(this);
        else if (iid == IID_IWinInetInfo)
            *object = static_cast<IWinInetInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Abort() override {
        Aborted = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Suspend() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBindResult(CLSID*, DWORD*, LPOLESTR*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryOption(DWORD option, void* buffer, DWORD* size) override {
        const DWORD bytes = static_cast<DWORD>((file_.size() + 1) * sizeof(wchar_t));
        if (option != INTERNET_OPTION_DATAFILE_NAME || !buffer || !size || *size < bytes) return E_FAIL;
        std::memcpy(buffer, file_.c_str(), bytes);
        *size = bytes;
        return S_OK;
    }

private:
    std::wstring file_;
};
TCacheFileBinding* cacheFileBinding = nullptr;
HANDLE stopAsked = nullptr;  // set when the download's own callback asks to stop

// A download that reports data until its callback's stop reaches it, then
// ends as aborted. The stop is asked on the caller's thread and reaches this
// one at its next report: it waits for the ask, then reports until the stop
// is seen; a stop that never comes ends it after 30 seconds.
HRESULT WINAPI StoppedCacheFileDownload(IUnknown*, const wchar_t*, const wchar_t*, DWORD,
                                        IBindStatusCallback* callback) {
    callback->OnStartBinding(0, cacheFileBinding);
    HRESULT progress = callback->OnProgress(1000, 0, BINDSTATUS_DOWNLOADINGDATA, L"");
    const ULONGLONG bound = GetTickCount64() + 30000;
    if (progress == S_OK) WaitForSingleObject(stopAsked, 30000);
    while (progress == S_OK && GetTickCount64() < bound) {
        progress = callback->OnProgress(2000, 0, BINDSTATUS_DOWNLOADINGDATA, L"");
        if (progress == S_OK) SwitchToThread();
    }
    callback->OnStopBinding(E_ABORT, nullptr);
    cacheFileBinding->Ended = true;
    return E_ABORT;
}

// A stopped download whose request still holds its cache file: the stop
// goes to the binding as an abort, and the file it names stays listed
// until it can go; the run's last try leaves one still held to the next
// restart.
TEST_F(WebDownload, ACacheFileAStoppedRequestStillHoldsIsDeletedAtTheRestart) {
    UseMonikerDownload = true;
    const std::wstring cacheFile = work / L"held[1].7zip";
    WriteBytes(cacheFile, "part");
    const HANDLE held = CreateFileW(cacheFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TCacheFileBinding binding(cacheFile);
    cacheFileBinding = &binding;
    stopAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(stopAsked, nullptr);
    SetUrlDownloadToFileCall(StoppedCacheFileDownload);
    EXPECT_FALSE(DownloadUrlToFile(L"http://mirror.example/b/Block1.7zip", target, {}, false,
                                   [](int32_t, const std::wstring&) { return !SetEvent(stopAsked); }));
    EXPECT_EQ(LastDownloadFailure(), L"the download was stopped");
    // The stop reaches the binding on the call's own thread.
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return binding.Ended.load(); }));
    EXPECT_TRUE(binding.Aborted);
    EXPECT_FALSE(RemoveHeldCacheFiles(false));
    EXPECT_TRUE(std::filesystem::exists(cacheFile));
    const std::wstring pending = test::PendingRestartOperations();
    EXPECT_TRUE(RemoveHeldCacheFiles(true));
    const std::wstring registered = test::PendingRestartOperations();
    test::SetPendingRestartOperations(pending);
    EXPECT_NE(registered.find(cacheFile), std::wstring::npos);
    CloseHandle(held);
    CloseHandle(std::exchange(stopAsked, nullptr));
    SetUrlDownloadToFileCall(nullptr);
}

// A binding that only begins, and ends as its beginning's answer says.
HRESULT startAnswer = S_OK;
HRESULT WINAPI BeginOnlyDownload(IUnknown*, const wchar_t*, const wchar_t*, DWORD, IBindStatusCallback* callback) {
    startAnswer = callback->OnStartBinding(0, cacheFileBinding);
    const HRESULT result = startAnswer == S_OK ? S_OK : E_ABORT;
    callback->OnStopBinding(result, nullptr);
    return result;
}

// A stop asked from another thread before the binding began stops the
// binding as it begins, where a moniker that then reports nothing would
// never hear of it.
TEST_F(WebDownload, AStopAskedBeforeTheBindingBeginsStopsIt) {
    TCacheFileBinding binding(L"");
    cacheFileBinding = &binding;
    SetUrlDownloadToFileCall(BeginOnlyDownload);
    TtbsnLiteWeightDownLoader loader;
    loader.Url = L"http://mirror.example/b/Block1.7zip";
    loader.FilePath = target;
    loader.Abort();
    bool available = false;
    EXPECT_FALSE(loader.Download(false, available));
    EXPECT_EQ(startAnswer, E_ABORT);
    EXPECT_EQ(loader.FailureText, L"the download was stopped");
    SetUrlDownloadToFileCall(nullptr);
}

// The value of an answer's "Location" line.
std::wstring LocationLine(const THttpCli& http) {
    for (const std::wstring& line : http.ReceivedHeader())
        if (line.starts_with(L"Location: ")) return line.substr(10);
    return {};
}

// A binding run as the system's moniker runs one, through the engine's
// client against the loopback servers: each request announced to
// IHttpNegotiate, a redirect reported to OnProgress and followed, a 401
// answered with what IAuthenticate gives (Wine's moniker never asks).
HRESULT WINAPI ChallengedBinding(IUnknown*, const wchar_t* url, const wchar_t* file, DWORD,
                                 IBindStatusCallback* callback) {
    IHttpNegotiate* negotiate = nullptr;
    IServiceProvider* provider = nullptr;
    callback->QueryInterface(IID_IHttpNegotiate, reinterpret_cast<void**>(&negotiate));
    callback->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider));
    std::wstring address = url, user, password;
    HRESULT result = E_ACCESSDENIED;
    for (int round = 0; round < 6 && negotiate && provider; ++round) {
        wchar_t* extra = nullptr;
        negotiate->BeginningTransaction(address.c_str(), L"", 0, &extra);
        THttpCli http;
        TMemoryStream body;
        http.FollowRelocation = false;
        http.URL = address;
        http.Username = user;
        http.Password = password;
        http.ServerAuth = user.empty() ? THttpAuthType::httpAuthNone : THttpAuthType::httpAuthBasic;
        http.ReceiveStream = &body;
        try {
            http.Get();
        } catch (const EHttpException&) {
        }
        if (http.StatusCode() == 302) {
            address = LocationLine(http);
            callback->OnProgress(0, 0, BINDSTATUS_REDIRECTING, address.c_str());
            continue;
        }
        IAuthenticate* authenticate = nullptr;
        if (http.StatusCode() == 401 && user.empty() &&
            provider->QueryService(IID_IAuthenticate, IID_IAuthenticate, reinterpret_cast<void**>(&authenticate)) ==
                S_OK) {
            HWND window = nullptr;
            wchar_t *given = nullptr, *secret = nullptr;
            if (authenticate->Authenticate(&window, &given, &secret) == S_OK) {
                user = given;
                password = secret;
            }
            CoTaskMemFree(given);
            CoTaskMemFree(secret);
            authenticate->Release();
            if (!user.empty()) continue;
        }
        if (http.StatusCode() == 200) {
            negotiate->OnResponse(200, L"", nullptr, nullptr);
            WriteBytes(file, body.Bytes());
            result = S_OK;
        }
        break;
    }
    if (negotiate) negotiate->Release();
    if (provider) provider->Release();
    return result;
}

// The credentials of a mirror's address go to the mirror's own origin only:
// redirected to the second server, which asks for them, the download gets
// none to give it, on either road.
TEST_F(WebDownload, CredentialsGoOnlyToTheMirrorsOwnOrigin) {
    const std::wstring mirror = L"http://tester:Secret1@127.0.0.1:" + test::MediaOrigin().substr(17);
    SetUrlDownloadToFileCall(ChallengedBinding);
    for (bool moniker : {true, false}) {
        SCOPED_TRACE(moniker ? "moniker" : "HTTP client");
        UseMonikerDownload = moniker;
        ResetServer();
        EXPECT_TRUE(DownloadUrlToFile(mirror + L"/basic/5000", target, {}, false, nullptr));
        EXPECT_TRUE(ReadBytes(target) == Document(5000));
        EXPECT_NE(ServerLog().find("GET /basic/5000 +auth"), std::string::npos);

        ResetServer();
        EXPECT_FALSE(DownloadUrlToFile(mirror + L"/away/basic/5000", target, {}, false, nullptr));
        const std::string log = ServerLog();
        EXPECT_NE(log.find(" /basic/5000\n"), std::string::npos) << log;  // the second server was asked
        EXPECT_EQ(log.find("+auth"), std::string::npos) << log;
    }
    SetUrlDownloadToFileCall(nullptr);
}

class GrabMedia : public WebDownload {
protected:
    void SetUp() override {
        WebDownload::SetUp();
        FreeWebForm();  // the worker makes its own
        Engine().SupportDir = work.Path() + L"\\";
        CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\download.dll").c_str(), (work / L"download.dll").c_str(),
                  FALSE);
    }
    void TearDown() override {
        Engine().SupportDir.clear();
        WebDownload::TearDown();
    }

    bool Grab(std::vector<std::wstring> mirrors, const std::wstring& plugin = L"", TMediaExpectation expected = {},
              const std::function<void()>& eachPass = {}) {
        for (std::wstring& mirror : mirrors)
            if (mirror.find(L"://") == std::wstring::npos) mirror = Url(mirror);
        GrabMediaInputs = {};
        GrabMediaInputs.MirrorUrls = std::move(mirrors);
        GrabMediaInputs.TargetFile = target;
        GrabMediaInputs.Caption = L"Downloading Web Media: Block1";
        GrabMediaInputs.PluginPath = plugin;
        GrabMediaInputs.PluginExtra = L"extra";
        GrabMediaInputs.Expected = std::move(expected);
        GrabMediaOutcome = {};
        TWatchdog watchdog(GrabMediaWorker, TWatchdogKind::Rearming);
        GrabMediaWorker.Start(std::make_shared<TGrabMedia>());
        WaitForWorker(GrabMediaWorker, watchdog, eachPass);
        return GrabMediaOutcome.Succeeded;
    }
    std::string PluginCalls() { return ReadBytes(target + L".calls"); }
    // What authenticates a download of Bytes: their digest.
    TMediaExpectation DigestOf(const std::string& bytes) {
        WriteBytes(work / L"expected.bin", bytes);
        return {FileSha256(work / L"expected.bin"), L""};
    }
};

// A moniker whose call never returns (Wine's, after a reset mid-body) and
// reports nothing more does not keep a cancel from ending the download:
// the worker ends by itself with a failure, so that the run goes on to its
// cancel, instead of being given up by the watchdog mid-work.
TEST_F(GrabMedia, ACancelEndsADownloadWhoseMonikerNeverReturns) {
    UseMonikerDownload = true;
    const TStallSeconds stall(600, 600);  // the cancel, not the stall, ends it
    const DWORD started = GetTickCount();
    bool cancelled = false;
    // What the user's click would be: a message that wakes the wait.
    const UINT_PTR clock = SetTimer(nullptr, 0, 50, nullptr);
    EXPECT_FALSE(Grab({L"rst/1000000"}, L"", {}, [&] {
        if (!cancelled && ServerLog().find("reset /rst/1000000") != std::string::npos) {
            cancelled = true;
            for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"}) GlobalVariables().SetItem(name, L"TRUE");
        }
        // Only a fault gets here: the wait would go on for ever.
        if (GetTickCount() - started > 60000 && !GrabMediaWorker.Finished) {
            ADD_FAILURE() << "the cancelled download was never given up";
            GrabMediaWorker.EndStalledWorker();
        }
    }));
    KillTimer(nullptr, clock);
    // Now and then Wine's moniker reports the cut instead, and the download
    // fails before the cancel (webmedia_servers.py, rst).
    EXPECT_TRUE(cancelled ||
                GrabMediaOutcome.Failures == Url(L"rst/1000000") + L" (the body ended after 500000 of 1000000 bytes)")
        << WideToUtf8(GrabMediaOutcome.Failures);
    EXPECT_FALSE(GrabMediaWorker.AbandonedMidWork);
}

// A mirror whose moniker download receives nothing more (Wine's never
// returns after a reset mid-body) fails with the stall named, and the next
// mirror is tried: the worker ends by itself, no cancel needed. The stall
// is short only for the mirror that stalls: once its server has reset the
// connection, the next download takes a long one (each takes the receive
// time-out at its start), so that a loaded machine's pause before the next
// mirror's first report is not taken for a stall.
TEST_F(GrabMedia, AMirrorThatSendsNothingMoreFailsAndTheNextIsTried) {
    UseMonikerDownload = true;
    const TStallSeconds stall(2, 30);
    const DWORD started = GetTickCount();
    const UINT_PTR clock = SetTimer(nullptr, 0, 50, nullptr);  // wakes the wait to look at the time
    EXPECT_TRUE(Grab({L"rst/300000", L"range/5000"}, L"", DigestOf(Document(5000)), [&] {
        if (MonikerReceiveTimeout == 2 && ServerLog().find("reset /rst/300000") != std::string::npos)
            MonikerReceiveTimeout = 30;
        // Only a fault gets here: the wait would go on for ever.
        if (GetTickCount() - started > 60000 && !GrabMediaWorker.Finished) {
            ADD_FAILURE() << "the stalled download was never ended";
            GrabMediaWorker.EndStalledWorker();
        }
    }));
    KillTimer(nullptr, clock);
    // Or, now and then, the cut that Wine's moniker reports instead.
    if (GrabMediaOutcome.Failures != Url(L"rst/300000") + L" (the body ended after 150000 of 300000 bytes)") {
        EXPECT_EQ(GrabMediaOutcome.Failures, Url(L"rst/300000") + L" (no data received for 2 seconds)");
    }
    EXPECT_TRUE(ReadBytes(target) == Document(5000));
}

TEST_F(GrabMedia, MirrorsAreTriedInOrderUntilOneDelivers) {
    EXPECT_FALSE(Grab({}));
    EXPECT_TRUE(Grab({L"status/404", L"range/5000", L"range/6000"}, L"", DigestOf(Document(5000))));
    EXPECT_TRUE(ReadBytes(target) == Document(5000));
    const std::string log = ServerLog();
    EXPECT_EQ(log.find("/range/6000"), std::string::npos) << log;
    EXPECT_NE(GetScriptVariable(L"PROGRESSTEXT").find(L"Downloading Web Media: Block1\r"), std::wstring::npos);
}

// A block that brings no document says, for the trace, each address it
// was fetched from and why it failed there, on either road, and never the
// credentials an address carries.
TEST_F(GrabMedia, AFailedDownloadSaysWhereFromAndWhy) {
    const std::wstring withCredentials = L"http://ann:s3cret@" + Url(L"status/403").substr(7);
    for (bool moniker : {false, true}) {
        SCOPED_TRACE(moniker);
        UseMonikerDownload = moniker;
        EXPECT_FALSE(Grab({L"status/404", L"cutonce/" + std::to_wstring(7000 + moniker), L"range/5000"}, L"",
                          DigestOf(Document(6000))));
        const std::wstring& failures = GrabMediaOutcome.Failures;
        EXPECT_TRUE(failures.starts_with(Url(L"status/404") + L" (the server answered 404")) << WideToUtf8(failures);
        EXPECT_NE(failures.find(L"; " + Url(L"cutonce/" + std::to_wstring(7000 + moniker)) + L" (the body ended"),
                  std::wstring::npos)
            << WideToUtf8(failures);
        EXPECT_NE(failures.find(L"; " + Url(L"range/5000") + L" (refused, its digest"), std::wstring::npos)
            << WideToUtf8(failures);

        EXPECT_FALSE(Grab({withCredentials}));
        EXPECT_EQ(GrabMediaOutcome.Failures.find(L"s3cret"), std::wstring::npos);
        EXPECT_TRUE(GrabMediaOutcome.Failures.starts_with(Url(L"status/403") + L" (the server answered 403"))
            << WideToUtf8(GrabMediaOutcome.Failures);
        // Whatever the address's scheme (the HTTP client refuses an ftp
        // address at once, where the moniker would wait for its server).
        if (!moniker) {
            EXPECT_FALSE(Grab({L"ftp://ann:F7pSecret@127.0.0.1:9/b.7zip"}));
            EXPECT_TRUE(GrabMediaOutcome.Failures.starts_with(L"ftp://********@127.0.0.1:9/b.7zip ("))
                << WideToUtf8(GrabMediaOutcome.Failures);
        }
    }
    SecretValues().Clear();
}

// An answer in chunks that the connection cuts before its last chunk is
// no block on either road. The HTTP client reads the chunks and names the
// cut; the system's moniker cannot tell it from a whole one (Wine's reports
// it complete), so the file is taken only where the block's digest vouches
// for it, and the refusal says that nothing showed it whole, as for a body
// that only the close ended, on either road, and never for one whose
// answer named its length. Whole answers in chunks come in on either road.
TEST_F(GrabMedia, AnAnswerInChunksCutBeforeItsLastChunkIsNoBlock) {
    const std::string document = Document(40000);
    const std::wstring unvouched = L"the answer named no length, and nothing showed that its body arrived whole";
    for (const bool moniker : {true, false}) {
        SCOPED_TRACE(moniker ? "through the moniker" : "through the HTTP client");
        UseMonikerDownload = moniker;
        EXPECT_TRUE(Grab({L"chunked/40000"}, L"", DigestOf(document)));
        EXPECT_TRUE(ReadBytes(target) == document);

        struct TCase {
            const wchar_t* Mirror;
            bool Doubted;  // the failure says nothing showed the body whole
        } cases[] = {{L"chunkedcut/40000", moniker}, {L"unsized/30000", true}, {L"range/30000", false}};
        for (const TCase& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.Mirror));
            EXPECT_FALSE(Grab({c.Mirror}, L"", DigestOf(document)));
            const std::wstring& failures = GrabMediaOutcome.Failures;
            EXPECT_TRUE(failures.starts_with(Url(c.Mirror) + L" (")) << WideToUtf8(failures);
            EXPECT_EQ(failures.find(unvouched) != std::wstring::npos, c.Doubted) << WideToUtf8(failures);
        }
    }
}

// The plug-in writes UTF-16.
std::wstring Wide(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// A plug-in that fails everywhere is followed by the engine's own download
// on every mirror; one outside the support folder is not loaded at all.
TEST_F(GrabMedia, APluginThatFailsIsFollowedByTheOwnDownload) {
    EXPECT_TRUE(Grab({L"status/500", L"range/3000"}, work / L"download.dll", DigestOf(Document(3000))));
    EXPECT_EQ(Wide(PluginCalls()), L"" + Url(L"status/500") + L" 1 extra\n" + Url(L"range/3000") + L" 1 extra\n");
    EXPECT_TRUE(ReadBytes(target) == Document(3000));

    DeleteFileW((target + L".calls").c_str());
    TempDir elsewhere;
    CopyFileW((work / L"download.dll").c_str(), (elsewhere / L"download.dll").c_str(), FALSE);
    EXPECT_TRUE(Grab({L"range/3000"}, elsewhere / L"download.dll", DigestOf(Document(3000))));
    EXPECT_EQ(PluginCalls(), "");
}

// A plug-in that ends in an exception it does not handle fails only its
// mirror, as one that answers a failure does: the process lives on, the
// plug-in is called for the next mirror, the engine's own download follows,
// and the failure says the plug-in never answered.
TEST_F(GrabMedia, APluginThatCrashesFailsItsMirrorAndTheOwnDownloadFollows) {
    EXPECT_TRUE(Grab({L"plugin-crash", L"range/3000"}, work / L"download.dll", DigestOf(Document(3000))));
    EXPECT_EQ(Wide(PluginCalls()), L"" + Url(L"plugin-crash") + L" 1 extra\n" + Url(L"range/3000") + L" 1 extra\n");
    EXPECT_TRUE(ReadBytes(target) == Document(3000));
    EXPECT_TRUE(GrabMediaOutcome.Failures.starts_with(
        Url(L"plugin-crash") + L" (the download plug-in ended in an exception it did not handle); " +
        Url(L"range/3000") + L" (the download plug-in answered 1)"))
        << WideToUtf8(GrabMediaOutcome.Failures);
}

// A plug-in that never ends its download by itself (it follows its mirror's
// redirects for ever) is told to stop once the download ran longer than a
// whole download may, and the failure says so.
TEST_F(GrabMedia, APluginThatNeverEndsIsStoppedAtTheTimeLimit) {
    const TDownloadLimits saved = DownloadLimits();
    DownloadLimits().Seconds = 1;
    const DWORD started = GetTickCount();
    const UINT_PTR clock = SetTimer(nullptr, 0, 50, nullptr);  // wakes the wait to look
    EXPECT_FALSE(Grab({L"plugin-endless"}, work / L"download.dll", {}, [&] {
        // Only a fault gets here: the plug-in would go on for ever.
        if (GetTickCount() - started > 60000) GlobalVariables().SetItem(L"VRYN_thCancelled", L"TRUE");
    }));
    KillTimer(nullptr, clock);
    DownloadLimits() = saved;
    EXPECT_TRUE(GrabMediaOutcome.Failures.starts_with(Url(L"plugin-endless") +
                                                      L" (the download took longer than 1 second)"))
        << WideToUtf8(GrabMediaOutcome.Failures);
}

void SetCancelled(const wchar_t* value) {
    for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"}) GlobalVariables().SetItem(name, value);
}

// A plug-in that never asks whether to go on and never returns is given up
// once the download ran longer than a whole download may, or a moment
// after a cancel: the download fails saying why, neither the next mirror
// nor the engine's own download follows (the file stays the plug-in's),
// the run is to end as for a worker the watchdog gave up, and the library
// stays loaded until the call returns.
TEST_F(GrabMedia, APluginThatNeverReturnsIsGivenUpAtTheTimeLimitOrACancel) {
    const TDownloadLimits saved = DownloadLimits();
    const std::wstring library = work / L"download.dll";
    const UniqueHandle release(
        CreateEventW(nullptr, TRUE, FALSE, (L"kf-download-plugin-release-" + std::to_wstring(GetCurrentProcessId())).c_str()));
    struct TCase {
        bool Cancel;
        const wchar_t* Why;
    } cases[] = {{false, L"the download took longer than 1 second"}, {true, L"the download was stopped"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cancel ? "a cancel" : "the time limit");
        DownloadLimits().Seconds = c.Cancel ? 600 : 1;
        ResetEvent(release.Get());
        DeleteFileW((target + L".calls").c_str());
        ResetServer();
        const DWORD started = GetTickCount();
        const UINT_PTR clock = SetTimer(nullptr, 0, 50, nullptr);  // wakes the wait to look
        EXPECT_FALSE(Grab({L"plugin-silent", L"range/3000"}, library, {}, [&] {
            if (c.Cancel && !PluginCalls().empty()) SetCancelled(L"TRUE");
            // Only a fault gets here: the plug-in never returns.
            if (GetTickCount() - started > 60000 && !GrabMediaWorker.Finished) {
                ADD_FAILURE() << "the plug-in's call was never given up";
                GrabMediaWorker.EndStalledWorker();
            }
        }));
        KillTimer(nullptr, clock);
        SetCancelled(L"FALSE");
        EXPECT_EQ(GrabMediaOutcome.Failures,
                  Url(L"plugin-silent") + L" (" + c.Why + L", and the download plug-in, asked to stop, did not return)");
        EXPECT_TRUE(GrabMediaWorker.AbandonedMidWork);
        EXPECT_EQ(Wide(PluginCalls()), Url(L"plugin-silent") + L" 1 extra\n");
        EXPECT_EQ(ServerLog().find("range/3000"), std::string::npos) << ServerLog();
        EXPECT_NE(GetModuleHandleW(library.c_str()), nullptr);
        SetEvent(release.Get());
        EXPECT_TRUE(test::PumpMessagesUntil([&] { return GetModuleHandleW(library.c_str()) == nullptr; }));
    }
    DownloadLimits() = saved;
}

TEST_F(GrabMedia, APluginDownloadMovesOnlyThePositionForItsOwnText) {
    const std::wstring written = Url(L"plugin-ok");  // what the plug-in writes
    EXPECT_TRUE(Grab({L"plugin-ok"}, work / L"download.dll",
                     DigestOf(std::string(reinterpret_cast<const char*>(written.data()), written.size() * 2))));
    EXPECT_EQ(GetScriptVariable(L"PROGRESSTEXT"), L"Downloading Web Media: Block1\rplugin text");
    EXPECT_EQ(GetScriptVariable(L"VRYN_thProgress"), L"40");
}

// What arrived is checked: a recorded digest, a pinned signer; a file that
// neither authenticates is refused, even with a signature Windows trusts.
TEST_F(GrabMedia, AFileWithTheWrongDigestOrSignerOrNeitherFailsItsMirror) {
    const std::string signedDll = ReadBytes(std::wstring(KF_WORKERS_FIXTURES) + L"\\plugins\\signed.dll");
    test::AskMediaServer(L"store/signed.dll", signedDll);
    WriteBytes(work / L"copy.dll", signedDll);
    const std::wstring digest = FileSha256(work / L"copy.dll");
    ASSERT_EQ(digest.size(), 64u);
    std::wstring wrong = digest;
    wrong[0] = wrong[0] == L'0' ? L'1' : L'0';

    const std::wstring pin = FileSha256(std::wstring(KF_WORKERS_FIXTURES) + L"\\signing\\cert.der");
    std::wstring otherPin = pin;
    otherPin[0] = otherPin[0] == L'0' ? L'1' : L'0';

    EXPECT_TRUE(Grab({L"range/signed.dll"}, L"", {digest, L""}));
    EXPECT_FALSE(Grab({L"range/signed.dll"}, L"", {wrong, L""}));
    EXPECT_TRUE(Grab({L"range/signed.dll"}, L"", {L"", pin}));
    EXPECT_FALSE(Grab({L"range/signed.dll"}, L"", {L"", otherPin}));
    EXPECT_FALSE(Grab({L"range/4000"}, L"", {L"", pin}));
    // A signer named by its display name proves nothing; the digest decides.
    EXPECT_FALSE(Grab({L"range/signed.dll"}, L"", {L"", L"Kestrel Test Signer"}));
    EXPECT_TRUE(Grab({L"range/signed.dll"}, L"", {digest, L"Kestrel Test Signer"}));
    EXPECT_FALSE(Grab({L"range/signed.dll"}, L"", {wrong, L"Kestrel Test Signer"}));
    EXPECT_FALSE(Grab({L"range/signed.dll"}));
    EXPECT_FALSE(Grab({L"range/4000"}));
}

}  // namespace
}  // namespace kf
