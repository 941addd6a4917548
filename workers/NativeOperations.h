#pragma once
// The operations the native engine thread performs, by family. Each takes
// its argument items (the fields of its queued entry) and returns false on an
// abort, cancel or termination.
#include "engine/core/TraceLog.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
// A string value of a file association, written by a nested "Write
// Registry" whose undo also puts back a value it replaced of another program.
bool WriteNativeAssociation(TNativeThread& thread, HKEY root, const std::wstring& key, const std::wstring& name,
                            const std::wstring& data);

bool NativeInstallOdbcDriver(TNativeThread& thread, const TNativeItems& items);
// A shortcut file, its folder created first when missing.
bool NativeCreateShortcut(TNativeThread& thread, const TNativeItems& items);
// A file type under the classes key of the machine or the user: its
// programmatic id, icon, extensions and verbs. Sets FileTypesChanged.
bool NativeCreateFileType(TNativeThread& thread, const TNativeItems& items);
// Set when a file type was written, so that the caller tells the shell.
extern std::atomic<bool> FileTypesChanged;

// Registers an installed file (Staged: it replaces the target at the next
// restart, and registers at the next logon) when it lies inside the
// product's folder; a failure goes through the error policy. Record writes
// the undo entry. False on an abort.
bool SelfRegisterFile(TNativeThread& thread, const std::wstring& target, bool staged, bool record);

// The service's program copied from the payload and the service created.
bool NativeInstallService(TNativeThread& thread, const TNativeItems& items);
bool NativeControlService(TNativeThread& thread, const TNativeItems& items);
bool NativeConfigureService(TNativeThread& thread, const TNativeItems& items);
bool NativeConfigureServiceFailure(TNativeThread& thread, const TNativeItems& items);

// Assemblies copied into a folder or installed into the global assembly cache.
bool NativeInstallAssembly(TNativeThread& thread, const TNativeItems& items);
// An installed assembly handed to the framework's regasm, ngen or InstallUtil.
bool NativeRegisterAssembly(TNativeThread& thread, const TNativeItems& items);
bool NativeGenerateNativeImages(TNativeThread& thread, const TNativeItems& items);
bool NativeRunInstallerClass(TNativeThread& thread, const TNativeItems& items);

// The folder the payload files of "Install Files" come from ("DATADIR").
std::wstring NativeSourceFolder();
// The payload files of a header (item 0 of the payload operations): pairs
// of a path below the source folder and the pair's second line, after the
// header's id and "NEWHEADER".
std::vector<std::pair<std::wstring, std::wstring>> NativeHeaderFiles(std::wstring_view id);
// The copy step of the payload operations (overwrite decision, a target in
// use replaced at the next restart, the retry loop), with the undo record
// of a new or replaced file when Recorded; Copied tells whether the file
// was placed. False on an abort.
bool CopyPayloadFile(TNativeThread& thread, const std::wstring& source, const std::wstring& target, bool& copied,
                     bool recorded = false);
// Takes a file the install is about to write or keep off the system's
// restart queue, through the error policy: a deletion of it, or a move
// onto it, waiting for the restart (a former removal's, while the file was
// in use) would take it from the product again. False on an abort.
bool KeepPlacedFile(TNativeThread& thread, const std::wstring& target);

}  // namespace kf
