#include "ui/Persistent.h"

#include <algorithm>

#include "ui/ClassInfo.h"
#include "ui/UiError.h"

namespace kf {

const TClassInfo& TObject::StaticClassInfo() {
    static const TClassInfo info{L"TObject", nullptr};
    return info;
}

std::wstring_view TObject::ClassName() const { return ClassInfo().Name; }

bool TObject::InheritsFrom(const TClassInfo& ancestor) const {
    return kf::InheritsFrom(ClassInfo(), ancestor);
}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info{L"TPersistent", &TObject::StaticClassInfo()};
    return info;
}

void TPersistent::Assign(const TPersistent& source) {
    throw EConvertError(L"Cannot assign a " + std::wstring(source.ClassName()) + L" to a " +
                        std::wstring(ClassName()));
}

const TValue* TPersistent::KeptValue(std::wstring_view name) const {
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == name; });
    return kept == kept_.end() ? nullptr : &kept->second;
}

void TPersistent::Keep(std::wstring_view name, const TValue& value) {
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == name; });
    if (kept != kept_.end()) kept->second = value;
    else kept_.emplace_back(name, value);
}

void TPersistent::ForgetKept(const TObject* object) {
    std::erase_if(kept_, [object](const auto& kept) {
        const auto* held = std::get_if<TObject*>(&kept.second);
        return held && *held == object;
    });
}

}  // namespace kf
