#pragma once
// The compression state of files and folders: NTFS compression, or a file
// compressed through the Windows Overlay Filter (WOF).
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// The file-system control calls of the compression; the default is
// DeviceIoControl. The result is the call's last error (0 on success).
class IFileSystemControl {
public:
    virtual ~IFileSystemControl() = default;
    virtual DWORD Control(HANDLE file, DWORD code, const void* input, DWORD inputSize, void* output,
                          DWORD outputSize) = 0;
};
// Replaces the calls (tests); null restores the real ones.
void SetFileSystemControl(IFileSystemControl* control);

// Sets Mode on Path (asked in its extended-length form). A file backed by another
// provider (a WIM image, say) is left alone. AllowFolder: a folder takes
// the file-system modes. True when the system accepted the change.
bool SetCompressionMode(bool allowFolder, const std::wstring& path, uint16_t mode);

// Compresses (LZNT1) or decompresses a file or folder; the outcome is not reported.
void SetNtfsCompression(std::wstring_view path, bool compress);

}  // namespace kf
