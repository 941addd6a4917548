#pragma once
// The errors of failed calls on COM and .NET objects. A failed call raises
// with the object's own error text: a .NET object's exception message (the
// inner exception's for a failure inside a method it invoked), another
// object's error description, else the system's text for the result code.
#include "engine/platform/OleError.h"

#include <oaidl.h>
#include <wrl/client.h>

#include <string>

namespace kf {

// A failure that the object described through its error information.
class EOleException : public EOleSysError {
public:
    EOleException(HRESULT result, const std::wstring& description, std::wstring source = {},
                  std::wstring helpFile = {}, DWORD helpContext = 0);
    const std::wstring& Source() const { return source_; }
    const std::wstring& HelpFile() const { return helpFile_; }
    DWORD HelpContext() const { return helpContext_; }

private:
    std::wstring source_, helpFile_;
    DWORD helpContext_;
};

// A failure that a .NET exception object reported; the object is kept.
class EClrException : public EOleSysError {
public:
    EClrException(HRESULT result, const std::wstring& message, Microsoft::WRL::ComPtr<IDispatch> exception);
    IDispatch* Exception() const { return exception_.Get(); }

private:
    Microsoft::WRL::ComPtr<IDispatch> exception_;
};

// Raises the error of a failed call (OleCheck's road), from the calling
// thread's error information, which it takes.
[[noreturn]] void RaiseSafecallError(HRESULT result);

}  // namespace kf
