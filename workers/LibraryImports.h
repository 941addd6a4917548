#pragma once
// The names of the libraries a program library imports at load time, read
// from its file's import table with every offset and count checked, so
// that a damaged or hostile file gives no names rather than a wrong read.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Reads at most Size bytes at Offset of the file into Bytes (fewer at its
// end); false when the read fails.
using TReadFileBytes = std::function<bool(uint64_t offset, size_t size, std::string& bytes)>;

// The imported library names in the order of the import table; nothing
// when the bytes are no library the loader would accept this far (no PE
// image, headers or table out of bounds, a name without its end, more
// entries than any library has).
std::optional<std::vector<std::wstring>> ReadImportedLibraries(const TReadFileBytes& read);
std::optional<std::vector<std::wstring>> ReadImportedLibraries(std::string_view image);
std::optional<std::vector<std::wstring>> ReadImportedLibraries(HANDLE file);

}  // namespace kf
