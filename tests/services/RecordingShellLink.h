#pragma once
// A shortcut object that records what is asked of it, for the property
// setters: Wine's shortcuts accept property values and keep none of them.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "services/ShortcutProperties.h"

namespace kf::test {

class TRecordingShellLink : public IPersistFile, public IPropertyStore, public IShellLinkDataList {
public:
    TRecordingShellLink() : previous_(SetShellLinkCreator(Create)) { current_ = this; }
    ~TRecordingShellLink() {
        SetShellLinkCreator(previous_);
        current_ = nullptr;
    }
    TRecordingShellLink(const TRecordingShellLink&) = delete;
    TRecordingShellLink& operator=(const TRecordingShellLink&) = delete;

    // "Load <file> <mode>", "SetValue <fmtid> <pid> <vt> <value>", "Commit",
    // "GetFlags", "SetFlags <hex>", "Save <file> <remember>".
    std::vector<std::wstring> Calls;
    // The call whose name starts with this text fails with E_FAIL.
    std::wstring Failing;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IPersist || id == IID_IPersistFile)
            *object = static_cast<IPersistFile*>(this);
        else if (id == IID_IPropertyStore)
            *object = static_cast<IPropertyStore*>(this);
        else if (id == IID_IShellLinkDataList)
            *object = static_cast<IShellLinkDataList*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // Lives on the test's stack: counting is not needed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR file, DWORD mode) override {
        return Record(L"Load " + std::wstring(file) + L" " + std::to_wstring(mode));
    }
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR file, BOOL remember) override {
        return Record(L"Save " + std::wstring(file ? file : L"") + L" " + std::to_wstring(remember));
    }
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) override {
        wchar_t fmtid[40];
        StringFromGUID2(key.fmtid, fmtid, 40);
        std::wstring text = value.vt == VT_LPWSTR ? std::wstring(value.pwszVal)
                            : value.vt == VT_BOOL ? std::to_wstring(value.boolVal)
                                                  : std::to_wstring(value.ulVal);
        return Record(L"SetValue " + std::wstring(fmtid) + L" " + std::to_wstring(key.pid) + L" " +
                      std::to_wstring(value.vt) + L" " + text);
    }
    HRESULT STDMETHODCALLTYPE Commit() override { return Record(L"Commit"); }

    // The link's flags start as Flags.
    DWORD Flags = SLDF_HAS_ARGS;
    HRESULT STDMETHODCALLTYPE AddDataBlock(void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyDataBlock(DWORD, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveDataBlock(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFlags(DWORD* flags) override {
        *flags = Flags;
        return Record(L"GetFlags");
    }
    HRESULT STDMETHODCALLTYPE SetFlags(DWORD flags) override {
        wchar_t hex[16];
        swprintf(hex, 16, L"%X", static_cast<unsigned>(flags));
        return Record(L"SetFlags " + std::wstring(hex));
    }

private:
    static HRESULT Create(REFIID id, void** object) { return current_->QueryInterface(id, object); }
    HRESULT Record(std::wstring call) {
        bool fails = !Failing.empty() && call.starts_with(Failing);
        Calls.push_back(std::move(call));
        return fails ? E_FAIL : S_OK;
    }

    static inline TRecordingShellLink* current_ = nullptr;
    TShellLinkCreator previous_;
};

}  // namespace kf::test
