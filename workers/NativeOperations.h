#pragma once
// The operations the native engine thread performs, by family. Each takes
// its argument items (the fields of its queued entry) and returns false on an
// abort, cancel or termination.
#include "engine/TraceLog.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

class TNativeThread;
using TNativeItems = std::vector<std::wstring>;

inline std::wstring Item(const TNativeItems& items, size_t index) {
    return index < items.size() ? items[index] : L"";
}
// The trace line of a completed step.
inline void OperationLine(std::wstring_view details) { AppendLogLine(L"        < " + std::wstring(details) + L" >"); }

// Copies the payload files of a header (item 0) into a folder; shared files
// are counted under SharedDlls.
bool NativeInstallFiles(TNativeThread& thread, const TNativeItems& items);
bool NativeCreateFolder(TNativeThread& thread, const TNativeItems& items);
bool NativeDeleteFiles(TNativeThread& thread, const TNativeItems& items);
bool NativeCopyMoveLocalFiles(TNativeThread& thread, const TNativeItems& items);

bool NativeWriteRegistry(TNativeThread& thread, const TNativeItems& items);
bool NativeSetEnvironment(TNativeThread& thread, const TNativeItems& items);
bool NativeEditIniFile(TNativeThread& thread, const TNativeItems& items);
bool NativeCreateOdbcDsn(TNativeThread& thread, const TNativeItems& items);
// A registry value of another operation, written by a nested "Write
// Registry" (recorded for undo unless Permanent).
bool WriteNativeRegistryString(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                               const std::wstring& name, const std::wstring& data);
bool WriteNativeRegistryInteger(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                                const std::wstring& name, int32_t value);

// The folder the payload files of "Install Files" come from ("DATADIR").
std::wstring NativeSourceFolder();

}  // namespace kf
