#pragma once
// The operations the native engine thread performs, by family. Each takes
// its argument items (Part of the queue format) and returns false on an
// abort, cancel or termination.
#include <string>
#include <vector>

namespace kf {

class TNativeThread;
using TNativeItems = std::vector<std::wstring>;

// Copies the payload files of a header (item 0) into a folder; shared files
// are counted under SharedDlls.
bool NativeInstallFiles(TNativeThread& thread, const TNativeItems& items);
bool NativeCreateFolder(TNativeThread& thread, const TNativeItems& items);
bool NativeDeleteFiles(TNativeThread& thread, const TNativeItems& items);
bool NativeCopyMoveLocalFiles(TNativeThread& thread, const TNativeItems& items);

// The folder the payload files of "Install Files" come from ("DATADIR").
std::wstring NativeSourceFolder();

}  // namespace kf
