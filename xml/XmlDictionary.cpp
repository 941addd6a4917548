#include "xml/XmlDictionary.h"

namespace kf::xml {

int TDictionary::intern(std::wstring_view text) {
    auto [at, added] = index_.try_emplace(std::wstring(text), count());
    if (added) texts_.emplace_back(text);
    return at->second;
}

}  // namespace kf::xml
