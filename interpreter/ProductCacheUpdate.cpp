#include "interpreter/ProductCacheUpdate.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RestartQueue.h"
#include "engine/platform/SystemError.h"
#include "engine/records/CacheCopy.h"
#include "engine/records/InstanceFile.h"
#include "engine/records/RestartFiles.h"
#include "engine/records/ShortcutLists.h"
#include "engine/records/StateFile.h"
#include "engine/records/TrustedDeletion.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace kf {

namespace {

// Over a target first set to normal attributes; a file the setup does not
// have (no package, no splash picture) is not copied. The running copy in
// the cache is its own target and stays as it is. A copy that fails
// raises: the cache would not hold what the product's removal needs.
void CopyBeside(const std::wstring& source, const std::wstring& target) {
    if (!IsExistingFile(source) || SameText(source, target)) return;
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
        throw EEngineError(SystemErrorText(GetLastError()) + L"\r\r" + target);
}

// The files that lie beside the program in a copy of the setup.
std::vector<std::wstring> FilesBesideProgram(const std::wstring& base) {
    return {base + L".msi", base + L".res", L"zov.lib", L"setup.bmp"};
}

void CopySetupFiles(const TCachedSetup& setup) {
    const std::wstring program = CommandLineParam(0);
    const std::wstring from = ExtractFilePath(program);
    CopyBeside(program, setup.Folder + ExtractFileName(program));
    for (const std::wstring& name : FilesBesideProgram(setup.Base)) {
        // Windows Installer keeps the package it ran as the product's source.
        if (!SameText(setup.Folder + name, setup.RanPackage)) CopyBeside(from + name, setup.Folder + name);
    }
}

void WriteLanguageFile(const TCachedSetup& setup) {
    const std::wstring file = setup.Folder + setup.Base + L".lan";
    if (setup.Language.empty()) {
        DeleteFileW(file.c_str());
        return;
    }
    SaveUtf8Lines(file, {setup.Language}, false);
}

std::wstring FreeSiblingName(const std::wstring& folder) {
    const std::wstring parent = ExtractFilePath(folder);
    for (int n = 0;; ++n) {
        std::wstring candidate = parent + L"~" + IntToText(n);
        if (!IsExistingFolder(candidate) && !IsExistingFile(candidate)) return candidate;
    }
}

// What a removal whose folder resisted leaves to the restart to delete:
// the executable copy, the archive library and the folder.
std::vector<std::wstring> DeletedAtRestart(const std::wstring& folder) {
    return {folder + ExtractFileName(CommandLineParam(0)), folder + L"zov.lib", ExcludeTrailingBackslash(folder)};
}

// An install before that restart fills the same folder: the restart must
// not take from it what the product's removal needs.
void KeepCacheAtRestart(const std::wstring& folder) {
    for (const std::wstring& path : DeletedAtRestart(folder)) {
        if (const DWORD error = KeepFileAtRestart(path)) throw EEngineError(SystemErrorText(error) + L"\r\r" + path);
    }
}

// The product's record of the lines Windows Installer performed lasts with
// it, in a cache folder every account may read: the record itself only the
// run's user, the system and the administrators may. Its removal reads the
// values back (the data source's name, the key's path), a value the
// command line gave among them, since nothing tells a name the removal
// needs from a password given there; a password a line took, which no
// removal needs, is masked.
void SaveCommandRecord(const std::wstring& path) {
    std::vector<std::wstring> lines = DeferredCommandList();
    for (std::wstring& line : lines) line = SecretValues().MaskedAtRest(line);
    SaveSecretFile(path, JoinUtf8Lines(lines));
}

void PrepareCacheFolder(const std::wstring& folder) {
    KeepCacheAtRestart(folder);
    ApplyCacheCompression(folder);
}

}  // namespace

bool HoldsOnlySetupCopy(const std::wstring& folder, const std::wstring& base) {
    const std::wstring program = ExtractFileName(CommandLineParam(0));
    std::vector<std::wstring> names = FilesBesideProgram(base);
    names.push_back(program);
    const std::vector<std::wstring> files = FindFilesByMaskW(folder + L"*", false);
    return IsExistingFile(folder + program) && ListSubfolders(folder).empty() &&
           std::all_of(files.begin(), files.end(), [&](const std::wstring& file) {
               return std::any_of(names.begin(), names.end(),
                                  [&](const std::wstring& name) { return SameText(ExtractFileName(file), name); });
           });
}

std::wstring CopySetupIntoCache(const TCachedSetup& setup) {
    PrepareCacheFolder(setup.Folder);
    CopySetupFiles(setup);
    return setup.Folder + ExtractFileName(CommandLineParam(0));
}

void FillProductCache(const TCachedSetup& setup) {
    PrepareCacheFolder(setup.Folder);
    if (Engine().Script.BuildMode == kWebBuild) SaveWholeFile(setup.Folder + Engine().Script.ProductCode, "");
    CopySetupFiles(setup);
    SaveCachedState(setup);
    SaveCommandRecord(setup.Folder + setup.Base + L".par");
    SaveUtf8Lines(setup.Folder + setup.Base + L".lnk", ShortcutLists().Pins, false);
    WriteLanguageFile(setup);
}

void SaveCachedState(const TCachedSetup& setup) {
    SaveFeatureSelections(setup.Folder + setup.Base + L".dat", false, true);
}

// A folder that failed its check is left as it stands: nothing of it is
// deleted, now or at the next restart. So is another product's.
void RemoveProductCache(const std::wstring& folder) {
    const std::wstring path = ExcludeTrailingBackslash(folder);
    if (const std::wstring other = OtherProductIn(folder); !other.empty()) {
        AppendLogLine(
            {L"      Product cache folder left, it holds the setup of another product, ", other, L": ", path});
        return;
    }
    if (!DeleteTrustedTree(folder) || !IsExistingFolder(path)) return;
    const std::wstring renamed = FreeSiblingName(path);
    const std::wstring moved = MoveFileW(path.c_str(), renamed.c_str()) ? renamed + L"\\" : folder;
    for (const std::wstring& file : DeletedAtRestart(moved)) DeleteFileOnReboot(file);
}

}  // namespace kf
