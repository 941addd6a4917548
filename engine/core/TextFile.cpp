#include "engine/core/TextFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/RecordLine.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"

#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kf {

namespace {

std::wstring PathText(std::wstring_view path) { return std::wstring(path); }

EEngineError FileError(std::wstring_view what, std::wstring_view path) {
    return EEngineError(std::wstring(what) + L" " + std::wstring(path) + L" (error " +
                        IntToText(GetLastError()) + L")");
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    DWORD written = 0;
    return bytes.empty() ||
           (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
}

// Renames the open file over Target in one step; the file keeps its
// handle, so nothing can be swapped in under its name meanwhile.
bool ReplaceByHandle(HANDLE file, const std::wstring& target) {
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    memcpy(rename->FileName, target.c_str(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

// The whole of an open file of at most MaxSize bytes (2 GB at the most).
bool ReadOpenFile(HANDLE file, std::string& bytes, uint64_t maxSize) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return false;
    if (static_cast<uint64_t>(size.QuadPart) > std::min<uint64_t>(maxSize, 0x7FFFFFFF)) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes.empty() ||
           (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
}

// The name itself, never what a link at it points to.
UniqueHandle OpenNameItself(const std::wstring& path, DWORD access, DWORD sharing) {
    return UniqueHandle(
        CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The name itself when it is a plain file, else null (the last error says why).
UniqueHandle OpenPlainFile(std::wstring_view path, DWORD access, DWORD sharing) {
    UniqueHandle file = OpenNameItself(PathText(path), access, sharing);
    return file && IsPlainFile(file.Get()) ? std::move(file) : UniqueHandle();
}

// Sets or clears the read-only mark of an open file, its other attributes
// and its times unchanged.
bool SetReadOnlyMark(HANDLE file, bool readOnly) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return false;
    basic.FileAttributes = readOnly ? basic.FileAttributes | FILE_ATTRIBUTE_READONLY
                                    : basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    // No attributes at all would mean "leave them as they are".
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// Sets or clears the read-only mark of the plain file at Path; false when
// there is none or it has the mark already as asked.
bool ChangeReadOnlyMark(const std::wstring& path, bool readOnly) {
    UniqueHandle file = OpenNameItself(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    FILE_BASIC_INFO basic{};
    return file && IsPlainFile(file.Get()) &&
           GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) &&
           ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) != readOnly && SetReadOnlyMark(file.Get(), readOnly);
}

// The system refuses to replace a read-only file: its mark comes off just
// before the replacement and goes back on when the replacement fails.
bool ReplaceReadOnlyToo(HANDLE file, const std::wstring& target) {
    const bool lifted = ChangeReadOnlyMark(target, false);
    if (ReplaceByHandle(file, target)) return true;
    const DWORD error = GetLastError();
    if (lifted) ChangeReadOnlyMark(target, true);
    SetLastError(error);
    return false;
}

// The replaced file's access list (protected from its folder's or not, as
// it was), creation time and attributes go to the new file before it is
// written, all but the read-only mark, which would stop the new file's
// replacing the old one; ReadOnly says whether the old file had it. The
// owner does not go: giving a file away takes a privilege; the list, which
// decides who may read it, is what must stay. A name that is missing or a
// link gives nothing, and the new file keeps its folder's.
bool TakeOverFileSecurity(const std::wstring& target, HANDLE file, bool& readOnly) {
    UniqueHandle old = OpenNameItself(target, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!old) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    if (!IsPlainFile(old.Get())) return true;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(old.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                       ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD status = SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
    LocalFree(descriptor);
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return false;
    }
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(old.Get(), FileBasicInfo, &basic, sizeof basic)) return false;
    readOnly = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The last times are the new file's.
    basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

bool IsPlainFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return false;
    const DWORD notPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if ((info.dwFileAttributes & notPlain) != 0 || info.nNumberOfLinks != 1) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    return true;
}

bool ReadWholeFile(std::wstring_view path, std::string& bytes, uint64_t maxSize) {
    UniqueHandle file(CreateFileW(PathText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ReadOpenFile(file.Get(), bytes, maxSize);
}

UniqueHandle OpenUnlinkedFile(std::wstring_view path) {
    return OpenPlainFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

UniqueHandle OpenUnlinkedFileForWriting(std::wstring_view path) { return OpenPlainFile(path, GENERIC_WRITE, 0); }

bool ReadUnlinkedFile(std::wstring_view path, std::string& bytes) {
    UniqueHandle file = OpenUnlinkedFile(path);
    return file && ReadOpenFile(file.Get(), bytes, 0x7FFFFFFF);
}

bool DeleteOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

UniqueHandle CreateTemporaryBeside(const std::wstring& target, std::wstring& temporary) {
    static std::atomic<unsigned> counter = 0;
    const std::wstring stem = target + L"." + IntToText(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + IntToText(counter++) + L".new~";
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return {};
}

void WriteThroughNewFile(const UniqueHandle& file, const std::wstring& target, std::string_view bytes) {
    if (!file) throw FileError(L"Cannot create file", target);
    if (!WriteAll(file.Get(), bytes)) {
        EEngineError error = FileError(L"Cannot write file", target);
        DeleteOpenFile(file.Get());
        throw error;
    }
}

void WriteScratchFile(std::wstring_view path, std::string_view bytes) {
    const std::wstring target = PathText(path);
    UniqueHandle file(CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    WriteThroughNewFile(file, target, bytes);
}

std::vector<std::wstring> SplitUtf8Lines(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    std::vector<std::wstring> lines;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(DecodeRecordLine(Utf8ToWide(line)));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::wstring> SplitAppendedLines(std::string_view bytes, std::string& cut) {
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    const size_t whole = bytes.rfind('\n') + 1;  // 0 where no line ends
    cut.assign(bytes.substr(whole));
    return SplitUtf8Lines(bytes.substr(0, whole));
}

bool ReadUtf8Lines(std::wstring_view path, std::vector<std::wstring>& lines) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    lines = SplitUtf8Lines(bytes);
    return true;
}

std::string JoinUtf8Lines(const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += WideToUtf8(EncodeRecordLine(line)) + "\r\n";
    return bytes;
}

std::vector<std::wstring> LoadUtf8Lines(std::wstring_view path) {
    std::vector<std::wstring> lines;
    if (!ReadUtf8Lines(path, lines)) throw FileError(L"Cannot read file", path);
    return lines;
}

void SaveWholeFile(std::wstring_view path, std::string_view bytes, std::wstring_view like) {
    const std::wstring target = PathText(path);
    std::wstring temporary;
    UniqueHandle file = CreateTemporaryBeside(target, temporary);
    if (!file) throw FileError(L"Cannot create file", temporary);
    bool readOnly = false;
    if (!TakeOverFileSecurity(like.empty() ? target : PathText(like), file.Get(), readOnly)) {
        EEngineError error = FileError(L"Cannot keep the access list of file", target);
        DeleteOpenFile(file.Get());
        throw error;
    }
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) {
        EEngineError error = FileError(L"Cannot write file", temporary);
        DeleteOpenFile(file.Get());
        throw error;
    }
    if (!ReplaceReadOnlyToo(file.Get(), target)) {
        EEngineError error = FileError(L"Cannot replace file", target);
        DeleteOpenFile(file.Get());
        throw error;
    }
    // Only now: a read-only new file could not be deleted had the replacement failed.
    if (readOnly && !SetReadOnlyMark(file.Get(), true))
        throw FileError(L"The new content is in place, but the read-only attribute was not kept on file", target);
}

void SaveUtf8Lines(std::wstring_view path, const std::vector<std::wstring>& lines, bool withBom) {
    SaveWholeFile(path, (withBom ? std::string(kUtf8Bom) : std::string()) + JoinUtf8Lines(lines));
}

bool AppendUtf8Lines(std::wstring_view path, const std::vector<std::wstring>& lines) {
    UniqueHandle file(CreateFileW(PathText(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.Get(), JoinUtf8Lines(lines));
}

}  // namespace kf
