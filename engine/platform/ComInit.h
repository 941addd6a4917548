#pragma once
// COM for the calling thread for the lifetime of an object: initialised on
// construction and uninitialised on destruction when this object's call
// initialised it (a thread already in another apartment keeps its own).
#include <objbase.h>

namespace kf {

class TComInit {
public:
    explicit TComInit(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    TComInit(const TComInit&) = delete;
    TComInit& operator=(const TComInit&) = delete;
    ~TComInit() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }

private:
    HRESULT result_;
};

}  // namespace kf
