#include "engine/core/TextFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"

#include <windows.h>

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

// A new file beside Target under a name of its own, never one that exists
// (a file or link planted there is not opened through), kept open with no
// sharing until it replaces Target.
UniqueHandle CreateTemporaryBeside(const std::wstring& target, std::wstring& temporary) {
    static std::atomic<unsigned> counter = 0;
    const std::wstring stem = target + L"." + IntToText(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + IntToText(counter++) + L".new~";
        UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return {};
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

void DeleteOpenFile(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

bool ReadWholeFile(std::wstring_view path, std::string& bytes, uint64_t maxSize) {
    UniqueHandle file(CreateFileW(PathText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    maxSize = std::min<uint64_t>(maxSize, 0x7FFFFFFF);
    if (!file || !GetFileSizeEx(file.Get(), &size) || static_cast<uint64_t>(size.QuadPart) > maxSize) return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes.empty() ||
           (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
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
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    std::vector<std::wstring> lines;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(Utf8ToWide(line));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

bool ReadUtf8Lines(std::wstring_view path, std::vector<std::wstring>& lines) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    lines = SplitUtf8Lines(bytes);
    return true;
}

std::string JoinUtf8Lines(const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += WideToUtf8(line) + "\r\n";
    return bytes;
}

std::vector<std::wstring> LoadUtf8Lines(std::wstring_view path) {
    std::vector<std::wstring> lines;
    if (!ReadUtf8Lines(path, lines)) throw FileError(L"Cannot read file", path);
    return lines;
}

void SaveWholeFile(std::wstring_view path, std::string_view bytes) {
    const std::wstring target = PathText(path);
    std::wstring temporary;
    UniqueHandle file = CreateTemporaryBeside(target, temporary);
    if (!file) throw FileError(L"Cannot create file", temporary);
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) {
        EEngineError error = FileError(L"Cannot write file", temporary);
        DeleteOpenFile(file.Get());
        throw error;
    }
    if (!ReplaceByHandle(file.Get(), target)) {
        EEngineError error = FileError(L"Cannot replace file", target);
        DeleteOpenFile(file.Get());
        throw error;
    }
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
