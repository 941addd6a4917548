#include "engine/platform/ClrException.h"

#include "engine/platform/Bstr.h"

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// mscorlib's _Exception, the interface every .NET exception object has.
constexpr IID kClrExceptionInterface = {0xB36B5C63, 0x42EF, 0x38BC, {0xA0, 0x7E, 0x0B, 0x34, 0xC9, 0x8F, 0x16, 0x4A}};
// COR_E_APPDOMAINUNLOADED: reported like any other failure.
constexpr HRESULT kAppDomainUnloaded = static_cast<HRESULT>(0x80131014);
// COR_E_TARGETINVOCATION: the method the object invoked failed.
constexpr HRESULT kTargetInvocation = static_cast<HRESULT>(0x80131604);

// A property of a .NET object, read through its automation interface; a
// failure to read it raises.
VARIANT Property(IDispatch& object, const wchar_t* name) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    OleCheck(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    DISPPARAMS none{};
    VARIANT value;
    VariantInit(&value);
    OleCheck(object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
    return value;
}

std::wstring MessageOf(IDispatch& exception) {
    VARIANT value = Property(exception, L"Message");
    std::wstring message = value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
    VariantClear(&value);
    return message;
}

ComPtr<IDispatch> InnerException(IDispatch& exception) {
    VARIANT value = Property(exception, L"InnerException");
    ComPtr<IDispatch> inner;
    if ((value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) && value.punkVal)
        value.punkVal->QueryInterface(kClrExceptionInterface, reinterpret_cast<void**>(inner.GetAddressOf()));
    VariantClear(&value);
    return inner;
}

std::wstring Text(HRESULT (STDMETHODCALLTYPE IErrorInfo::*get)(BSTR*), IErrorInfo& info) {
    TBstr text;
    return SUCCEEDED((info.*get)(text.Receive())) ? text.Text() : std::wstring();
}

}  // namespace

EOleException::EOleException(HRESULT result, const std::wstring& description, std::wstring source,
                             std::wstring helpFile, DWORD helpContext)
    : EOleSysError(result, description), source_(std::move(source)), helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

EClrException::EClrException(HRESULT result, const std::wstring& message, ComPtr<IDispatch> exception)
    : EOleSysError(result, message), exception_(std::move(exception)) {}

void RaiseSafecallError(HRESULT result) {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) throw EOleSysError(result);
    ComPtr<IDispatch> exception;
    if (result == kAppDomainUnloaded ||
        FAILED(info->QueryInterface(kClrExceptionInterface, reinterpret_cast<void**>(exception.GetAddressOf())))) {
        DWORD helpContext = 0;
        info->GetHelpContext(&helpContext);
        throw EOleException(result, Text(&IErrorInfo::GetDescription, *info.Get()),
                            Text(&IErrorInfo::GetSource, *info.Get()), Text(&IErrorInfo::GetHelpFile, *info.Get()),
                            helpContext);
    }
    ComPtr<IDispatch> inner = result == kTargetInvocation ? InnerException(*exception.Get()) : nullptr;
    throw EClrException(result, MessageOf(inner ? *inner.Get() : *exception.Get()), exception);
}

}  // namespace kf
