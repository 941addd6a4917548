#pragma once
// The roots of the class tree: every object with published properties is a
// TObject that knows its class description; TPersistent adds assignment.
#include <string_view>
#include <utility>
#include <vector>

#include "ui/TypeInfo.h"

namespace kf {

struct TClassInfo;

// Declares a class's description and its virtual access; the .cpp defines
// StaticClassInfo with the class's published properties.
#define KF_CLASS_INFO                                        \
public:                                                      \
    static const ::kf::TClassInfo& StaticClassInfo();        \
    const ::kf::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    std::wstring_view ClassName() const;
    bool InheritsFrom(const TClassInfo& ancestor) const;
};

class TPersistent : public TObject {
    KF_CLASS_INFO
public:
    // Copies Source's state; the base refuses ("Cannot assign a X to a Y").
    virtual void Assign(const TPersistent& source);

    // The values of published properties kept without effect (KeptProps.h),
    // by property name.
    const TValue* KeptValue(std::wstring_view name) const;
    virtual void Keep(std::wstring_view name, const TValue& value);
    // Drops the kept references to Object.
    void ForgetKept(const TObject* object);

private:
    std::vector<std::pair<std::wstring_view, TValue>> kept_;
};

}  // namespace kf
