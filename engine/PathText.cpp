#include "engine/PathText.h"

namespace kf {

std::wstring ExtractFileBaseName(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\:");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    return std::wstring(name.substr(0, name.rfind(L'.')));
}

}  // namespace kf
