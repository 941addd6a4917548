#include "engine/core/Collections.h"
#include "tests/engine/RaisedMessage.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <sstream>

using namespace kf;

namespace {

std::map<std::wstring, std::wstring> Contents(const TStringHashTable& table) {
    std::map<std::wstring, std::wstring> pairs;
    TStringHashTable::TPair pair;
    for (auto walk = table.GetEnumerator(); walk.MoveNext();) {
        walk.GetCurrentPair(pair);
        pairs[pair.Key] = pair.Value;
    }
    return pairs;
}

std::string Saved(const TStringHashTable& table) {
    std::ostringstream out;
    table.SaveToStream(out);
    return out.str();
}

void Load(TStringHashTable& table, const std::string& bytes) {
    std::istringstream in(bytes);
    table.LoadFromStream(in);
}

}  // namespace

TEST(StringHashTable, GrowsByDoublingWhenCountReachesThreshold) {
    TStringHashTable table;
    EXPECT_EQ(table.Size(), 0u);
    table.AddOrSetValue(L"k0", L"v");
    EXPECT_EQ(table.Size(), 32u);
    for (int i = 1; i < 64; ++i) table.AddOrSetValue(L"k" + std::to_wstring(i), L"v");
    EXPECT_EQ(table.Size(), 32u);
    // The 65th put only replaces a value, yet the test before the search grows.
    table.AddOrSetValue(L"k0", L"again");
    EXPECT_EQ(table.Size(), 64u);
    EXPECT_EQ(table.Count(), 64);
    for (int i = 64; i < 128; ++i) table.AddOrSetValue(L"k" + std::to_wstring(i), L"v");
    EXPECT_EQ(table.Size(), 64u);
    table.AddOrSetValue(L"k200", L"v");
    EXPECT_EQ(table.Size(), 128u);
    std::wstring value;
    for (int i = 0; i < 128; ++i) EXPECT_TRUE(table.TryGetValue(L"k" + std::to_wstring(i), value)) << i;
    EXPECT_EQ(Contents(table)[L"k0"], L"again");
}

TEST(StringHashTable, LoadFactorBounds) {
    for (double bad : {0.05, 7.01, -1.0})
        EXPECT_EQ(test::RaisedMessage([&] { TStringHashTable t(false, 0, bad); }), L"Argument out of range") << bad;
    for (double good : {0.1, 7.0}) EXPECT_NO_THROW(TStringHashTable(false, 0, good)) << good;
}

TEST(StringHashTable, CaseRuleDecidesKeyEquality) {
    TStringHashTable insensitive(false);
    insensitive.AddOrSetValue(L"Path", L"a");
    insensitive.AddOrSetValue(L"PATH", L"b");
    EXPECT_EQ(Contents(insensitive), (std::map<std::wstring, std::wstring>{{L"Path", L"b"}}));
    EXPECT_FALSE(insensitive.ContainsKey(L"Pat"));
    EXPECT_TRUE(insensitive.ContainsKey(L"path"));

    TStringHashTable sensitive(true);
    sensitive.AddOrSetValue(L"Path", L"a");
    sensitive.AddOrSetValue(L"PATH", L"b");
    EXPECT_EQ(sensitive.Count(), 2);
    EXPECT_FALSE(sensitive.ContainsKey(L"path"));

    // Keys beyond letters, digits and underscores follow the system's
    // comparison, and hash alike when they compare equal.
    insensitive.AddOrSetValue(L"\u00c4rger-Fall", L"c");
    EXPECT_TRUE(insensitive.ContainsKey(L"\u00e4RGER-fALL"));
    EXPECT_FALSE(insensitive.ContainsKey(L"\u00e4rgerfall"));
    insensitive.AddOrSetValue(L"co-op", L"d");
    EXPECT_FALSE(insensitive.ContainsKey(L"coop"));
    EXPECT_TRUE(insensitive.ContainsKey(L"CO-OP"));

    // ELF hash over the code units; the insensitive table hashes lower case.
    EXPECT_EQ(insensitive.HashOf(L"A"), 0x61u);
    EXPECT_EQ(insensitive.HashOf(L"TargetDir"), 0x8dcd182u);
    EXPECT_EQ(sensitive.HashOf(L"supportdir_with_a_long_name"), 0xf9365a5u);
}

TEST(StringHashTable, EmptyKeyAndAbsentKey) {
    TStringHashTable table;
    table.AddOrSetValue(L"", L"x");
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.ContainsKey(L""));
    std::wstring value = L"stale";
    EXPECT_FALSE(table.TryGetValue(L"absent", value));
    EXPECT_EQ(value, L"");
}

TEST(StringHashTable, RemoveAndClear) {
    TStringHashTable table(false, 4, 1.0);
    for (const wchar_t* key : {L"a", L"b", L"c", L"d", L"e", L"f"}) table.AddOrSetValue(key, key);
    table.Remove(L"C");
    table.Remove(L"nothing");
    EXPECT_EQ(table.Count(), 5);
    EXPECT_FALSE(table.ContainsKey(L"c"));
    EXPECT_TRUE(table.ContainsKey(L"d"));
    uint32_t grown = table.Size();
    table.Remove(L"a");
    EXPECT_EQ(table.Size(), grown) << "removal never shrinks";
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Size(), 4u) << "clear returns to the initial capacity";
    table.AddOrSetValue(L"z", L"1");
    EXPECT_EQ(Contents(table).size(), 1u);
}

