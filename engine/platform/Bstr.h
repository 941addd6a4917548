#pragma once
// An owned automation text (BSTR). Passwords pass through it too, so its
// memory is wiped before it is freed.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace kf {

class TBstr {
public:
    TBstr() = default;
    explicit TBstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~TBstr() {
        if (value_) SecureZeroMemory(value_, SysStringByteLen(value_));
        SysFreeString(value_);
    }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    BSTR Get() const { return value_; }
    // For a call that hands out a text (the object must be empty).
    BSTR* Receive() { return &value_; }
    std::wstring Text() const { return value_ ? std::wstring(value_, SysStringLen(value_)) : std::wstring(); }

private:
    BSTR value_ = nullptr;
};

}  // namespace kf
