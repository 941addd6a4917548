#include "workers/LibraryImports.h"

#include "engine/core/Text.h"

#include <cstring>

namespace kf {

namespace {

// Bounds no library comes near; a file beyond them is not read further.
constexpr uint32_t kMaxSections = 96;
constexpr size_t kMaxImports = 4096;
constexpr size_t kMaxNameLength = 256;

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

struct TSection {
    uint32_t Address, RawSize, RawOffset;
};

// The file offset of an address of the loaded image, where a section's
// bytes in the file hold it.
std::optional<uint64_t> FileOffset(const std::vector<TSection>& sections, uint32_t address) {
    for (const TSection& section : sections) {
        if (address < section.Address) continue;
        const uint32_t into = address - section.Address;
        if (into < section.RawSize) return uint64_t(section.RawOffset) + into;
    }
    return std::nullopt;
}

bool ReadExactly(const TReadFileBytes& read, uint64_t offset, size_t size, std::string& bytes) {
    return read(offset, size, bytes) && bytes.size() == size;
}

std::optional<std::wstring> ReadName(const TReadFileBytes& read, uint64_t offset) {
    std::string bytes;
    if (!read(offset, kMaxNameLength, bytes)) return std::nullopt;
    const size_t end = bytes.find('\0');
    if (end == 0 || end == std::string::npos) return std::nullopt;
    return AnsiToWide(std::string_view(bytes).substr(0, end));
}

}  // namespace

std::optional<std::vector<std::wstring>> ReadImportedLibraries(const TReadFileBytes& read) {
    std::string bytes;
    if (!ReadExactly(read, 0, 64, bytes) || bytes.compare(0, 2, "MZ") != 0) return std::nullopt;
    const uint32_t ntAt = At<uint32_t>(bytes, 0x3C);
    // Signature, file header and the optional header's magic.
    if (!ReadExactly(read, ntAt, 26, bytes) || bytes.compare(0, 4, std::string("PE\0\0", 4)) != 0)
        return std::nullopt;
    const uint16_t sectionCount = At<uint16_t>(bytes, 6);
    const uint16_t optionalSize = At<uint16_t>(bytes, 20);
    const uint16_t magic = At<uint16_t>(bytes, 24);
    if (sectionCount > kMaxSections || (magic != 0x10B && magic != 0x20B)) return std::nullopt;
    // Where the count of data directories stands, and the import table's entry.
    const size_t countAt = magic == 0x10B ? 92 : 108;
    const size_t importEntryAt = countAt + 4 + 8;
    if (optionalSize < importEntryAt + 8 || !ReadExactly(read, uint64_t(ntAt) + 24, optionalSize, bytes))
        return std::nullopt;
    if (At<uint32_t>(bytes, countAt) < 2) return std::vector<std::wstring>();
    const uint32_t tableAddress = At<uint32_t>(bytes, importEntryAt);
    if (tableAddress == 0) return std::vector<std::wstring>();
    std::vector<TSection> sections;
    if (!ReadExactly(read, uint64_t(ntAt) + 24 + optionalSize, size_t(sectionCount) * 40, bytes))
        return std::nullopt;
    for (size_t i = 0; i < sectionCount; ++i)
        sections.push_back(
            {At<uint32_t>(bytes, i * 40 + 12), At<uint32_t>(bytes, i * 40 + 16), At<uint32_t>(bytes, i * 40 + 20)});
    std::vector<std::wstring> names;
    for (uint32_t entry = tableAddress;; entry += 20) {
        const auto offset = FileOffset(sections, entry);
        if (!offset || !ReadExactly(read, *offset, 20, bytes)) return std::nullopt;
        const uint32_t nameAddress = At<uint32_t>(bytes, 12);
        // The table ends with an entry of zeros; the loader stops at the first without a name.
        if (nameAddress == 0) return names;
        if (names.size() == kMaxImports) return std::nullopt;
        const auto nameAt = FileOffset(sections, nameAddress);
        std::optional<std::wstring> name = nameAt ? ReadName(read, *nameAt) : std::nullopt;
        if (!name) return std::nullopt;
        names.push_back(std::move(*name));
    }
}

std::optional<std::vector<std::wstring>> ReadImportedLibraries(std::string_view image) {
    return ReadImportedLibraries([image](uint64_t offset, size_t size, std::string& bytes) {
        if (offset > image.size()) return false;
        bytes.assign(image.substr(static_cast<size_t>(offset), size));
        return true;
    });
}

std::optional<std::vector<std::wstring>> ReadImportedLibraries(HANDLE file) {
    return ReadImportedLibraries([file](uint64_t offset, size_t size, std::string& bytes) {
        bytes.assign(size, '\0');
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD done = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(size), &done, &at) &&
            GetLastError() != ERROR_HANDLE_EOF)
            return false;
        bytes.resize(done);
        return true;
    });
}

}  // namespace kf
