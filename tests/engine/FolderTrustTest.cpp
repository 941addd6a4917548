#include "engine/records/FolderTrust.h"

#include "engine/core/TraceLog.h"
#include "tests/TestTrees.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf {
namespace {

const trees::Tree kSources = {{L"marker", ""}, {L"sub", trees::kFolderMarker}, {L"sub\\payload.txt", "payload"}};

std::wstring TraceText(const std::wstring& path) {
    const std::string bytes = test::ReadBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Sources the run did not make: an elevated run reads them only while the
// folder and every entry below it pass (no link, nothing others could
// change, here a list that lets everyone write), and the trace names what
// failed; a run that is not elevated reads them as its user could.
TEST(FolderTrust, SourcesAreCheckedWholeForAnElevatedRunOnly) {
    test::TempDir dir;
    const std::wstring elsewhere = dir / L"elsewhere";
    trees::WriteTree(elsewhere, kSources);
    const struct {
        const wchar_t* name;
        void (*change)(const std::wstring& sources, const std::wstring& elsewhere);
        const wchar_t* failed;  // below the sources; null: the folder itself
        DWORD elevated;
    } cases[] = {
        {L"own", [](const std::wstring&, const std::wstring&) {}, nullptr, ERROR_SUCCESS},
        {L"open", [](const std::wstring& s, const std::wstring&) { test::SetAccessList(s, test::kEveryoneMayWrite); },
         nullptr, ERROR_ACCESS_DENIED},
        {L"open-file",
         [](const std::wstring& s, const std::wstring&) {
             test::SetAccessList(s + L"\\sub\\payload.txt", test::kEveryoneMayWrite);
         },
         L"sub\\payload.txt", ERROR_ACCESS_DENIED},
        {L"linked",
         [](const std::wstring& s, const std::wstring& e) {
             std::filesystem::remove_all(std::filesystem::path(s + L"\\sub"));
             test::MakeFolderLink(s, L"sub", e);
         },
         L"sub", ERROR_REPARSE_ATTRIBUTE_CONFLICT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring sources = dir / c.name, trace = dir / (std::wstring(c.name) + L".log");
        trees::WriteTree(sources, kSources);
        c.change(sources, elsewhere);
        Trace().SetFileName(trace);
        {
            const test::TSeamGuard<TElevationQuery> notElevated(SetElevationQuery, [] { return false; });
            EXPECT_EQ(CheckSourceFolder(sources), DWORD(ERROR_SUCCESS)) << "read as its user could";
        }
        EXPECT_EQ(CheckSourceFolder(sources), c.elevated) << "under Wine every run is elevated";
        Trace().SetFileName(L"");
        const std::wstring text = TraceText(trace);
        EXPECT_EQ(text.find(L"Sources not read from a folder others could change (") != std::wstring::npos,
                  c.elevated != ERROR_SUCCESS);
        if (c.failed) EXPECT_NE(text.find(L"): " + sources + L" (at " + sources + L"\\" + c.failed + L")"),
                                std::wstring::npos);
        test::RemoveLeftoverLink(sources + L"\\sub");
    }
}

}  // namespace
}  // namespace kf
