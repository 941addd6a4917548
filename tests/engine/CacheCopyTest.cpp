// The copy of a setup file or block archive into a cache folder.
#include "engine/records/CacheCopy.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

// A destination of the source's size counts as copied, whatever it holds;
// one without a drive is not a place to copy to.
TEST(CacheCopy, CopiesUnlessTheSizesMatchOrTheDestinationHasNoDrive) {
    TempDir work;
    WriteBytes(work / L"setup.exe", "EXE");
    struct {
        const char* Before;  // the destination's content, or null for none
        const char* After;
    } cases[] = {{nullptr, "EXE"}, {"old", "old"}, {"longer", "EXE"}};
    for (const auto& c : cases) {
        const std::wstring dest = work / L"copies\\deeper\\setup.exe";
        DeleteFileW(dest.c_str());
        if (c.Before) {
            CacheCopyFile(work / L"setup.exe", dest);  // makes the folders
            WriteBytes(dest, c.Before);
        }
        CacheCopyFile(work / L"setup.exe", dest);
        EXPECT_EQ(ReadBytes(dest), c.After) << (c.Before ? c.Before : "none");
    }
    CacheCopyFile(work / L"setup.exe", L"relative\\setup.exe");
    EXPECT_FALSE(FileExists(L"relative\\setup.exe"));
}

}  // namespace
}  // namespace kf::test
