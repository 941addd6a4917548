// Single files and well-known folders: "Get File Version", "Check File
// Version", "Get File Size", "Set File Attributes", "Set File Compression",
// "Rename File/Folder", "Verify Code Signature", "Get Folder Location".
// The attribute and compression commands report nothing: a script checks
// their effect itself when it needs to. A rename that fails says why in the
// trace and in "LASTERROR", and the script goes on.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/VersionText.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "interpreter/FolderLocation.h"
#include "interpreter/WrittenFileRestart.h"
#include "workers/CompressFile.h"
#include "workers/SignatureCheck.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <windows.h>

namespace kf {

namespace {

std::wstring DottedVersion(const TFileVersion& version) {
    return IntToText(version.major) + L"." + IntToText(version.minor) + L"." + IntToText(version.release) + L"." +
           IntToText(version.build);
}

// "major.minor.release.build"; 0.0.0.0 for a file without version information.
std::wstring FileVersionText(const std::wstring& file) {
    TFileVersion version;
    ReadFileVersion(file, version);
    return DottedVersion(version);
}

// The version of the file of parameter 1; empty when it has none.
void GetFileVersion(TScriptRun& run) {
    TRedirectionOffFrame frame;
    TFileVersion version;
    const bool known = ReadFileVersion(ParamPath(run, 1), version);
    SetCommandResult(run, VariableName(Param(run, 2)), known ? DottedVersion(version) : L"");
}

// True only for a file strictly newer than the file or version text it is
// compared with.
void CheckFileVersion(TScriptRun& run) {
    TRedirectionOffFrame frame;
    std::wstring other = ParamFlag(run, 3) ? FileVersionText(ParamPath(run, 4)) : ParamText(run, 5);
    bool newer = IsVersionGreater(FileVersionText(ParamPath(run, 2)), other);
    SetCommandResult(run, Param(run, 1), newer ? L"TRUE" : L"FALSE");
}

void GetFileSize(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring result = Param(run, 1);
    if (result.empty()) return;
    SetCommandResult(run, result, IntToText(static_cast<long long>(GetFileSize64(ParamPathOnce(run, 2)))));
}

void SetFileAttributesCommand(TScriptRun& run) {
    TRedirectionOffFrame frame;
    constexpr DWORD kFlags[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN,
                                FILE_ATTRIBUTE_SYSTEM};
    DWORD attributes = 0;
    for (int n = 2; n <= 5; ++n)
        if (ParamFlag(run, n)) attributes |= kFlags[n - 2];
    const std::wstring path = ParamFullPathOnce(run, 1, L"file");
    SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
}

// Parameters 4 to 9 choose none, LZNT1, XPRESS 4K, 8K, 16K or LZX; with
// none of them true the run's previous choice stays.
void SetFileCompression(TScriptRun& run) {
    TRedirectionOffFrame frame;
    constexpr uint16_t kModes[] = {0, 2, 3, 4, 5, 6};
    CompressPath = ParamFullPathOnce(run, 1, L"file");
    for (int n = 4; n <= 9; ++n) {
        if (!ParamFlag(run, n)) continue;
        CompressMode = kModes[n - 4];
        break;
    }
    WaitForCommandWorker(CompressFileWorker, WorkerWatchdogs().tcfTimer, std::make_shared<TCompressFile>());
    EndCommandWait(run, L"Cancel at Run-Program Time");
}

void RenameFileOrFolder(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring source = ParamFullPathOnce(run, 1, L"source");
    const std::wstring target = ParamFullPathOnce(run, 2, L"target");
    if (MoveFileW(source.c_str(), target.c_str())) {
        if (const std::wstring why = KeepWrittenFileAtRestart(target); !why.empty()) ReportCommandError(run, why);
        return;
    }
    const DWORD error = GetLastError();
    ReportCommandError(run, {L"\"", source, L"\" not renamed to \"", target, L"\": ", SystemErrorText(error)});
}

// Signer "?": the signer's name of a trusted file, else empty; another
// signer: "TRUE" for a trusted file of exactly that signer; none: trust alone.
void VerifyCodeSignature(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring file = ParamText(run, 1), signer = ParamText(run, 2);
    std::wstring result;
    if (signer == L"?") {
        if (VerifyFileTrust(file)) GetFileSigner(file, result);
    } else {
        bool trusted = VerifyFileTrust(file) && (signer.empty() || CheckFileSigner(file, signer));
        result = trusted ? L"TRUE" : L"FALSE";
    }
    SetCommandResult(run, Param(run, 3), result);
}

void GetFolderLocation(TScriptRun& run) {
    TRedirectionOffFrame frame;
    TRegistryViewFrame view;
    std::wstring folder = FolderLocation(ParamNumber(run, 2), ParamFlag(run, 3));
    SetCommandResult(run, Param(run, 1), folder.empty() ? folder : AddTrailingBackslash(folder));
}

constexpr TCommandEntry kFilePropertyCommands[] = {
    {L"Get File Version", GetFileVersion},
    {L"Check File Version", CheckFileVersion},
    {L"Verify Code Signature", VerifyCodeSignature},
    {L"Get Folder Location", GetFolderLocation},
    {L"Get File Size", GetFileSize},
    {L"Set File Attributes", SetFileAttributesCommand},
    {L"Set File Compression", SetFileCompression},
    {L"Rename File/Folder", RenameFileOrFolder},
};

}  // namespace

std::span<const TCommandEntry> FilePropertyCommands() { return kFilePropertyCommands; }

}  // namespace kf
