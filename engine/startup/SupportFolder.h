#pragma once
// The setup's private support folder: "zov" and a number in the temporary
// folder. It receives the payload and every helper file of the run and is
// deleted whichever way the run ends.
#include <string>

namespace kf {

// The first TempDir + "zov" + N (N = 1, 2, ...) that exists neither as a
// folder nor as a file, created with the private access list (what it
// holds inherits it); the result has a trailing backslash. EEngineError
// when it cannot be created.
std::wstring CreateSupportFolder(const std::wstring& tempDir);

// Empties the folder (three passes, for files that a closing process still
// held) and removes it; nothing for an empty name or a missing folder.
void RemoveSupportFolder(const std::wstring& supportDir);

}  // namespace kf
