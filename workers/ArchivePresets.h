#pragma once
// The compression presets of the archive requests: a preset name becomes a
// 7-Zip switch text, and a switch text is recognised as a preset so that a
// creation that runs out of memory can step down to smaller dictionaries.
#include <string>
#include <string_view>

namespace kf {

// "-ssw " + header switch + thread switch + the preset's method switches.
// Presets "0" to "8" are known; any other text is preset "4".
std::wstring ArchiveCompressionSwitches(std::wstring_view preset, bool headerEncryption);
// The same for a machine with Processors processors.
std::wstring ArchiveCompressionSwitches(std::wstring_view preset, bool headerEncryption, unsigned processors);

struct SwitchPreset {
    int Level = 0;  // 0 when the text is no preset of this machine
    bool HeaderEncryption = true;
};
// The preset whose switch text (on a machine with Processors processors)
// equals Switches ignoring case.
SwitchPreset FindSwitchPreset(std::wstring_view switches, unsigned processors);

// GetSystemInfo's processor count.
unsigned ProcessorCount();

}  // namespace kf
