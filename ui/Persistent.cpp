#include "ui/Persistent.h"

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

}  // namespace kf
