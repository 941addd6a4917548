#include "engine/core/PathText.h"

namespace kf {

namespace {

// Index just past the last "\" or ":" (0 when there is none).
size_t FileNameStart(std::wstring_view path) {
    size_t pos = path.find_last_of(L"\\:");
    return pos == std::wstring_view::npos ? 0 : pos + 1;
}

// Position of the extension's dot inside the file-name part, or npos.
size_t ExtensionDot(std::wstring_view path) {
    size_t dot = path.find_last_of(L'.');
    return dot != std::wstring_view::npos && dot >= FileNameStart(path) ? dot : std::wstring_view::npos;
}

}  // namespace

std::wstring IncludeTrailingBackslash(std::wstring_view path) {
    std::wstring out(path);
    if (!out.empty() && out.back() != L'\\') out += L'\\';
    return out;
}

std::wstring ExcludeTrailingBackslash(std::wstring_view path) {
    if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    return std::wstring(path);
}

std::wstring ExtractFilePath(std::wstring_view path) { return std::wstring(path.substr(0, FileNameStart(path))); }

std::wstring ParentPath(const std::wstring& path, const std::wstring& fallback) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? fallback : path.substr(0, slash);
}

std::wstring ExtractFileName(std::wstring_view path) { return std::wstring(path.substr(FileNameStart(path))); }

std::wstring ExtractFileDrive(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':') return std::wstring(path.substr(0, 2));
    if (path.size() < 2 || path[0] != L'\\' || path[1] != L'\\') return {};
    // Network path: up to the end of the share name.
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring_view::npos) return std::wstring(path);
    size_t share = path.find(L'\\', server + 1);
    return std::wstring(path.substr(0, share));
}

bool IsFullPath(std::wstring_view path) {
    if (path.starts_with(L"\\\\")) return true;
    return path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

std::wstring ExtractFileBaseName(std::wstring_view path) {
    size_t start = FileNameStart(path);
    return std::wstring(path.substr(start, ExtensionDot(path) - start));
}

std::wstring ExtractFileExtNoDot(std::wstring_view path) {
    size_t dot = ExtensionDot(path);
    return dot == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(dot + 1));
}

std::wstring ExtractFileNameIf(std::wstring_view path, bool nameOnly) {
    return nameOnly ? ExtractFileName(path) : std::wstring(path);
}

bool IsValidFileName(std::wstring_view text) {
    // Only the file-name part counts: "/" is no separator, so "dir/a" fails.
    return text.substr(FileNameStart(text)).find_first_of(L"/*?\"<>|") == std::wstring_view::npos;
}

}  // namespace kf
