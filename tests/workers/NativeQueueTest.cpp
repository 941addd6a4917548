#include "workers/NativeQueue.h"

#include "engine/core/ScriptVariables.h"
#include "engine/platform/Wow64.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace kf {
namespace {

// One script line whose parameter N is "$A$" + N (so raw and expanded
// differ), with a few parameters replaced.
class QueueLine {
public:
    explicit QueueLine(std::map<int, std::wstring> overrides = {}) {
        store.Add(L"LINE1");
        for (int n = 1; n <= 15; ++n) store.Add(overrides.count(n) ? overrides[n] : L"$A$" + std::to_wstring(n));
        keys.Add(L"LINE1");
        lists = {&store};
    }
    std::vector<std::wstring> Build(const wchar_t* operation) {
        return FromCommaText(BuildNativeArguments(operation, lists, keys, 1));
    }
    TTextList store{true};
    TTextList keys;
    ListSet lists;
};

using Items = std::vector<std::wstring>;

TEST(NativeQueue, ArgumentListsOfEveryOperation) {
    SetScriptVariable(L"A", L"a", L"test");
    SetScriptVariable(L"ALLUSERS", L"", L"test");
    NativeQueue().PreArguments = {L"pre0", L"pre1"};
    QueueLine line({{2, L"4|Software\\$A$"}, {6, L"x|$A$"}, {7, L"$A$7|b"}, {8, L"h8|t8"}, {9, L"h9|t9"},
                    {4, L"[$A$]"}});
    struct Case {
        const wchar_t* operation;
        Items items;
    } cases[] = {
        {L"Write Registry", {L"FALSE", L"1|Software\\$A$", L"a3", L"[a]", L"a5", L"$A$7|b"}},
        {L"Install Files", {L"pre0", L"pre1", L"a3", L"[$A$]", L"$A$5", L"x|$A$", L"$A$7|b", L"h9|t9", L"$A$10",
                            L"$A$11", L"$A$12"}},
        {L"Create Folder", {L"a1"}},
        {L"Install Assembly", {L"pre0", L"pre1", L"a3", L"4|Software\\$A$"}},
        {L"Install Service", {L"pre0", L"pre1", L"4|Software\\a", L"$A$7|b", L"h8|t8", L"$A$11", L"$A$12", L"a13",
                              L"a14", L"a15"}},
        {L"Control Service", {L"pre0", L"pre1", L"4|Software\\a", L"$A$3", L"$A$5", L"[$A$]"}},
        {L"Configure Service", {L"pre0", L"pre1", L"$A$5", L"x|$A$", L"$A$7|b", L"h8|t8"}},
        {L"Configure Service Failure", {L"pre0", L"pre1", L"$A$5", L"x|$A$"}},
        {L"Delete Files", {L"a1", L"4|Software\\a"}},
        {L"Set Environment", {L"a1", L"4|Software\\a", L"$A$3", L"[$A$]", L"$A$5", L"x|$A$"}},
        {L"Edit INI File", {L"a1\\4|Software\\a", L"[a]", L"a5", L"x|a", L"a3"}},
        {L"Create ODBC DSN", {L"a1", L"4|Software\\a", L"$A$3", L"$a$"}},
        {L"Copy/Move Local Files", {L"a1", L"4|Software\\a", L"a3", L"$A$5", L"$A$", L"[a]"}},
        {L"Create Shortcut", {L"pre0", L"pre1", L"a7", L"h8", L"h9"}},
        {L"Create File Type", {L"pre0", L"pre1", L"x|$A$", L"$A$7|b"}},
        {L"Install ODBC Driver", {L"pre0", L"pre1", L"a1", L"[a]", L"x|a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(line.Build(c.operation), c.items) << c.operation;
    for (const wchar_t* none : {L"UNINSTALL", L"DELAYEDINSTALL", L"ROLLBACK"})
        EXPECT_EQ(BuildNativeArguments(none, line.lists, line.keys, 1), L"") << none;
    NativeQueue().PreArguments.clear();
}

TEST(NativeQueue, RegistryRootAndValueTypeRules) {
    SetScriptVariable(L"ALLUSERS", L"TRUE", L"test");
    QueueLine typed({{1, L"10"}, {2, L"4|Key"}, {6, L"true"}});
    EXPECT_EQ(typed.Build(L"Write Registry")[0], L"TRUE");
    EXPECT_EQ(typed.Build(L"Write Registry")[1], L"2|Key");
    EXPECT_EQ(typed.Build(L"Write Registry")[5], L"STRING");
    QueueLine integer({{2, L"3"}, {6, L"FALSE"}, {7, L"-1"}});
    EXPECT_EQ(integer.Build(L"Write Registry")[1], L"3|");
    EXPECT_EQ(integer.Build(L"Write Registry")[5], L"INTEGER");
    SetScriptVariable(L"ALLUSERS", L"", L"test");
}

TEST(NativeQueue, QueuingRecordsPlatformAndWeights) {
    test::TempDir dir;
    test::WriteBytes(dir / L"a.bin", std::string(1000, 'a'));
    test::WriteBytes(dir / L"b.bin", std::string(24, 'b'));
    SetScriptVariable(L"SRC", dir.Path(), L"test");
    TNativeQueue& queue = NativeQueue();
    queue = TNativeQueue{};
    SetSetupPlatform(L"x64");
    QueueLine copy({{1, L"$SRC$"}, {2, L"*.bin"}, {6, L""}});
    QueueNativeOperation(L"Copy/Move Local Files", copy.lists, copy.keys, 1);
    QueueLine nothing({{1, L"$SRC$"}, {2, L"*.none"}});
    QueueNativeOperation(L"Copy/Move Local Files", nothing.lists, nothing.keys, 1);
    QueueNativeOperation(L"Create Folder", copy.lists, copy.keys, 1);
    QueueNativeOperation(L"Install Files", copy.lists, copy.keys, 1);
    EXPECT_EQ(queue.Weight, 1024u + 1024u);
    ASSERT_EQ(queue.Entries.size(), 16u);
    EXPECT_EQ(queue.Entries[0], L"Copy/Move Local Files");
    EXPECT_EQ(queue.Entries[1], L"1");
    EXPECT_EQ(queue.Entries[3], L"x64");
    SetSetupPlatform(L"Win32");
    queue = TNativeQueue{};
}

}  // namespace
}  // namespace kf
