#include "engine/platform/ExecutableImage.h"

#include "engine/core/UniqueHandle.h"

#include <cstring>
#include <string>

namespace kf {

namespace {

bool ReadAt(HANDLE file, LONG offset, void* buffer, DWORD size) {
    DWORD read = 0;
    return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}  // namespace

bool IsExecutable64Bit(std::wstring_view fileName) {
    UniqueHandle file(CreateFileW(std::wstring(fileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    IMAGE_DOS_HEADER dos{};
    if (!file || !ReadAt(file.Get(), 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return false;
    // Signature and file header; the optional header that follows differs by machine.
    BYTE headers[248];
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    if (!ReadAt(file.Get(), dos.e_lfanew, headers, sizeof headers)) return false;
    std::memcpy(&signature, headers, sizeof signature);
    std::memcpy(&header, headers + sizeof signature, sizeof header);
    return signature == IMAGE_NT_SIGNATURE && header.Machine != IMAGE_FILE_MACHINE_I386;
}

}  // namespace kf
