#include "ui/ClassRegistry.h"

#include <algorithm>
#include <vector>

#include "engine/core/Text.h"
#include "ui/ClassInfo.h"
#include "ui/UiError.h"

namespace kf {

namespace {

// GUI thread only, like every user of the registry.
std::vector<const TClassInfo*>& Registered() {
    static std::vector<const TClassInfo*> classes;
    return classes;
}

void RegisterOne(const TClassInfo& type) {
    if (const TClassInfo* known = FindClass(type.Name)) {
        if (known == &type) return;
        throw EComponentError(L"A class named " + std::wstring(type.Name) + L" already exists");
    }
    Registered().push_back(&type);
}

}  // namespace

void RegisterClasses(std::initializer_list<const TClassInfo*> types) {
    for (const TClassInfo* t : types) RegisterOne(*t);
}

const TClassInfo* FindClass(std::wstring_view name) {
    auto& all = Registered();
    auto it = std::find_if(all.begin(), all.end(), [&](const TClassInfo* c) { return SameText(c->Name, name); });
    return it == all.end() ? nullptr : *it;
}

}  // namespace kf
