#pragma once
// The instance file "instance.dat" of a product cache folder, beside the
// cached setup: the product code, the revision code and the title of the
// instance installed from there, three UTF-8 lines. A cached setup takes
// its identity from it; a run tells by it whose setup a cache folder holds.
#include <optional>
#include <string>

namespace kf {

struct TInstanceFile {
    std::wstring ProductCode, RevisionCode, Title;
};

// The instance file in Folder (trailing backslash); none when it is missing
// or cannot be read. A missing line gives an empty value.
std::optional<TInstanceFile> ReadInstanceFile(const std::wstring& folder);

// The product whose setup Folder holds by its instance file, as its title
// and product code, when that product is not the run's own; empty when the
// folder holds no instance file, one that names no product code, or the
// run's own. Two products built with one revision code share a cache
// folder name; what one of them keeps there is not the other's to use,
// overwrite or delete.
std::wstring OtherProductIn(const std::wstring& folder);

}  // namespace kf
