// 7z archives under hostile input, through the archive library "zov.lib":
// listed, tested and extracted. A refused archive leaves no half-written
// file behind, and no request changes the archive.
#include "engine/core/Text.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "tests/hostile/HostileRun.h"
#include "workers/ArchiveLibrary.h"

#include <gtest/gtest.h>

#include <set>

namespace kf::hostile {
namespace {

using trees::Tree;

const Tree kMembers = {
    {L"readme.txt", "Read me.\r\n"},
    {L"sub", trees::kFolderMarker},
    {L"sub\\data.bin", std::string(5000, 'x') + "tail"},
    {L"sub\\zero.bin", ""},
    {L"sub\\text.txt", "A few words that compress a little, a little, a little.\r\n"},
};

uint64_t Little64(const std::string& s, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | uint8_t(s[at + i]);
    return value;
}

// The start header's fields are the numbers; it, the packed streams and the
// header that follows them end structures.
TSeed ArchiveSeed(std::string name, std::string bytes) {
    TSeed seed{std::move(name), std::move(bytes)};
    const std::string& s = seed.Bytes;
    seed.Numbers = {{12, 8}, {20, 8}};
    seed.Boundaries = {6, 8, 12, 20, 28, 32, s.size() - 1};
    if (s.size() >= 32) {
        uint64_t header = 32 + Little64(s, 12);
        for (uint64_t at = header; at < s.size() && at < header + 12; ++at) seed.Boundaries.push_back(at);
        for (size_t at = 32; at < header && at < s.size(); at += 1 + s.size() / 32) seed.Boundaries.push_back(at);
    }
    return seed;
}

class TRecord {
public:
    explicit TRecord(std::vector<std::wstring> entries) : entries_(std::move(entries)) {
        for (auto& entry : entries_) pointers_.push_back(entry.data());
        record_ = {pointers_.empty() ? nullptr : pointers_.data(), static_cast<int32_t>(pointers_.size())};
    }
    const TSZW_TARGETFILES* Get() const { return &record_; }

private:
    std::vector<std::wstring> entries_;
    std::vector<wchar_t*> pointers_;
    TSZW_TARGETFILES record_{};
};

struct EArchiveRefused : std::exception {};

TEST(Hostile, SevenZipArchives) {
    const ArchiveLibrary& lib = TheArchiveLibrary();
    const std::wstring root = trees::ScratchFolder(KF_BUILT_FIXTURES, L"hostile-7z");
    const std::wstring archive = root + L"\\input.7z", target = root + L"\\out";
    trees::WriteTree(root + L"\\source", kMembers);
    std::vector<TSeed> seeds;
    for (const wchar_t* switches : {L"-m0=LZMA2 -mhc=off", L"-m0=LZMA2 -ms=off", L"-m0=Copy -mhc=off"}) {
        TRecord include({root + L"\\source\\*"}), none({});
        DeleteFileW(archive.c_str());
        ASSERT_TRUE(lib.CreateArchive(archive.c_str(), kArchiveMode7z, include.Get(), none.Get(), kUpdateAdd, switches,
                                      L"", nullptr, nullptr, 0))
            << lib.GetLastArchiveError();
        seeds.push_back(ArchiveSeed(WideToUtf8(switches), test::ReadBytes(archive)));
    }
    std::set<std::string> contents;
    for (const auto& [path, content] : kMembers) contents.insert(content);

    RunMutants<EArchiveRefused>(
        "7z archive", seeds, RandomMutationCount(10),
        [&](const std::string& bytes) {
            test::WriteBytes(archive, bytes);
            trees::DeleteTree(target);
            TArchiveListItem* items = nullptr;
            int32_t count = 0;
            HANDLE listing =
                lib.OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, L"", &items, &count);
            if (listing) {
                EXPECT_GE(count, 0);
                for (int32_t i = 0; i < count; ++i) EXPECT_NE(items[i].Name, nullptr);
                lib.CloseListArchive(listing);
            }
            bool tested = lib.TestArchive(archive.c_str(), 0, 0, 0, 0, L"", nullptr, nullptr);
            TRecord all({});
            bool extracted = lib.ExtractArchive(archive.c_str(), 1, target.c_str(), all.Get(), kPathModeFull, L"",
                                                nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(tested, extracted) << "the test and the extraction disagree";
            if (!listing || !tested || !extracted) {
                EXPECT_NE(lib.GetLastArchiveError(), 0u);
                throw EArchiveRefused();
            }
        },
        [&](const std::string& bytes, bool) {
            EXPECT_EQ(test::ReadBytes(archive), bytes) << "the archive changed";
            for (const auto& [path, content] : trees::ReadTree(target))
                EXPECT_TRUE(contents.count(content)) << "a file left half-written: " << WideToUtf8(path);
        });
}

}  // namespace
}  // namespace kf::hostile
