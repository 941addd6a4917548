#include "ui/ClassInfo.h"

#include <algorithm>

#include "engine/core/Text.h"

namespace kf {

bool InheritsFrom(const TClassInfo& type, const TClassInfo& ancestor) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        if (c == &ancestor) return true;
    return false;
}

const TPropInfo* FindPropInfo(const TClassInfo& type, std::wstring_view name) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        for (const TPropInfo& p : c->Props)
            if (SameText(p.Name, name)) return &p;
    return nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& type) {
    std::vector<const TPropInfo*> list =
        type.Parent ? GetPropList(*type.Parent) : std::vector<const TPropInfo*>();
    for (const TPropInfo& p : type.Props) {
        auto same = [&](const TPropInfo* q) { return SameText(q->Name, p.Name); };
        if (auto it = std::find_if(list.begin(), list.end(), same); it != list.end()) *it = &p;
        else list.push_back(&p);
    }
    return list;
}

const TDefinedProp* FindDefinedProp(const TClassInfo& type, std::wstring_view name) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        for (const TDefinedProp& d : c->Defined)
            if (SameText(d.Name, name)) return &d;
    return nullptr;
}

const TMethodInfo* FindMethod(const TClassInfo& type, std::wstring_view name) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        for (const TMethodInfo& m : c->Methods)
            if (SameText(m.Name, name)) return &m;
    return nullptr;
}

const TMethodInfo* FindMethodByCode(const TClassInfo& type, TCodePointer code) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        for (const TMethodInfo& m : c->Methods)
            if (m.Code == code) return &m;
    return nullptr;
}

}  // namespace kf
