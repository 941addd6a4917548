#include "engine/platform/RestartQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace kf {
namespace {

using namespace std::string_literals;

// The pairs that would take C:\App\lib.dll away at the restart go; every
// other pair, and whatever follows the list, stays unit for unit.
TEST(RestartQueue, OnlyThePairsThatTakeTheFileAwayLeaveTheQueue) {
    const std::wstring file = L"C:\\App\\lib.dll";
    const struct {
        const char* name;
        std::wstring data, kept;
    } cases[] = {
        {"its deletion", L"\\??\\C:\\App\\lib.dll\0\0\0"s, L"\0"s},
        {"its deletion in another case", L"\\??\\c:\\app\\LIB.DLL\0\0\0"s, L"\0"s},
        {"its deletion as a long path", L"\\\\?\\C:\\App\\lib.dll\0\0\0"s, L"\0"s},
        {"a move onto it, replacing", L"\\??\\C:\\Cache\\move.0\0!\\??\\C:\\App\\lib.dll\0\0"s, L"\0"s},
        {"a move onto it", L"\\??\\C:\\Cache\\move.0\0\\??\\C:\\App\\lib.dll\0\0"s, L"\0"s},
        {"a move from it elsewhere", L"\\??\\C:\\App\\lib.dll\0!\\??\\C:\\Other\\lib.dll\0\0"s,
         L"\\??\\C:\\App\\lib.dll\0!\\??\\C:\\Other\\lib.dll\0\0"s},
        {"a file of a longer name", L"\\??\\C:\\App\\lib.dll.0\0\0\0"s, L"\\??\\C:\\App\\lib.dll.0\0\0\0"s},
        {"others around it",
         L"\\??\\C:\\A\0\0\\??\\C:\\App\\lib.dll\0\0\\??\\C:\\B\0!\\??\\C:\\C\0\\??\\C:\\App\\lib.dll\0\0\0"s,
         L"\\??\\C:\\A\0\0\\??\\C:\\B\0!\\??\\C:\\C\0\0"s},
        {"no closing null", L"\\??\\C:\\A\0\0\\??\\C:\\App\\lib.dll\0\0"s, L"\\??\\C:\\A\0\0"s},
        {"a half pair at the end", L"\\??\\C:\\App\\lib.dll\0\0\\??\\C:\\App\\lib.dll"s,
         L"\\??\\C:\\App\\lib.dll"s},
        {"what follows the list's end", L"\\??\\C:\\App\\lib.dll\0\0\0junk\0\0"s, L"\0junk\0\0"s},
        {"nothing", L""s, L""s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueueWithoutFile(c.data, file), c.kept);
    }
}

TEST(RestartQueue, ANetworkFileIsMatchedInItsQueuedForm) {
    const std::wstring data = L"\\??\\UNC\\server\\share\\lib.dll\0\0\\??\\C:\\A\0\0\0"s;
    EXPECT_EQ(QueueWithoutFile(data, L"\\\\server\\share\\lib.dll"), L"\\??\\C:\\A\0\0\0"s);
}

}  // namespace
}  // namespace kf
