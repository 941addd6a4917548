// Text and binary files and paths: "Read from Text File", "Write to Text
// File", "Read from Binary File", "Write to Binary File", "Convert Path".
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TextLines.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuardedRead.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/WrittenFileRestart.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace kf {

namespace {

constexpr std::wstring_view kReadAllPrefix = L"#READALL\\";

// Opens Path for the script's reads, in the encoding its bytes show; false
// when it cannot be read, which the trace and "LASTERROR" tell unless it is
// missing.
bool OpenTextFile(const TScriptRun& run, TReadTextFile& file, const std::wstring& path) {
    file = TReadTextFile();
    std::string bytes;
    if (!ReadGuardedFile(path, bytes)) {
        const DWORD error = GetLastError();
        if (!IsMissingFileError(error))
            ReportCommandError(run, {L"\"", path, L"\" not read: ", SystemErrorText(error)});
        return false;
    }
    file.Lines = SplitLines(DecodeText(bytes, DetectTextEncoding(bytes)));
    file.Name = path;
    return true;
}

// Consecutive reads of one path give consecutive lines; the file is closed
// at its end, so the read after the last line starts over.
void ReadFromTextFile(TScriptRun& run) {
    TRedirectionOffFrame frame;
    std::wstring path = ParamPath(run, 1);
    const bool readAll = path.starts_with(kReadAllPrefix);
    if (readAll) path.erase(0, kReadAllPrefix.size());
    const std::wstring lineVariable = Param(run, 2), endVariable = Param(run, 3);
    CreateResultVariable(run, lineVariable);
    CreateResultVariable(run, endVariable);
    TReadTextFile& file = run.ReadText;
    if (!SameText(path, file.Name) && !OpenTextFile(run, file, path)) return SetCommandResult(run, endVariable, L"TRUE");
    if (!file.AtEnd()) {
        std::wstring text = file.Lines[file.Next++];
        while (readAll && !file.AtEnd()) text += L"$NEWLINE$" + file.Lines[file.Next++];
        SetCommandResult(run, lineVariable, text);
    }
    const bool atEnd = file.AtEnd();
    if (atEnd) file = TReadTextFile();
    SetCommandResult(run, endVariable, BoolToText(atEnd));
}

// Why a line was not added, as the runtime error of the command.
EEngineError LineNotAdded(const TScriptRun& run, const std::wstring& path, const std::wstring& why) {
    return EEngineError(L"\"" + run.CurrentCommand + L"\": the line was not added to \"" + path + L"\": " + why);
}

// The text of a file that exists, read whole and in its own encoding, which
// the new text keeps. Not a link, and bytes that read back as themselves:
// replacing them with anything else would lose what the file holds.
std::wstring ReadExistingText(const TScriptRun& run, const std::wstring& path, TTextEncoding& encoding) {
    std::string bytes;
    if (!ReadUnlinkedFile(path, bytes)) throw LineNotAdded(run, path, SystemErrorText(GetLastError()));
    encoding = DetectTextEncoding(bytes);
    std::optional<std::wstring> text = DecodeTextExactly(bytes, encoding);
    if (!text)
        throw LineNotAdded(run, path, L"its bytes do not read as text in its encoding, which a rewrite would change");
    return *text;
}

// The line is added in the file's own encoding and byte-order mark, the
// rest of the file as it was, each line with its own end; a new file is
// UTF-8 behind its mark. A line not added fails the command and says why:
// a failure never passes for a line written.
void WriteToTextFile(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring path = ParamFullPath(run, 1, L"file");
    const std::wstring line = ParamText(run, 2);
    const bool atTop = IsTrueText(ParamText(run, 3));
    if (SameText(path, run.ReadText.Name)) run.ReadText = TReadTextFile();
    const TGuardedPath way(path);
    if (way.Error()) throw LineNotAdded(run, path, SystemErrorText(way.Error()));
    TTextEncoding encoding = TTextEncoding::Utf8Bom;
    std::wstring text;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) text = ReadExistingText(run, path, encoding);
    TTextLines lines(text);
    lines.Insert(atTop ? 0 : lines.Lines().size(), line);
    const std::optional<std::string> bytes = EncodeText(lines.Text(), encoding);
    if (!bytes)
        throw LineNotAdded(run, path, L"the file's code page lacks " + FirstCharacterLacking(line, encoding) +
                                          L" of the line");
    try {
        SaveWholeFile(path, *bytes);
    } catch (const EEngineError& error) {
        throw LineNotAdded(run, path, error.Message());
    }
    if (const std::wstring why = KeepWrittenFileAtRestart(path); !why.empty())
        throw EEngineError(L"\"" + run.CurrentCommand + L"\": " + why);
}

constexpr DWORD kReadPiece = 64 * 1024;

// Reads Count bytes piece by piece and keeps those before the first zero:
// a count near a large file's size holds no more than the text it gives.
// False when a read fails.
bool ReadUpToZero(HANDLE file, unsigned long long count, std::string& text) {
    std::vector<char> piece(kReadPiece);
    while (count > 0) {
        const DWORD wanted = static_cast<DWORD>(std::min<unsigned long long>(count, kReadPiece));
        DWORD read = 0;
        if (!ReadFile(file, piece.data(), wanted, &read, nullptr) || read != wanted) return false;
        count -= wanted;
        const auto end = piece.begin() + wanted, zero = std::find(piece.begin(), end, '\0');
        text.append(piece.begin(), zero);
        if (zero != end) return true;
    }
    return true;
}

// The bytes up to the first zero, in the ANSI code page, trimmed; or one
// of the failure texts. A count is unsigned 32-bit: one outside that range
// cannot be read, and a text too large to hold is a failed read too.
std::wstring ReadBinaryText(const std::wstring& path, long long offset, long long count) {
    UniqueHandle file = OpenGuardedFile(path);
    LARGE_INTEGER fileSize{};
    if (!file || !GetFileSizeEx(file.Get(), &fileSize)) return L"VRYN_OPEN_FAILED";
    const long long size = fileSize.QuadPart;
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    if (offset >= size || !SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN)) return L"VRYN_SEEK_FAILED";
    if (count <= 0 || count > UINT32_MAX || offset + count > size) return L"VRYN_READ_FAILED";
    try {
        std::string text;
        if (!ReadUpToZero(file.Get(), static_cast<unsigned long long>(count), text)) return L"VRYN_READ_FAILED";
        return Trim(AnsiToWide(text));
    } catch (const std::bad_alloc&) {
        return L"VRYN_READ_FAILED";
    }
}

