// Web builds run by the setup executable under Wine, their block served by
// the loopback server of webmedia_servers.py, on a system without the URL
// moniker (see CMakeLists.txt), so through the engine's HTTP client: the
// first run downloads, checks and installs the block; a run cut off
// mid-download is resumed by the next; a server that ignores the byte range
// is handled; an altered block or one with the wrong signer is refused, and
// a build that could authenticate no block says so at its start.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/ShellFolders.h"
#include "tests/TestTrees.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestLinks.h"
#include "tests/dialogs/driver/PackageDrive.h"
#include "tests/engine/PackageRun.h"
#include "tests/workers/webmedia/MediaServer.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kf::test {
namespace {

constexpr wchar_t kRevision[] = L"{6B657374-0000-4000-8000-00000000F002}";

std::wstring Block(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\blocks\\" + name; }

// The trace (UTF-16LE) as one text.
std::wstring TraceText(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

class WebPackage : public ::testing::Test {
protected:
    explicit WebPackage(const wchar_t* package = L"web-digest") : run(package) {
        AskMediaServer(L"reset");
        AskMediaServer(L"store/Block1.7zip", ReadBytes(Block(L"Block1.7zip")));
        AskMediaServer(L"store/Signed.7zip", ReadBytes(Block(L"Signed.7zip")));
    }

    // A silent run against the mirror Path; true when it ended with 0.
    // Install: the native engine installs the block's file; otherwise the
    // line is only recorded, so that the run goes on after a failed
    // acquisition and the result file tells.
    bool RunFrom(const std::wstring& path, bool install = true) { return ExitCodeFrom(path, install) == 0; }
    DWORD ExitCodeFrom(const std::wstring& path, bool install) {
        return run.Run(L"/s /l=" + trace + L" MIRROR=" + MediaOrigin() + L"/" + path + cacheValues +
                       L" ABORTONERROR=FALSE NATIVE=" + (install ? L"TRUE" : L"FALSE"));
    }
    // A failed test shows what the setup did last and the files it left:
    // where a run that did not end stood.
    void TearDown() override {
        if (!HasFailure()) return;
        const std::wstring text = TraceText(trace);
        size_t from = text.size();
        for (int lines = 0; lines < 40 && from != 0 && from != std::wstring::npos; ++lines) from = text.rfind(L'\n', from - 1);
        std::cout << "the setup's trace ends:" << WideToUtf8(text.substr(from == std::wstring::npos ? 0 : from)) << "\n";
        std::cout << "its temporary folder holds:\n";
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(run.Temp(), error), end; !error && it != end; it.increment(error))
            std::cout << "  " << WideToUtf8(it->path().wstring()) << "\n";
    }
    std::string Result() { return ReadBytes(run.Temp() + L"\\result.txt"); }
    std::wstring LastError() { return Utf8ToWide(ReadBytes(run.Temp() + L"\\lasterror.txt")); }
    std::wstring Installed() const { return run.Temp() + L"\\app\\a.txt"; }
    std::wstring BlockFolder() const { return cache + kRevision + L"\\Block1\\"; }
    std::wstring Archive() const { return cache + kRevision + L"\\Block1.7zip"; }
    std::wstring UnpackedFile() const { return BlockFolder() + L"0000000A\\1\\a.txt"; }

    TPackageRun run;
    const std::wstring trace = run.Package(L"trace.log");
    const std::wstring cache = run.Temp() + L"\\cache\\";
    // Where the product cache goes: by default a folder of the test's own.
    std::wstring cacheValues = L" OVERRIDECACHE=" + cache;
};

// The block's archive stays beside it: a later run takes the block again
// from the archive, checked anew, since its unpacked files (and the archive)
// could have been changed meanwhile; one that no longer authenticates is
// downloaded again.
TEST_F(WebPackage, TheFirstRunDownloadsTheBlockAndLaterRunsTakeItAgainFromItsCheckedArchive) {
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=FALSE\r\n");
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_TRUE(FileExists(BlockFolder() + kRevision));
    EXPECT_TRUE(FileExists(Archive()));
    EXPECT_NE(AskMediaServer(L"log").find("GET /range/Block1.7zip"), std::string::npos);

    AskMediaServer(L"reset");
    DeleteFileW(Installed().c_str());
    WriteBytes(UnpackedFile(), "changed since");
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_EQ(AskMediaServer(L"log"), "");

    std::string altered = ReadBytes(Archive());
    altered[altered.size() / 2] ^= 0x55;
    WriteBytes(Archive(), altered);
    DeleteFileW(Installed().c_str());
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_NE(TraceText(trace).find(L"Kept block refused, its digest is not the one the setup records"),
              std::wstring::npos);
    EXPECT_NE(AskMediaServer(L"log").find("GET /range/Block1.7zip"), std::string::npos);
}

// A block used for all users and then by the product turned per-user moves
// with its archive into the user's own cache, which the user's programs
// that are not elevated can change: there too it is taken again from its
// archive, checked anew, at every use, and an archive altered there is
// downloaded again.
TEST_F(WebPackage, ABlockMovedIntoTheUsersCacheIsCheckedAgainAtItsNextUse) {
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + kRevision;
    const std::wstring own = IncludeTrailingBackslash(GetShellFolder(CSIDL_LOCAL_APPDATA)) + kRevision;
    auto clear = [&] {
        for (const std::wstring& folder : {common, own}) DeleteTree(folder + L"\\*.*");
    };
    clear();
    cacheValues = L" PERUSER=LATER";
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_FALSE(FileExists(common + L"\\Block1.7zip"));
    EXPECT_TRUE(FileExists(own + L"\\Block1\\" + kRevision));
    const std::wstring archive = own + L"\\Block1.7zip";
    ASSERT_TRUE(FileExists(archive));

    std::string altered = ReadBytes(archive);
    altered[altered.size() / 2] ^= 0x55;
    WriteBytes(archive, altered);
    WriteBytes(own + L"\\Block1\\0000000A\\1\\a.txt", "changed where it moved");
    DeleteFileW(Installed().c_str());
    AskMediaServer(L"reset");
    cacheValues = L" PERUSER=START";
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_NE(TraceText(trace).find(L"Kept block refused, its digest is not the one the setup records: " + archive),
              std::wstring::npos);
    EXPECT_NE(AskMediaServer(L"log").find("GET /range/Block1.7zip"), std::wstring::npos);
    clear();
}

// Another account made the product cache folder first (a folder whose list
// lets others write, or a link to a folder of theirs), with a completed
// block of its own and libraries for the cached setup: the folder is set
// aside as it is (a link as the link) and made anew, or, where the system
// cannot rename a link itself (Wine), left where it is for a fresh folder
// beside it; never entered, and nothing of it is installed.
TEST_F(WebPackage, AProductCacheFolderOthersMayChangeIsSetAsideOrRefusedAndNothingOfItUsed) {
    const trees::Tree planted = {{L"Block1\\0000000A\\1\\a.txt", "planted"},
                                 {std::wstring(L"Block1\\") + kRevision, ""},
                                 {L"Block1.7zip", ReadBytes(Block(L"BadMark.7zip"))},
                                 {L"zov.lib", "planted library"}};
    const std::wstring folder = cache + kRevision;
    for (bool link : {false, true}) {
        TempDir theirs;
        const std::wstring plantedFolder = link ? theirs.Path() : folder;
        CreateDirectoryW(cache.c_str(), nullptr);
        trees::WriteTree(plantedFolder, planted);
        if (link)
            ASSERT_TRUE(MakeFolderLink(ExcludeTrailingBackslash(cache), kRevision, theirs.Path()));
        else
            ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
        ASSERT_TRUE(RunFrom(L"range/Block1.7zip")) << link;
        const std::wstring text = TraceText(trace);
        const bool replaced =
            text.find(L"Product cache folder set aside, others could change it: " + folder) != std::wstring::npos;
        const std::wstring leftMark =
            L"Product cache folder left where it is, others could change it and it cannot be set aside: " + folder +
            L"; this run uses ";
        const size_t left = text.find(leftMark);
        EXPECT_TRUE(replaced || link) << "a folder of theirs is replaced";
        EXPECT_EQ(ReadBytes(Installed()), "web block file") << link;
        if (replaced) {
            EXPECT_EQ(CheckPrivateFolder(folder), DWORD(ERROR_SUCCESS)) << link;
            EXPECT_FALSE(FileExists(folder + L"\\zov.lib")) << link;
        } else {
            ASSERT_NE(left, std::wstring::npos) << "a fresh folder beside the link";
            const size_t from = left + leftMark.size();
            const std::wstring fresh = text.substr(from, text.find_first_of(L"\r\n", from) - from);
            EXPECT_EQ(CheckPrivateFolder(fresh), DWORD(ERROR_SUCCESS)) << fresh;
            EXPECT_TRUE(FileExists(fresh + L"\\Block1\\" + kRevision)) << "the block went to the fresh folder";
        }
        if (replaced) {
            const size_t from = text.find(L" -> ", text.find(L"Product cache folder set aside")) + 4;
            const std::wstring aside = text.substr(from, text.find_first_of(L"\r\n", from) - from);
            if (!link) {
                EXPECT_EQ(ReadBytes(aside + L"\\Block1\\0000000A\\1\\a.txt"), "planted") << aside;
            }
            RemoveLeftoverLink(aside);
        }
        if (link) {
            EXPECT_EQ(ReadBytes(theirs / L"Block1\\0000000A\\1\\a.txt"), "planted") << "through the link";
        }
        RemoveLeftoverLink(folder);
        DeleteFileW(Installed().c_str());
        DeleteTree(cache + L"*.*");
    }
}

// Another account made the staging root first: it is passed over, and the
// web setups of the machine still run.
TEST_F(WebPackage, AStagingRootOthersMayChangeStopsNoWebSetup) {
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA));
    const std::wstring root = common + L"vryn", kept = common + L"vryn.kept";
    ASSERT_TRUE(!FileExists(root) || MoveFileW(root.c_str(), kept.c_str()));
    for (bool link : {false, true}) {
        TempDir theirs;
        if (link) {
            ASSERT_TRUE(MakeFolderLink(ExcludeTrailingBackslash(common), L"vryn", theirs.Path()));
        } else {
            ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
            ASSERT_TRUE(SetAccessList(root, kEveryoneMayWrite));
        }
        const bool ran = RunFrom(L"range/Block1.7zip");
        const std::wstring text = TraceText(trace);
        const std::string installed = ReadBytes(Installed());
        RemoveLeftoverLink(root);
        DeleteTree(root + L"\\*.*");
        DeleteTree(cache + L"*.*");
        DeleteFileW(Installed().c_str());
        EXPECT_TRUE(ran) << link;
        EXPECT_EQ(installed, "web block file") << link;
        EXPECT_NE(text.find(L"Staging root refused, others may change it: " + root), std::wstring::npos) << link;
        EXPECT_EQ(trees::ReadTree(theirs.Path()), trees::Tree{}) << link;
    }
    if (FileExists(kept)) MoveFileW(kept.c_str(), root.c_str());
}

