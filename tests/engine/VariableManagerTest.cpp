#include "engine/core/VariableManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>

using namespace kf;

namespace {

struct Expansion {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> variables;
    const wchar_t* text;
    const wchar_t* expanded;
    const wchar_t* quoted;
};

void ExpectExpansions(const Expansion& c) {
    TVariableManager store(false, true);
    for (auto [name, value] : c.variables) store.SetItem(name, value);
    EXPECT_EQ(store.Expand(c.text), c.expanded) << c.text;
    EXPECT_EQ(store.ExpandQuoted(c.text), c.quoted) << c.text;
}

}  // namespace

TEST(VariableManager, ExpandsReferences) {
    const Expansion cases[] = {
        {{{L"X", L"1"}}, L"a$X$b", L"a1b", L"a\"1\"b"},
        {{{L"X", L"1"}}, L"a$x$b", L"a1b", L"a\"1\"b"},
        {{{L"X", L"1"}}, L"$NOSUCH$X$", L"$NOSUCH1", L"$NOSUCH\"1\""},
        {{{L"X", L"1"}}, L"Cost: $5 and $X$", L"Cost: $5 and 1", L"Cost: $5 and \"1\""},
        {{{L"X", L"1"}}, L"100$", L"100$", L"100$"},
        {{{L"X", L"1"}}, L"$$", L"$$", L"$$"},
        {{{L"X", L"1"}}, L"no references", L"no references", L"no references"},
        {{{L"X", L"$Y$"}, {L"Y", L"2"}}, L"a$X$b", L"a2b", L"a\"\"2\"\"b"},
        {{{L"X", L"$"}, {L"Y", L"2"}}, L"a$X$b$Y$", L"a$b2", L"a\"$\"b\"2\""},
        {{{L"MY VAR", L"v"}}, L"[$MY VAR$]", L"[v]", L"[\"v\"]"},
        {{{L"Q", L"say \"hi\""}}, L"$Q$", L"say \"hi\"", L"\"say \"hi\"\""},
        {{{L"E", L""}}, L"<$E$>", L"<>", L"<\"\">"},
    };
    for (const Expansion& c : cases) ExpectExpansions(c);
}

// Self-reference ends: a reference inside text inserted for its own name is
// left as written, while the same name may still expand side by side.
TEST(VariableManager, SelfReferenceIsBounded) {
    const Expansion cases[] = {
        {{{L"X", L"x$X$"}}, L"<$X$>", L"<x$X$>", L"<\"x$X$\">"},
        {{{L"X", L"$X$"}}, L"$X$", L"$X$", L"\"$X$\""},
        {{{L"X", L"$Y$"}, {L"Y", L"$X$"}}, L"$X$", L"$X$", L"\"\"$X$\"\""},
        {{{L"X", L"$x$$X$"}}, L"$X$", L"$x$$X$", L"\"$x$$X$\""},
        {{{L"A", L"$B$$B$"}, {L"B", L"$C$"}, {L"C", L"c"}}, L"$A$", L"cc", L"\"\"\"c\"\"\"\"c\"\"\""},
        // A reference formed with text after the inserted value is no cycle.
        {{{L"X", L"a$"}}, L"$X$X$", L"aa$", L"\"a$\"X$"},
    };
    for (const Expansion& c : cases) ExpectExpansions(c);
}

TEST(VariableManager, NamesAndCase) {
    TVariableManager store(false, true);
    store.SetItem(L"", L"x");
    store.Delete(L"");
    EXPECT_FALSE(store.Exists(L""));
    EXPECT_EQ(store.GetItem(L""), L"");
    store.SetItem(L"Path", L"a");
    store.Add(L"PATH", L"b");
    store.SetItem(L"Other", L"c");
    EXPECT_EQ(store.GetItem(L"path"), L"b");
    std::vector<std::wstring> names, pairs;
    EXPECT_EQ(store.ListNames(names), 2);
    EXPECT_EQ(store.ListPairs(pairs), 4);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(pairs[2 * i], names[i]);
        EXPECT_EQ(pairs[2 * i + 1], store.GetItem(names[i]));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), L"Path"), names.end());
    store.Delete(L"PATH");
    EXPECT_FALSE(store.Exists(L"Path"));
    EXPECT_EQ(store.GetItem(L"Path"), L"");
}

TEST(VariableManager, LockIsReentrantAndHoldsOffOtherWriters) {
    TVariableManager store(false, true);
    store.Lock(true);
    store.SetItem(L"A", L"1");  // the owning thread enters again
    EXPECT_TRUE(store.TryLock(true));
    store.Unlock(true);
    // Another thread is held off until the owner leaves; its write lands
    // after that.
    bool heldOff = false;
    std::thread([&] { heldOff = !store.TryLock(true); }).join();
    EXPECT_TRUE(heldOff);
    std::thread writer([&] { store.SetItem(L"A", L"2"); });
    store.Unlock(true);
    writer.join();
    EXPECT_EQ(store.GetItem(L"A"), L"2");
    std::thread([&] { heldOff = !store.TryLock(true); if (!heldOff) store.Unlock(true); }).join();
    EXPECT_FALSE(heldOff) << "the lock is free again";
}

// Writes and deletions of watched names, in any letter case, advance the
// watched version; other names leave it.
TEST(VariableManager, WatchedVersionFollowsWatchedNames) {
    TVariableManager store(false, true);
    store.Watch(L"LOGGED");
    uint64_t start = store.WatchedVersion();
    store.SetItem(L"OTHER", L"1");
    store.Delete(L"OTHER");
    EXPECT_EQ(store.WatchedVersion(), start);
    store.SetItem(L"logged", L"a");
    EXPECT_EQ(store.WatchedVersion(), start + 1);
    store.Delete(L"Logged");
    EXPECT_EQ(store.WatchedVersion(), start + 2);
}