void ReadFromBinaryFile(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring path = ParamPathOnce(run, 1);
    SetCommandResult(run, Param(run, 2), ReadBinaryText(path, ParamNumber(run, 3), ParamNumber(run, 4)));
}

// Writes the text (and a zero byte when asked) into the file at the offset;
// false (the last error says why) when it is not written whole.
bool WriteAtOffset(HANDLE file, LARGE_INTEGER position, const std::wstring& text) {
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) return false;
    // All bytes of the conversion: a double-byte character is never cut.
    const std::string bytes = WideToAnsi(text);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    // A short write without an error is a full disk, as the system reports one.
    if (written != bytes.size()) SetLastError(ERROR_DISK_FULL);
    return written == bytes.size();
}

// Writes into an existing file, on the terms of a rewrite: no link at the
// name or, in an elevated run, on the way. A missing file is left missing
// in silence; any other failure says why in the trace and "LASTERROR".
void WriteToBinaryFile(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring path = ParamFullPathOnce(run, 1, L"file");
    std::wstring text = ParamText(run, 2);
    LARGE_INTEGER position{};
    position.QuadPart = ParamNumber(run, 3);
    if (ParamFlag(run, 4)) text += L'\0';
    UniqueHandle file = OpenGuardedFileForWriting(path);
    if (file && WriteAtOffset(file.Get(), position, text)) {
        if (const std::wstring why = KeepWrittenFileAtRestart(path); !why.empty()) ReportCommandError(run, why);
        return;
    }
    const DWORD error = GetLastError();
    if (!file && IsMissingFileError(error)) return;
    ReportCommandError(run, {L"\"", path, L"\" not written: ", SystemErrorText(error)});
}

std::wstring ExpandEnvironmentText(const std::wstring& text) {
    DWORD length = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) return {};
    std::wstring expanded(length, L'\0');
    length = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length);
    expanded.resize(length > 0 ? length - 1 : 0);
    return expanded;
}

// The variable's path made absolute (relative to "SETUPPATH") and written
// in its short or long form; empty when it names nothing that exists.
void ConvertPath(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring name = Param(run, 1);
    std::wstring path = ExpandScriptPath(GetScriptVariable(name));
    std::wstring environment = ExpandEnvironmentText(path);
    if (!environment.empty()) path = environment;
    if (ExtractFileDrive(path).empty())
        path = AddTrailingBackslash(ExpandScriptPath(GetScriptVariable(L"SETUPPATH"))) + path;
    path = ExpandFileName(path);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        path.clear();
    else
        path = ParamFlag(run, 2) ? GetShortPath(path) : ExpandToLongPath(path);
    OverrideScriptVariable(name, path, ActionContext(run));
}

constexpr TCommandEntry kTextFileCommands[] = {
    {L"Read from Binary File", ReadFromBinaryFile},
    {L"Write to Binary File", WriteToBinaryFile},
    {L"Convert Path", ConvertPath},
    {L"Read from Text File", ReadFromTextFile},
    {L"Write to Text File", WriteToTextFile},
};

}  // namespace

std::span<const TCommandEntry> TextFileCommands() { return kTextFileCommands; }

}  // namespace kf
