#include "html/LocalFiles.h"

#include "engine/core/TextFile.h"
#include "html/UrlResolution.h"

namespace kf {

TLocalRead ReadLocalFile(std::wstring_view name, std::string& bytes, uint64_t maxSize) {
    const std::wstring path = LocalDrivePath(name);
    if (path.empty()) return TLocalRead::NotLocal;
    return ReadWholeFile(path, bytes, maxSize) ? TLocalRead::Read : TLocalRead::Unreadable;
}

}  // namespace kf
