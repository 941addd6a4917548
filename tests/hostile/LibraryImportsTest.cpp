// The import table reader that decides which libraries beside a plug-in
// from outside are checked with it, on a small library image of two
// imports and its mutants.
#include "engine/core/Text.h"
#include "tests/hostile/HostileRun.h"
#include "workers/LibraryImports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kf::hostile {
namespace {

struct ENoImportTable : std::runtime_error {
    ENoImportTable() : std::runtime_error("no import table") {}
};

template <typename T>
void Put(std::string& image, size_t offset, T value) {
    std::memcpy(image.data() + offset, &value, sizeof value);
}

// A 64-bit library image: headers, one section at 0x200 (address 0x1000)
// holding the import table (two entries and the closing one) and the two
// names at 0x300 and 0x310.
constexpr size_t kNt = 0x40, kOptional = kNt + 24, kSection = kOptional + 0xF0, kTable = 0x200;

TSeed LibrarySeed() {
    std::string image(0x400, '\0');
    image.replace(0, 2, "MZ");
    Put<uint32_t>(image, 0x3C, kNt);
    image.replace(kNt, 4, std::string("PE\0\0", 4));
    Put<uint16_t>(image, kNt + 4, 0x8664);
    Put<uint16_t>(image, kNt + 6, 1);
    Put<uint16_t>(image, kNt + 20, 0xF0);
    Put<uint16_t>(image, kOptional, 0x20B);
    Put<uint32_t>(image, kOptional + 108, 16);
    Put<uint32_t>(image, kOptional + 120, 0x1000);
    Put<uint32_t>(image, kOptional + 124, 60);
    image.replace(kSection, 6, ".idata");
    for (size_t field : {8, 16}) Put<uint32_t>(image, kSection + field, 0x200);
    Put<uint32_t>(image, kSection + 12, 0x1000);
    Put<uint32_t>(image, kSection + 20, kTable);
    Put<uint32_t>(image, kTable + 12, 0x1100);
    Put<uint32_t>(image, kTable + 20 + 12, 0x1110);
    image.replace(0x300, 12, "kfhelper.dll");
    image.replace(0x310, 12, "KERNEL32.dll");
    TSeed seed("library", image);
    seed.Boundaries = {kNt, kOptional, kSection, kSection + 40, kTable, kTable + 60, 0x300, 0x30D, 0x31D};
    for (size_t at : {size_t(0x3C), kOptional + 108, kOptional + 120, kOptional + 124, kSection + 8, kSection + 12,
                      kSection + 16, kSection + 20, kTable + 12, kTable + 32})
        seed.Numbers.push_back({at, 4});
    for (size_t at : {kNt + 6, kNt + 20, kOptional}) seed.Numbers.push_back({at, 2});
    seed.Records = {{kTable, 20}, {kTable + 20, 20}};
    return seed;
}

// The bytes that give the seed's import table its meaning: the signature
// and the headers' offset, the headers with the section table, the table's
// entries and the two names with their ends.
constexpr std::pair<size_t, size_t> kMeaningful[] = {
    {0, 2}, {0x3C, 0x40}, {kNt, kSection + 40}, {kTable, kTable + 60}, {0x300, 0x30D}, {0x310, 0x31D}};

bool KeepsTheSeedsMeaning(const std::string& bytes, const std::string& seed) {
    return bytes.size() >= 0x31D && std::all_of(std::begin(kMeaningful), std::end(kMeaningful), [&](auto range) {
               return bytes.compare(range.first, range.second - range.first, seed, range.first,
                                    range.second - range.first) == 0;
           });
}

// Whether Name stands in the bytes with its end: a name the reader did not
// make up.
bool StandsInBytes(const std::wstring& name, const std::string& bytes) {
    return bytes.find(WideToAnsi(name) + '\0') != std::string::npos;
}

// A mutant that leaves every byte the format gives meaning to as it was
// gives the seed's two names, in order, whatever else changed; any accepted
// mutant gives names that stand in its bytes, each with its end.
TEST(Hostile, LibraryImportTables) {
    const std::string seed = LibrarySeed().Bytes;
    const std::vector<std::wstring> seedNames = {L"kfhelper.dll", L"KERNEL32.dll"};
    std::vector<std::wstring> names;
    size_t alike = 0;
    RunMutants<ENoImportTable>(
        "library imports", {LibrarySeed()}, RandomMutationCount(200),
        [&](const std::string& bytes) {
            auto read = ReadImportedLibraries(bytes);
            if (!read) throw ENoImportTable();
            names = std::move(*read);
        },
        [&](const std::string& bytes, bool refused) {
            if (KeepsTheSeedsMeaning(bytes, seed)) {
                ++alike;
                EXPECT_FALSE(refused);
                EXPECT_EQ(names, seedNames);
            }
            if (refused) return;
            for (const std::wstring& name : names) EXPECT_TRUE(StandsInBytes(name, bytes)) << name;
        });
    EXPECT_GT(alike, 1u) << "no mutant changed only bytes of no meaning";
}

}  // namespace
}  // namespace kf::hostile