TEST(StringHashTable, RefusesChangesWhileAnyEnumeratorLives) {
    TStringHashTable table;
    table.AddOrSetValue(L"a", L"1");
    table.AddOrSetValue(L"b", L"2");
    const std::wstring refused = L"Can not modify a collection while iterating";
    {
        auto outer = table.GetEnumerator();
        ASSERT_TRUE(outer.MoveNext());
        {
            auto inner = table.GetEnumerator();
            EXPECT_EQ(test::RaisedMessage([&] { table.AddOrSetValue(L"c", L"3"); }), refused);
        }
        // The inner walk has ended but the outer one still guards the table.
        EXPECT_EQ(test::RaisedMessage([&] { table.AddOrSetValue(L"a", L"changed"); }), refused);
        EXPECT_EQ(test::RaisedMessage([&] { table.Remove(L"a"); }), refused);
        EXPECT_EQ(test::RaisedMessage([&] { table.Clear(); }), refused);
        EXPECT_TRUE(outer.MoveNext());
        EXPECT_FALSE(outer.MoveNext());
    }
    EXPECT_EQ(Contents(table), (std::map<std::wstring, std::wstring>{{L"a", L"1"}, {L"b", L"2"}}));
    table.AddOrSetValue(L"c", L"3");
    EXPECT_EQ(table.Count(), 3);
}

TEST(StringHashTable, Assign) {
    TStringHashTable source, dest;
    source.AddOrSetValue(L"k", L"v");
    dest.AddOrSetValue(L"old", L"x");
    dest.Assign(&source);
    EXPECT_EQ(Contents(dest), Contents(source));
    dest.Assign(&dest);
    EXPECT_EQ(Contents(dest), Contents(source)) << "self-assignment keeps the content";
    EXPECT_EQ(test::RaisedMessage([&] { dest.Assign(nullptr); }), L"Cannot assign a nil to a TStringHashTable");
}

TEST(StringHashTable, StreamFormatIsCountedUtf16Records) {
    TStringHashTable table;
    EXPECT_EQ(Saved(table), "");
    table.AddOrSetValue(L"K\u00e9", L"");
    EXPECT_EQ(Saved(table), std::string("\x02\0\0\0K\0\xe9\0\0\0\0\0", 12));
}

TEST(StringHashTable, StreamRoundTrip) {
    TStringHashTable table;
    for (int i = 0; i < 100; ++i) table.AddOrSetValue(L"Name" + std::to_wstring(i), std::wstring(i, L'\u65e5'));
    table.AddOrSetValue(L"Spaces, \"quotes\"", L"line\r\nbreak");
    TStringHashTable loaded;
    loaded.AddOrSetValue(L"dropped", L"by the load");
    Load(loaded, Saved(table));
    EXPECT_EQ(Contents(loaded), Contents(table));
}

TEST(StringHashTable, BadStreamIsAClearErrorAndLeavesTheTable) {
    const std::string good("\x01\0\0\0A\0\x01\0\0\0B\0", 12);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length cut short", good.substr(0, 2)},
        {"text cut short", good.substr(0, 5)},
        {"value missing", good.substr(0, 6)},
        {"odd trailing byte", good + "x"},
        {"negative length", std::string("\xff\xff\xff\xff", 4)},
        {"hostile length", std::string("\xff\xff\xff\x7f" "A\0", 6)},
        {"hostile value length", good.substr(0, 6) + std::string("\x00\x00\x00\x40", 4)},
    };
    for (const Case& c : cases) {
        TStringHashTable table;
        table.AddOrSetValue(L"kept", L"1");
        EXPECT_THROW(Load(table, c.bytes), EReadError) << c.what;
        EXPECT_EQ(Contents(table), (std::map<std::wstring, std::wstring>{{L"kept", L"1"}})) << c.what;
    }
    TStringHashTable skipped;
    Load(skipped, std::string("\0\0\0\0\x01\0\0\0x\0", 10) + good);
    EXPECT_EQ(Contents(skipped), (std::map<std::wstring, std::wstring>{{L"A", L"B"}})) << "empty key skipped";
}

TEST(StringHashTable, FileRoundTripAndMissingFile) {
    const test::TempDir folder;
    const std::wstring path = folder / L"table.bin";
    TStringHashTable table;
    table.AddOrSetValue(L"a", L"1");
    table.SaveToFile(path);
    table.AddOrSetValue(L"b", L"2");
    table.SaveToFile(path);
    TStringHashTable loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Contents(loaded), Contents(table));
    DeleteFileW(path.c_str());
    EXPECT_THROW(loaded.LoadFromFile(path), EEngineError);
    EXPECT_EQ(loaded.Count(), 2);
}
