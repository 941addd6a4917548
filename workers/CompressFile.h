#pragma once
// The worker of "Set File Compression": sets the NTFS compression state of
// a file or folder, or compresses a file through the Windows Overlay Filter
// (WOF). It reports no progress and keeps no outcome; asked to stop, it
// ends at once and leaves the system's call to finish alone.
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

}  // namespace kf
