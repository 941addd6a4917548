#include <gtest/gtest.h>

#include <shlobj.h>

#include "controls/ShellControls.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

std::vector<uint8_t> IdListOf(const std::wstring& path) {
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(list);
    std::vector<uint8_t> copy(bytes, bytes + ILGetSize(list));
    CoTaskMemFree(list);
    return copy;
}

}  // namespace

// Form files keep a shell place as an item ID list; a damaged one gives no
// path, never a read past its end.
TEST(ShellLocator, StoredIdListsGiveTheirPathAndDamagedOnesNone) {
    TempDir folder;
    const std::vector<uint8_t> good = IdListOf(folder.Path());
    ASSERT_GE(good.size(), 4u);
    std::vector<uint8_t> unterminated(good.begin(), good.end() - 2);
    std::vector<uint8_t> overlong = good;
    overlong[0] = 0xFF, overlong[1] = 0x7F;
    wchar_t desktop[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    std::vector<uint8_t> tiny = good;
    tiny[0] = 1, tiny[1] = 0;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::wstring path;
    } cases[] = {
        {"whole", good, IncludeTrailingBackslash(folder.Path())},
        {"empty: the desktop", {0, 0}, IncludeTrailingBackslash(desktop)},
        {"no bytes", {}, L""},
        {"end mark missing", unterminated, L""},
        {"item past the end", overlong, L""},
        {"item smaller than its size field", tiny, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameText(IdListBytesToPath(c.bytes), c.path)) << testing::PrintToString(IdListBytesToPath(c.bytes));
    }
}

TEST(ShellLocator, ATypedPathIsTheShellsPlaceAndAnUnknownOneNone) {
    TempDir folder;
    TPTShellLocator locator;
    int changes = 0;
    locator.OnChange = [&] { ++changes; };
    locator.SetPath(folder.Path());
    EXPECT_TRUE(SameText(locator.GetPath(), IncludeTrailingBackslash(folder.Path())));
    locator.SetPath(folder / L"missing\\deeper");
    EXPECT_EQ(locator.GetPath(), L"");
    EXPECT_EQ(changes, 2);
}
