#include "workers/DownloadWrite.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "net/ByteStreams.h"

namespace kf {

namespace {

// As much of the rest as tells a full disk from one with room: a look
// that wrote gigabytes would cost what the download would.
constexpr uint64_t kGrowthLook = 1 << 20;

void WriteToFile(TStream& file, const void* data, size_t count) { file.Write(data, count); }

TDownloadWrite downloadWrite = WriteToFile;

}  // namespace

void WriteDownloadBytes(TStream& file, const void* data, size_t count) { downloadWrite(file, data, count); }

std::wstring WriteFailure(const std::wstring& fileName, unsigned long error) {
    return L"the file " + fileName + L" cannot be written (" + SystemErrorText(error) + L")";
}

std::wstring FileCannotGrow(const std::wstring& fileName, uint64_t size, uint64_t missing) {
    UniqueHandle handle(CreateFileW(ExtendedLengthPath(fileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return {};
    THandleStream file(std::move(handle));
    const std::string zeros(static_cast<size_t>(std::min(missing, kGrowthLook)), '\0');
    std::wstring failure;
    try {
        file.Seek(static_cast<int64_t>(size));
        WriteDownloadBytes(file, zeros.data(), zeros.size());
    } catch (const EOSError& error) {
        failure = WriteFailure(fileName, error.ErrorCode());
    }
    try {
        file.SetSize(static_cast<int64_t>(size));
    } catch (const EOSError&) {
        // What the look wrote lies beyond what the moniker stored: the
        // download has failed all the same, and the file is not used.
    }
    return failure;
}

TDownloadWrite SetDownloadWrite(TDownloadWrite write) {
    return std::exchange(downloadWrite, write ? write : WriteToFile);
}

}  // namespace kf
