#include "workers/ArchivePresets.h"
#include "workers/ArchiveRequests.h"

#include <gtest/gtest.h>

using namespace kf;

namespace {

const std::wstring kMethod1 = L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 ";
const std::wstring kMethod3 =
    L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    L"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";
const std::wstring kMethod4 =
    L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=26 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    L"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";

TEST(ArchivePresets, SwitchTextsByPresetAndProcessors)
{
    struct Case {
        const wchar_t* preset;
        bool header;
        unsigned processors;
        std::wstring expected;
    } cases[] = {
        {L"0", false, 8, L"-ssw -mhe=off -mmt=8 -ms=off -mhc=off -m0=None -m0=Copy "},
        {L"1", true, 8, L"-ssw -mhe=on -mmt=8 " + kMethod1},
        {L"3", false, 8, L"-ssw -mhe=off -mmt=3 " + kMethod3},
        {L"3", false, 2, L"-ssw -mhe=off -mmt=2 " + kMethod3},
        {L"4", true, 8, L"-ssw -mhe=on -mmt=2 " + kMethod4},
        {L"8", true, 8, L"-ssw -mhe=on -mmt=2 " + kMethod4},
        {L"9", true, 8, L"-ssw -mhe=on -mmt=2 " + kMethod4},
        {L"", false, 4, L"-ssw -mhe=off -mmt=2 " + kMethod4},
        {L"1", false, 1, L"-ssw -mhe=off -mmt=off " + kMethod1},
        {L"4", false, 1, L"-ssw -mhe=off -mmt=off " + kMethod4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveCompressionSwitches(c.preset, c.header, c.processors), c.expected) << c.preset;
}

TEST(ArchivePresets, SwitchTextIsRecognisedOnlyForThisMachine)
{
    const SwitchPreset three = FindSwitchPreset(ArchiveCompressionSwitches(L"3", false, 8), 8);
    EXPECT_EQ(three.Level, 3);
    EXPECT_FALSE(three.HeaderEncryption);
    // Presets 5 to 8 read as 4, which is compared first.
    EXPECT_EQ(FindSwitchPreset(ArchiveCompressionSwitches(L"6", true, 8), 8).Level, 4);
    // Made on a machine with another processor count: no preset.
    EXPECT_EQ(FindSwitchPreset(ArchiveCompressionSwitches(L"2", true, 8), 4).Level, 0);
    EXPECT_EQ(FindSwitchPreset(L"-m0=LZMA2", 8).Level, 0);
}

TEST(ArchivePresets, DuplicateEntriesKeepTheLastSpelling)
{
    ArchiveList list = {L"A.txt", L"b", L"a.TXT", L"c", L"B"};
    RemoveDuplicateEntries(&list);
    EXPECT_EQ(list, (ArchiveList{L"a.TXT", L"c", L"B"}));
    RemoveDuplicateEntries(nullptr);
}

}  // namespace
