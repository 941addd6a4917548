#pragma once
// Facts read from the header of an executable file.
#include <string_view>

namespace kf {

// True when the file is a PE image for another machine than i386 (x64,
// ARM64, Itanium); false for a 32-bit x86 image and for anything that is no
// readable PE image.
bool IsExecutable64Bit(std::wstring_view fileName);

}  // namespace kf
