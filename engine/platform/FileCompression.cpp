#include "engine/platform/FileCompression.h"

#include <winioctl.h>

#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Platform.h"

namespace kf {

namespace {

class TDeviceControl : public IFileSystemControl {
public:
    DWORD Control(HANDLE file, DWORD code, const void* input, DWORD inputSize, void* output,
                  DWORD outputSize) override {
        DWORD returned = 0;
        if (DeviceIoControl(file, code, const_cast<void*>(input), inputSize, output, outputSize, &returned, nullptr))
            return ERROR_SUCCESS;
        return GetLastError();
    }
};

IFileSystemControl*& Control() {
    static TDeviceControl real;
    static IFileSystemControl* current = &real;
    return current;
}

// The WOF algorithms of modes 3 to 6.
constexpr ULONG kWofAlgorithm[] = {FILE_PROVIDER_COMPRESSION_XPRESS4K, FILE_PROVIDER_COMPRESSION_XPRESS8K,
                                   FILE_PROVIDER_COMPRESSION_XPRESS16K, FILE_PROVIDER_COMPRESSION_LZX};

struct TWofInput {
    WOF_EXTERNAL_INFO Wof;
    FILE_PROVIDER_EXTERNAL_INFO_V1 File;
};
static_assert(sizeof(TWofInput) == 20);

bool ExternalBackingKnown() {
    TWindowsVersion version = GetWindowsVersion();
    return version.major > 6 || (version.major == 6 && version.minor >= 2);
}

UniqueHandle OpenForQuery(const std::wstring& longPath) {
    return UniqueHandle(CreateFileW(longPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A file backed by another provider than WOF's file provider, or one whose
// backing cannot be asked: not to be touched.
bool BackedElsewhere(const std::wstring& longPath) {
    if (!ExternalBackingKnown()) return false;
    UniqueHandle file = OpenForQuery(longPath);
    if (!file) return false;
    BYTE buffer[48] = {};
    if (Control()->Control(file.Get(), FSCTL_GET_EXTERNAL_BACKING, nullptr, 0, buffer, sizeof buffer) != 0)
        return false;
    return reinterpret_cast<const WOF_EXTERNAL_INFO*>(buffer)->Provider != WOF_PROVIDER_FILE;
}

// Any external backing at all: the query answers that its buffer is too small.
bool HasExternalBacking(const std::wstring& longPath) {
    if (!ExternalBackingKnown()) return false;
    UniqueHandle file = OpenForQuery(longPath);
    return file &&
           Control()->Control(file.Get(), FSCTL_GET_EXTERNAL_BACKING, nullptr, 0, nullptr, 0) ==
               ERROR_INSUFFICIENT_BUFFER;
}

bool SetWofCompression(HANDLE file, uint16_t mode) {
    TWofInput input{};
    input.Wof = {WOF_CURRENT_VERSION, WOF_PROVIDER_FILE};
    input.File = {FILE_PROVIDER_CURRENT_VERSION, kWofAlgorithm[mode - 3], 0};
    return Control()->Control(file, FSCTL_SET_EXTERNAL_BACKING, &input, sizeof input, nullptr, 0) == 0;
}

bool SetFileSystemCompression(HANDLE file, const std::wstring& longPath, bool folder, bool allowFolder,
                              uint16_t mode) {
    if (!folder && HasExternalBacking(longPath)) {
        DWORD error = Control()->Control(file, FSCTL_DELETE_EXTERNAL_BACKING, nullptr, 0, nullptr, 0);
        if (error != 0 && error != ERROR_OBJECT_NOT_EXTERNALLY_BACKED) return false;
    }
    if (folder && !allowFolder) return false;
    USHORT format = mode;
    return Control()->Control(file, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0) == 0;
}

}  // namespace

void SetFileSystemControl(IFileSystemControl* control) {
    static IFileSystemControl* const real = Control();
    Control() = control ? control : real;
}

bool SetCompressionMode(bool allowFolder, const std::wstring& path, uint16_t mode) {
    if (mode > 6) return false;
    const std::wstring longPath = ExtendedLengthPath(path);
    const bool folder = IsExistingFolder(longPath);
    if (!folder && BackedElsewhere(longPath)) return false;
    UniqueHandle file(CreateFileW(longPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return false;
    if (mode > 2) return SetWofCompression(file.Get(), mode);
    return SetFileSystemCompression(file.Get(), longPath, folder, allowFolder, mode);
}

void SetNtfsCompression(std::wstring_view path, bool compress) {
    SetCompressionMode(true, std::wstring(path), compress ? COMPRESSION_FORMAT_LZNT1 : COMPRESSION_FORMAT_NONE);
}

}  // namespace kf
