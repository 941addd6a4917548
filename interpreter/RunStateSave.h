#pragma once
// The state a run leaves in the product cache for the next run of the
// product: the state file, written only when the run keeps variables or
// applied an install, and never after the product was removed.
#include <string>

namespace kf {

// The product cache folder of the run (cache root, revision code, "\").
std::wstring RunProductCacheFolder(const std::wstring& packagePath);

// Gives the folder its hidden attribute and the cache compression, and
// writes the state file (the package's base name with ".dat"). File errors
// of the state file raise EEngineError.
void SaveRunState(const std::wstring& packagePath);

}  // namespace kf