// A block whose addresses the run leaves empty is not acquired, and the
// message says that it names none, where no address could say why.
TEST_F(WebPackage, ABlockThatNamesNoAddressSaysSo) {
    EXPECT_EQ(run.Run(L"/s /l=" + trace + L" MIRROR=" + cacheValues + L" ABORTONERROR=FALSE NATIVE=FALSE"), 0u);
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    const std::wstring text = TraceText(trace);
    EXPECT_NE(text.find(L"Unable to download installation data from the web: the block \"Block1\", which names no "
                        L"address"),
              std::wstring::npos)
        << WideToUtf8(text);
    EXPECT_EQ(AskMediaServer(L"log"), "PUT /store/Block1.7zip\nPUT /store/Signed.7zip\n");  // the fixture's, no more
}

// Whether the setups this program runs download through the system's URL
// moniker: the entry webmedia_package_tests_moniker runs the redirect loop
// tests with it, the others run without it (CMakeLists.txt).
bool ThroughTheMoniker() {
    static const bool loaded = LoadLibraryW(L"urlmon.dll") != nullptr;
    return loaded;
}

// The reason a download ended when its mirror sends it back to itself for
// ever: the cap on redirects, five a request for the HTTP client, twenty
// for the moniker (Wine's reports no redirect, but each request it sends;
// docs/wine.md).
const wchar_t* RedirectLoopEnd() {
    return ThroughTheMoniker() ? L"too many redirects (more than 20)" : L"too many redirects (more than 5)";
}

