#pragma once
// The language choice at the start of a run (TSetLanguage): a drop-down list
// of the setup's languages, in the message table's texts.
#include <cstddef>
#include <string>
#include <vector>

namespace kf {

// Shows the choice with Names, Selected preselected, centred on the screen.
// False when the user cancelled; else Selected is the chosen entry.
bool ShowLanguageDialog(const std::vector<std::wstring>& names, size_t& selected);

}  // namespace kf
