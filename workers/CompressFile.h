#pragma once
// The worker of "Set File Compression": sets the NTFS compression state of
// a file or folder, or compresses a file through the Windows Overlay Filter
// (WOF). It reports no progress and keeps no outcome.
#include <windows.h>

#include <cstdint>
#include <string>

#include "workers/WorkerThread.h"

namespace kf {

// 0 none, 1 default, 2 LZNT1 (the file-system compression); 3 WOF XPRESS
// 4K, 4 XPRESS 8K, 5 XPRESS 16K, 6 LZX.
extern std::wstring CompressPath;
extern uint16_t CompressMode;

class TCompressFile : public TWorkerThread {
public:
    TCompressFile();

protected:
    void Execute() override;

private:
    std::wstring path_;
    uint16_t mode_;
};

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

}  // namespace kf