// A mirror that sends the setup back to itself for ever ends the download
// by a bound of the download, on the HTTP client's road and on the
// moniker's: the trace and "LASTERROR" say which block, from where and
// why, and nothing is installed.
TEST_F(WebPackage, AMirrorThatRedirectsToItselfEndsTheDownloadAndSaysWhy) {
    const std::wstring path = ThroughTheMoniker() ? L"self/301/Block1.7zip" : L"self/302/Block1.7zip";
    ASSERT_TRUE(RunFrom(path, false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    const std::wstring why = L"Unable to download installation data from the web: the block \"Block1\", from " +
                             MediaOrigin() + L"/" + path + L" (" + RedirectLoopEnd() + L")";
    EXPECT_NE(TraceText(trace).find(why), std::wstring::npos);
    EXPECT_EQ(LastError(), L"\uFEFF" + why + L"\r\n");
    EXPECT_FALSE(FileExists(Installed()));
}

TEST_F(WebPackage, ARunCutOffMidDownloadIsResumedByTheNext) {
    ASSERT_TRUE(RunFrom(L"cutonce/Block1.7zip", false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    // The silent run's trace says which block, from where and why.
    const std::wstring text = TraceText(trace);
    EXPECT_NE(text.find(L"Unable to download installation data from the web: the block \"Block1\", from " +
                        MediaOrigin() + L"/cutonce/Block1.7zip (the body ended after "),
              std::wstring::npos)
        << WideToUtf8(text);
    EXPECT_FALSE(FileExists(Installed()));
    const uintmax_t part = std::filesystem::file_size(Archive());
    ASSERT_GT(part, 2048u);

    ASSERT_TRUE(RunFrom(L"cutonce/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    const std::string log = AskMediaServer(L"log");
    EXPECT_NE(log.find("GET /cutonce/Block1.7zip bytes=" + std::to_string(part - 2048) + "-"), std::string::npos)
        << log;
}

// A run that fails before its product is installed ("ABORTONERROR" true:
// it rolls back and ends with 11) leaves no cache folder; only a part of a
// download that the next run resumes stays, with its record. An install
// leaves no empty staging root in the common application data.
TEST_F(WebPackage, AFailedRunLeavesNoCacheFolderButAPartToResume) {
    auto failedRunFrom = [&](const std::wstring& path) {
        return run.Run(L"/s /l=" + trace + L" MIRROR=" + MediaOrigin() + L"/" + path + cacheValues +
                       L" ABORTONERROR=TRUE NATIVE=TRUE");
    };
    EXPECT_EQ(failedRunFrom(L"status/404"), 11u);
    EXPECT_FALSE(FileExists(cache + kRevision));

    EXPECT_EQ(failedRunFrom(L"cutonce/Block1.7zip"), 11u);
    std::vector<std::wstring> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache + kRevision, error))
        left.push_back(entry.path().filename().wstring());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"Block1.7zip", L"Block1.7zip.validator"}));

    ASSERT_TRUE(RunFrom(L"cutonce/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA));
    EXPECT_FALSE(FileExists(common + L"vryn")) << "the staging root goes once empty";
}

// A run that ends well but installs nothing (the block is downloaded, its
// line only recorded) leaves no cache folder either, nor an empty staging
// root. A run that registers the product ("Apply Changes") keeps its folder
// with the cached setup, and so does a later run that installs nothing but
// found the folder there; the removal takes it.
TEST_F(WebPackage, ARunThatInstallsNothingLeavesNoCacheFolderButAnInstalledProductKeepsIt) {
    const std::wstring folder = cache + kRevision, plain = cacheValues;
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA));
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip", false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=FALSE\r\n");
    EXPECT_NE(AskMediaServer(L"log").find("GET /range/Block1.7zip"), std::string::npos);
    EXPECT_FALSE(FileExists(folder)) << "a run that installed nothing";
    EXPECT_FALSE(FileExists(common + L"vryn")) << "the staging root goes once empty";

    cacheValues = plain + L" APPLY=TRUE";
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_TRUE(FileExists(folder + L"\\setup.exe")) << "the registered product's cached setup";
    cacheValues = plain;
    ASSERT_TRUE(RunFrom(L"range/Block1.7zip", false));
    EXPECT_TRUE(FileExists(folder + L"\\setup.exe")) << "a folder the run found stays";
    EXPECT_TRUE(FileExists(Archive()));

    EXPECT_EQ(run.Run(L"/s /l=" + trace + cacheValues + L" REMOVE=TRUE NATIVE=TRUE"), 0u);
    EXPECT_FALSE(FileExists(Installed()));
    EXPECT_FALSE(FileExists(folder));
}

