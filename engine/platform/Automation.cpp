#include "engine/platform/Automation.h"

#include "engine/core/Text.h"
#include "engine/platform/Bstr.h"
#include "engine/platform/SystemError.h"

#include <vector>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// The object's description of a raised error, or the system's text of its code.
[[noreturn]] void RaiseInvokeError(const std::wstring& name, HRESULT result, EXCEPINFO& info) {
    if (result == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    HRESULT code = result == DISP_E_EXCEPTION && info.scode ? info.scode : result;
    std::wstring message = info.bstrDescription ? Trim(info.bstrDescription) : std::wstring();
    std::wstring source = info.bstrSource ? info.bstrSource : L"";
    std::wstring helpFile = info.bstrHelpFile ? info.bstrHelpFile : L"";
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    if (message.empty()) message = Trim(SystemErrorText(static_cast<unsigned long>(code)));
    if (message.empty()) message = L"Automation call \"" + name + L"\" failed";
    throw EOleException(code, message, std::move(source), std::move(helpFile), info.dwHelpContext);
}

}  // namespace

TDispatch TDispatch::Create(const std::wstring& progId) {
    CLSID id;
    HRESULT found = CLSIDFromProgID(progId.c_str(), &id);
    if (FAILED(found)) throw EOleException(found, L"Invalid class string: " + progId);
    ComPtr<IDispatch> object;
    HRESULT made = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object));
    if (FAILED(made)) throw EOleException(made, Trim(SystemErrorText(static_cast<unsigned long>(made))));
    return TDispatch(std::move(object));
}

TDispatch TDispatch::FromVariant(const VARIANT& value) {
    if (value.vt != VT_DISPATCH || !value.pdispVal) throw EOleException(DISP_E_TYPEMISMATCH, L"No automation object");
    return TDispatch(ComPtr<IDispatch>(value.pdispVal));
}

DISPID TDispatch::Id(const std::wstring& name) const {
    if (!object_) throw EOleException(E_POINTER, L"No automation object");
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    HRESULT found = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found)) throw EOleException(found, L"Unknown name \"" + name + L"\"");
    return id;
}

void TDispatch::Invoke(const std::wstring& name, WORD flags, DISPPARAMS& params, VARIANT* result) const {
    DISPID id = Id(name);
    EXCEPINFO info{};
    UINT argumentError = 0;
    HRESULT called = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &argumentError);
    if (FAILED(called)) RaiseInvokeError(name, called, info);
}

void TDispatch::Call(const std::wstring& name, std::initializer_list<const VARIANT*> args, VARIANT* result) const {
    InvokeWith(name, DISPATCH_METHOD, args, result);
}

void TDispatch::InvokeWith(const std::wstring& name, WORD flags, std::initializer_list<const VARIANT*> args,
                           VARIANT* result) const {
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed;
    for (auto arg = std::rbegin(args); arg != std::rend(args); ++arg) reversed.push_back(**arg);
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Invoke(name, flags, params, result);
}

void TDispatch::Put(const std::wstring& name, const VARIANT& value) const {
    VARIANT argument = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    Invoke(name, DISPATCH_PROPERTYPUT, params, nullptr);
}

void TDispatch::Get(const std::wstring& name, VARIANT& value) const {
    VariantClear(&value);
    InvokeWith(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &value);
}

TDispatch TDispatch::Object(const std::wstring& name, std::initializer_list<const VARIANT*> args) const {
    TVariant value;
    InvokeWith(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &value);
    return FromVariant(value.Get());
}

TArg::TArg(const std::wstring& text) {
    VariantInit(&value_);
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

TArg::TArg(int value) {
    VariantInit(&value_);
    value_.vt = VT_I4;
    value_.lVal = value;
}

TArg::TArg(bool value) {
    VariantInit(&value_);
    value_.vt = VT_BOOL;
    value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace kf
