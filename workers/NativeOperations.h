#pragma once
// The operations the native engine thread performs, by family. Each takes
// its argument items (Part of the queue format) and returns false on an
// abort, cancel or termination.
#include <string>
#include <vector>

namespace kf {

class TNativeThread;
using TNativeItems = std::vector<std::wstring>;

bool NativeCreateFolder(TNativeThread& thread, const TNativeItems& items);
bool NativeDeleteFiles(TNativeThread& thread, const TNativeItems& items);
bool NativeCopyMoveLocalFiles(TNativeThread& thread, const TNativeItems& items);

}  // namespace kf
