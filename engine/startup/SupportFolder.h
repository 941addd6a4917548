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

// Empties the folder through the handles it holds (three passes at most,
// for files that a closing process still held) and removes it, never
// entering a link or making the folder again (THeldFolder); nothing for an
// empty name, a missing folder or one that is a link.
void RemoveSupportFolder(const std::wstring& supportDir);

}  // namespace kf
