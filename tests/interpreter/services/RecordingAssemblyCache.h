#pragma once
// A global assembly cache that records what it was asked (Wine has none),
// handed out in place of the framework's through SetCreateAssemblyCache.
#include "engine/platform/LibFusion.h"

#include <string>
#include <vector>

namespace kf::test {

// Every call answers Result; an uninstall also gives Disposition.
class TRecordingCache : public IAssemblyCache {
public:
    struct TCall {
        std::wstring Kind, Target, Identifier, Data;
        DWORD Flags = 0;
        bool Referenced = false, OpaqueScheme = false;
    };
    std::vector<TCall> Calls;
    HRESULT Result = S_OK;
    ULONG Disposition = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE UninstallAssembly(DWORD flags, LPCWSTR name, LPCFUSION_INSTALL_REFERENCE reference,
                                                ULONG* disposition) override {
        if (disposition) *disposition = Disposition;
        return Record(L"uninstall", flags, name, reference);
    }
    HRESULT STDMETHODCALLTYPE QueryAssemblyInfo(DWORD, LPCWSTR, ASSEMBLY_INFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAssemblyCacheItem(DWORD, PVOID, IAssemblyCacheItem**, LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateAssemblyScavenger(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InstallAssembly(DWORD flags, LPCWSTR path, LPCFUSION_INSTALL_REFERENCE reference) override {
        return Record(L"install", flags, path, reference);
    }
    void Clear() {
        Calls.clear();
        Result = S_OK;
        Disposition = 0;
    }

private:
    HRESULT Record(const wchar_t* kind, DWORD flags, LPCWSTR target, LPCFUSION_INSTALL_REFERENCE reference) {
        TCall call{kind, target, L"", L"", flags, reference != nullptr};
        if (reference) {
            constexpr GUID kOpaque = {0x2ec93463, 0xb0c3, 0x45e1, {0x83, 0x64, 0x32, 0x7e, 0x96, 0xae, 0xa8, 0x56}};
            call.OpaqueScheme = IsEqualGUID(reference->guidScheme, kOpaque) && reference->cbSize == sizeof *reference;
            call.Identifier = reference->szIdentifier;
            call.Data = reference->szNonCannonicalData;
        }
        Calls.push_back(call);
        return Result;
    }
};

inline TRecordingCache recordingCache;

inline HRESULT WINAPI CreateRecordingCache(IAssemblyCache** cache, DWORD) {
    *cache = &recordingCache;
    return S_OK;
}

}  // namespace kf::test
