#pragma once
// Late-bound automation: an object's properties and methods called by name
// through its IDispatch interface. A failed call raises EOleException with
// the object's own description of the error when it gives one.
#include "engine/platform/ClrException.h"
#include "engine/platform/WmiText.h"

#include <oaidl.h>
#include <wrl/client.h>

#include <initializer_list>
#include <string>

namespace kf {

class TDispatch {
public:
    TDispatch() = default;
    explicit TDispatch(Microsoft::WRL::ComPtr<IDispatch> object) : object_(std::move(object)) {}
    // The object of the class registered under ProgId, created in this
    // process; raises when the class is not registered or cannot be made.
    static TDispatch Create(const std::wstring& progId);
    // The object a VT_DISPATCH value holds; raises for any other value.
    static TDispatch FromVariant(const VARIANT& value);

    bool Empty() const { return !object_; }
    IDispatch* Get() const { return object_.Get(); }
    void Reset() { object_.Reset(); }

    // Args in the order the method declares them.
    void Call(const std::wstring& name, std::initializer_list<const VARIANT*> args, VARIANT* result = nullptr) const;
    void Put(const std::wstring& name, const VARIANT& value) const;
    void Get(const std::wstring& name, VARIANT& value) const;
    // The object a property or a method with Args returns.
    TDispatch Object(const std::wstring& name, std::initializer_list<const VARIANT*> args = {}) const;

private:
    DISPID Id(const std::wstring& name) const;
    void Invoke(const std::wstring& name, WORD flags, DISPPARAMS& params, VARIANT* result) const;
    void InvokeWith(const std::wstring& name, WORD flags, std::initializer_list<const VARIANT*> args,
                    VARIANT* result) const;

    Microsoft::WRL::ComPtr<IDispatch> object_;
};

// A variant argument or property value made from a plain value (a
// Boolean as the automation form, -1 for true).
class TArg {
public:
    explicit TArg(const std::wstring& text);
    explicit TArg(int value);
    explicit TArg(bool value);
    TArg(const TArg&) = delete;
    TArg& operator=(const TArg&) = delete;
    ~TArg() { VariantClear(&value_); }
    const VARIANT* operator&() const { return &value_; }
    const VARIANT& Get() const { return value_; }

private:
    VARIANT value_;
};

}  // namespace kf