// The whole block again in a 200 from the mirror that cut it off: the
// partial file starts over.
TEST_F(WebPackage, AServerThatIgnoresTheRangeSendsTheWholeBlock) {
    AskMediaServer(L"plan/Block1.7zip", "cutonce norange");
    ASSERT_TRUE(RunFrom(L"plan/Block1.7zip", false));
    ASSERT_TRUE(FileExists(Archive()));
    ASSERT_TRUE(RunFrom(L"plan/Block1.7zip"));
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_NE(AskMediaServer(L"log").find("GET /plan/Block1.7zip bytes="), std::string::npos);
}

// A block changed on the mirror or on its way no longer has the digest that
// the package tool recorded.
TEST_F(WebPackage, AnAlteredBlockIsRefusedWithItsError) {
    std::string altered = ReadBytes(Block(L"Block1.7zip"));
    altered[altered.size() / 2] ^= 0x55;
    AskMediaServer(L"store/Altered.7zip", altered);
    ASSERT_TRUE(RunFrom(L"range/Altered.7zip", false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    const std::wstring text = TraceText(trace);
    EXPECT_NE(text.find(L"Downloaded block refused, its digest is not the one the setup records"), std::wstring::npos);
    EXPECT_NE(text.find(L"Unable to download installation data from the web"), std::wstring::npos);
    EXPECT_FALSE(FileExists(Installed()));
    EXPECT_FALSE(FileExists(BlockFolder() + kRevision));
}

struct WrongSigner : WebPackage {
    WrongSigner() : WebPackage(L"web-signer") {}
};
TEST_F(WrongSigner, IsRefusedWithItsError) {
    ASSERT_TRUE(RunFrom(L"range/Signed.7zip", false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    std::wstring pin;  // the one make_web_packages.py pins
    for (int pair = 0; pair < 32; ++pair) pin += L"ab";
    EXPECT_NE(TraceText(trace).find(L"Downloaded block refused, it is not signed with the certificate " + pin),
              std::wstring::npos);
}

// A block whose completion mark cannot be written (here a folder of the
// block stands in its place) is not acquired, and the trace says why.
struct BadMark : WebPackage {
    BadMark() : WebPackage(L"web-badmark") { AskMediaServer(L"store/BadMark.7zip", ReadBytes(Block(L"BadMark.7zip"))); }
};
TEST_F(BadMark, ABlockWhoseMarkCannotBeWrittenIsNotAcquired) {
    ASSERT_TRUE(RunFrom(L"range/BadMark.7zip", false));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    EXPECT_NE(TraceText(trace).find(L"Completion mark of the block not written"), std::wstring::npos);
}

// A block whose archive names a member to lie outside the block's folder
// (its digest the one recorded) is not unpacked: the trace and
// "LASTERROR" name the block and the member, and nothing is written.
struct EscapingBlock : WebPackage {
    EscapingBlock() : WebPackage(L"web-escape") { AskMediaServer(L"store/Escape.7zip", ReadBytes(Block(L"Escape.7zip"))); }
};
TEST_F(EscapingBlock, IsRefusedNamingTheBlockAndTheMember) {
    // A block that cannot be unpacked stands as a cancel: the run ends with 11.
    EXPECT_EQ(ExitCodeFrom(L"range/Escape.7zip", false), 11u);
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=TRUE\r\n");
    const std::wstring why = L"Unable to extract installation data downloaded from the web: the block \"Block1\", its "
                             L"member \"..\\evil.txt\" would lie outside its folder";
    EXPECT_NE(TraceText(trace).find(why), std::wstring::npos) << WideToUtf8(TraceText(trace));
    EXPECT_EQ(LastError(), L"\uFEFF" + why + L"\r\n");
    EXPECT_FALSE(FileExists(cache + kRevision + L"\\evil.txt"));
    EXPECT_FALSE(FileExists(BlockFolder() + kRevision));
}

// A build that keeps no sources removes its downloads at the end of the run,
// so the install moves the block's files into place instead of copying
// them. A file of the block that the script copies is only copied: it stays
// in the data folder, and the same run reads it from both places.
struct NoSources : WebPackage {
    NoSources() : WebPackage(L"web-nosources") {
        AskMediaServer(L"store/NoSources.7zip", ReadBytes(Block(L"NoSources.7zip")));
        cacheValues += L" COPYDATA=TRUE";
    }
};
TEST_F(NoSources, ACopiedDataFileStaysWhereItWasAndReadsBackInTheSameRun) {
    ASSERT_TRUE(RunFrom(L"range/NoSources.7zip"));
    EXPECT_EQ(Result(), "\xEF\xBB\xBF" "ABORTEDONERROR=FALSE\r\n");
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    EXPECT_EQ(ReadBytes(run.Temp() + L"\\copy.txt"),
              "\xEF\xBB\xBF" "kept in the data folder / kept in the data folder\r\n");
}

// The download takes the block declared last, the line's own block folder
// is marked complete: a line of another block stops the run at the line,
// naming both, before anything is fetched or marked.
struct TwoBlocks : WebPackage {
    TwoBlocks() : WebPackage(L"web-twoblocks") {}
};
TEST_F(TwoBlocks, ALineOfAnotherBlockThanTheOneDeclaredStopsTheRunNamingBoth) {
    EXPECT_EQ(ExitCodeFrom(L"range/Block1.7zip", true), 11u);
    EXPECT_NE(TraceText(trace).find(L"\"Install Files\" takes its files from the web media block \"Block1\", but the "
                                    L"block declared last is \"Help\""),
              std::wstring::npos);
    EXPECT_EQ(AskMediaServer(L"log").find("GET "), std::string::npos);
    EXPECT_FALSE(FileExists(BlockFolder() + kRevision));
    EXPECT_FALSE(FileExists(Installed()));
}

// Another account put a link at the product cache folder's place, or made
// the folder first (its list lets others write), with a hard link in it to
// a file of the setup's user; the run ends before any block is used, so
// that nothing made the folder anew. The end of the run, which removes the
// downloads of a build that keeps no sources, deletes nothing there and
// takes nothing over: the folder's tree, the linked file's content, owner
// and list stay as they were.
TEST_F(NoSources, TheEndOfTheRunLeavesAProductCacheFolderOthersMayChangeAsItStands) {
    const std::wstring folder = cache + kRevision;
    cacheValues += L" ENDEARLY=TRUE";
    for (bool link : {false, true}) {
        TempDir theirs, own;
        const std::wstring planted = link ? theirs.Path() : folder;
        const std::wstring mine = own / L"mine.txt";
        WriteBytes(mine, "the user's own");
        ASSERT_TRUE(SetAccessList(mine, L"D:P(A;;FRFW;;;WD)"));
        CreateDirectoryW(cache.c_str(), nullptr);
        trees::WriteTree(planted, {{L"Block1\\0000000A\\1\\a.txt", "planted"}, {L"Block1.7zip", "their archive"}});
        ASSERT_TRUE(CreateHardLinkW((planted + L"\\Block1\\mine.txt").c_str(), mine.c_str(), nullptr));
        if (link)
            ASSERT_TRUE(MakeFolderLink(ExcludeTrailingBackslash(cache), kRevision, theirs.Path()));
        else
            ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
        const trees::Tree before = trees::ReadTree(planted);
        const std::wstring mineSecurity = FileSecurityText(mine), folderSecurity = FileSecurityText(planted);
        const DWORD mineAttributes = GetFileAttributesW(mine.c_str());

        EXPECT_EQ(ExitCodeFrom(L"range/NoSources.7zip", true), 0u) << link;
        EXPECT_NE(TraceText(trace).find(L"Product cache folder not read, others could change it"), std::wstring::npos)
            << link;
        EXPECT_EQ(trees::ReadTree(planted), before) << link;
        EXPECT_EQ(FileSecurityText(mine), mineSecurity) << link;
        EXPECT_EQ(GetFileAttributesW(mine.c_str()), mineAttributes) << link;
        EXPECT_EQ(FileSecurityText(planted), folderSecurity) << link;
        EXPECT_EQ(AskMediaServer(L"log").find("GET /range"), std::string::npos) << "nothing downloaded";
        RemoveLeftoverLink(folder);
        DeleteTree(cache + L"*.*");
    }
}

// A build that records no digest for its block and names no signer could
// never authenticate what it downloads: it says so at its start, and
// downloads nothing.
struct Unauthenticated : WebPackage {
    Unauthenticated() : WebPackage(L"web-plain") {}
};
TEST_F(Unauthenticated, IsRefusedAtItsStartBeforeAnyDownload) {
    EXPECT_EQ(ExitCodeFrom(L"range/Block1.7zip", true), 314u);
    EXPECT_NE(TraceText(trace).find(L"The web media block Block1 cannot be authenticated: the setup records no "
                                    L"digest for it and pins no signer certificate"),
              std::wstring::npos);
    const std::string log = AskMediaServer(L"log");
    EXPECT_EQ(log.find("GET "), std::string::npos) << log;
    EXPECT_FALSE(FileExists(Installed()));
    EXPECT_FALSE(FileExists(run.Temp() + L"\\result.txt"));
}

struct TTextSearch {
    const wchar_t* Fragment;
    HWND Found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<TTextSearch*>(data);
    if (WindowText(child).find(search->Fragment) == std::wstring::npos) return TRUE;
    search->Found = child;
    return FALSE;
}

// The child window of Page whose text holds Fragment, or null.
HWND ChildShowing(HWND page, const wchar_t* fragment) {
    TTextSearch search{fragment, nullptr};
    EnumChildWindows(page, MatchText, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The wizard while a block is fetched: what the user sees and answers.
class WebWizard : public WebPackage {
protected:
    // A shown run against the mirror Path, driven by Steps; its exit code.
    // (A shown run takes values given as NAME:VALUE only.)
    DWORD DriveFrom(const std::wstring& path, const std::function<void(const TWizardDriver&)>& steps) {
        return Drive(run.Start(L"/l=" + trace + L" FX:NONE SHOWPAGE:TRUE NATIVE:TRUE MIRROR:" + MediaOrigin() + L"/" +
                               path + L" OVERRIDECACHE:" + cache),
                     steps);
    }
    // Screenshots for reviewers, beside the test program.
    static std::wstring Shot(const wchar_t* name) {
        return (std::filesystem::path(KF_BUILT_FIXTURES).parent_path() / (std::wstring(L"webmedia-") + name + L".png")).wstring();
    }
};

// The mirror holds the block's end back until the page was seen, so that a
// driver the machine's load keeps from looking still finds the download
// under way.
TEST_F(WebWizard, TheShownPageFollowsTheDownload) {
    const DWORD exitCode = DriveFrom(L"held/Block1.7zip", [](const TWizardDriver& user) {
        HWND page = user.WaitForPage(L"Installing");
        HWND status = nullptr;
        user.WaitUntil([&] { return (status = ChildShowing(page, L"bytes received")) != nullptr; },
                       "the download's progress on the page");
        EXPECT_NE(WindowText(status).find(L"Downloading Web Media: Block1"), std::wstring::npos);
        user.Screenshot(page, Shot(L"download-progress"));
        AskMediaServer(L"release/Block1.7zip", "go");
    });
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
}

// A failed download asks whether to try again; the retry takes the block
// that the mirror has by then.
TEST_F(WebWizard, AFailedDownloadOffersRetryAndCancel) {
    const DWORD exitCode = DriveFrom(L"range/Late.7zip", [&](const TWizardDriver& user) {
        HWND question = user.WaitForPage(L"Retry Download?");
        user.Child(question, L"Button", L"&No");
        user.Screenshot(question, Shot(L"retry-download"));
        AskMediaServer(L"store/Late.7zip", ReadBytes(Block(L"Block1.7zip")));
        user.Click(user.Child(question, L"Button", L"&Yes"));
    });
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
}

// A download broken off and retried from the question goes on from its part
// with a range (the HTTP client's road; the moniker's question offers no
// resume, see RetryDialogsTest).
TEST_F(WebWizard, ABrokenDownloadRetriedResumesWithARange) {
    const DWORD exitCode = DriveFrom(L"cutonce/Block1.7zip", [&](const TWizardDriver& user) {
        HWND question = user.WaitForPage(L"Retry Download?");
        user.Click(user.Child(question, L"Button", L"&Yes"));
    });
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ReadBytes(Installed()), "web block file");
    const std::string log = AskMediaServer(L"log");
    EXPECT_NE(log.find("GET /cutonce/Block1.7zip bytes="), std::string::npos) << log;
}

// Whether the mirror was asked Path at least Count times.
bool AskedAtLeast(const std::wstring& path, size_t count) {
    const std::string log = AskMediaServer(L"log"), line = "/" + WideToUtf8(path) + "\n";
    size_t asked = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++asked;
    return asked >= count;
}

// A cancel the user confirms while the block downloads, or while the
// mirror sends the download back to itself, ends the run as a cancel does
// elsewhere: the cancel's own message and exit code 11, with no question
// about retrying and nothing said about the network.
class WebWizardCancel : public WebWizard, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(WebWizardCancel, ACancelDuringTheDownloadEndsAsACancel) {
    const std::wstring path = GetParam();
    const DWORD exitCode = DriveFrom(path, [&](const TWizardDriver& user) {
        HWND page = user.WaitForPage(L"Installing");
        // The stalled body shows its bytes; the loop's third request is held.
        user.WaitUntil(
            [&] { return ChildShowing(page, L"bytes received") != nullptr || AskedAtLeast(path, 3); },
            "the download under way");
        user.Click(user.ButtonNamed(page, L"Cancel"));
        HWND question = user.WaitForDialogBox();
        user.Click(user.ButtonNamed(question, L"Yes"));
        user.WaitUntil([&] { return !IsWindow(question); }, "the question closed");
        HWND shown = nullptr;
        user.WaitUntil(
            [&] {
                return (shown = user.ShownWindow([](HWND window) {
                            return WindowText(window) == L"Retry Download?" ||
                                   (WindowClass(window) == L"#32770" && ChildShowing(window, L"Setup cancelled"));
                        })) != nullptr;
            },
            "the cancel's message");
        if (WindowText(shown) == L"Retry Download?") throw std::runtime_error("asked to retry the download");
        user.Click(user.DefaultButton(shown));
    });
    EXPECT_EQ(exitCode, 11u);
    const std::wstring text = TraceText(trace);
    EXPECT_EQ(text.find(L"Unable to download installation data from the web"), std::wstring::npos);
    EXPECT_NE(text.find(L"Setup cancelled"), std::wstring::npos);
    EXPECT_FALSE(FileExists(Installed()));
    AskMediaServer(L"reset");  // ends the held request
}

INSTANTIATE_TEST_SUITE_P(Mirror, WebWizardCancel, testing::Values(L"stall/Block1.7zip", L"selfheld/302/Block1.7zip"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             return std::string(info.index == 0 ? "Stalled" : "Looping");
                         });

// A shown run of a mirror that redirects between two servers for ever asks
// whether to try again once a bound ended the download, on either road, and
// says why the block could not be downloaded.
TEST_F(WebWizard, AMirrorThatRedirectsBetweenTwoServersAsksToRetryAndSaysWhy) {
    const DWORD exitCode = DriveFrom(ThroughTheMoniker() ? L"bounce/307/Block1.7zip" : L"bounce/302/Block1.7zip",
                                     [&](const TWizardDriver& user) {
        // The moniker's question offers a new copy (OK) or none; the HTTP
        // client's, another proxy (Yes) or none.
        HWND question = user.WaitForPage(L"Retry Download?");
        user.Click(user.ButtonNamed(question, ThroughTheMoniker() ? L"Cancel" : L"No"));
        HWND shown = nullptr;
        user.WaitUntil(
            [&] {
                return (shown = user.ShownWindow([](HWND window) {
                            return WindowClass(window) == L"#32770" && ChildShowing(window, RedirectLoopEnd());
                        })) != nullptr;
            },
            "the failure's message");
        user.Screenshot(shown, Shot(L"redirect-loop"));
        user.Click(user.DefaultButton(shown));
    });
    EXPECT_EQ(exitCode, 11u);
    EXPECT_NE(TraceText(trace).find(RedirectLoopEnd()), std::wstring::npos);
    EXPECT_FALSE(FileExists(Installed()));
}

// wizard_driver, as an author runs it, waits while the progress page that
// the setup shows without waiting is up (with no default button, or with a
// default Next that stays disabled), and answers the retry question that a
// failed download asks over it.
TEST_F(WebWizard, TheWizardDriverWaitsOnTheProgressPageAndAnswersTheRetryQuestion) {
    for (const bool next : {false, true}) {
        SCOPED_TRACE(next ? "a default Next that stays disabled" : "no default button");
        const std::wstring page = next ? L"progressnext" : L"progress";
        AskMediaServer(L"reset");
        DeleteFileW(Installed().c_str());
        const std::wstring shots = run.Temp() + L"\\shots-" + page;
        const DWORD code = TPackageRun::Finish(run.StartCommand(
            L"\"" + std::wstring(KF_WIZARD_DRIVER) + L"\" --press \"Retry Download=Yes\" \"" + shots + L"\" \"" +
            run.Package(L"setup.exe") + L"\" /l=" + trace + L" FX:NONE SHOWPAGE:TRUE NATIVE:TRUE PROGRESSNEXT:" +
            (next ? L"TRUE" : L"FALSE") + L" MIRROR:" + MediaOrigin() + L"/limited/Block1.7zip OVERRIDECACHE:" + cache +
            page));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(ReadBytes(Installed()), "web block file");
        bool askedAgain = false;
        for (const auto& shot : std::filesystem::directory_iterator(shots))
            askedAgain |= shot.path().filename().wstring().find(L"Retry-Download") != std::wstring::npos;
        EXPECT_TRUE(askedAgain);
    }
}

}  // namespace
}  // namespace kf::test
