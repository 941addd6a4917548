#include "engine/platform/GuardedRead.h"

#include "engine/core/TextFile.h"
#include "engine/platform/UserToken.h"

namespace kf {

UniqueHandle OpenGuardedFile(std::wstring_view path) {
    if (IsAdministrator()) return OpenUnlinkedFile(path);
    return UniqueHandle(CreateFileW(std::wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ReadGuardedFile(std::wstring_view path, std::string& bytes) {
    return IsAdministrator() ? ReadUnlinkedFile(path, bytes) : ReadWholeFile(path, bytes);
}

}  // namespace kf
