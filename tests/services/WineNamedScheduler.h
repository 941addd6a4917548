#pragma once
// Wine's Task Scheduler refuses work-item names with a dot and adds ".job"
// itself, where Windows takes the file name with ".job". This scheduler
// records each call's name as the engine passed it and hands Wine's own
// scheduler the name without ".job", so that the rest runs on real Wine
// tasks. Failing makes the call of that name fail with E_FAIL.
#include <windows.h>

#include <mstask.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "services/TaskScheduler.h"

namespace kf::test {

class TWineNamedScheduler : public ITaskScheduler {
public:
    TWineNamedScheduler() : previous_(SetTaskSchedulerCreator(Create)) { current_ = this; }
    ~TWineNamedScheduler() {
        SetTaskSchedulerCreator(previous_);
        current_ = nullptr;
    }
    TWineNamedScheduler(const TWineNamedScheduler&) = delete;
    TWineNamedScheduler& operator=(const TWineNamedScheduler&) = delete;

    std::vector<std::wstring> Calls;  // "Activate x.job", "NewWorkItem x.job", "Delete x.job", "SetTargetComputer x"
    std::wstring Failing;             // a call name: "NewWorkItem", ...

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id != IID_IUnknown && id != IID_ITaskScheduler) return *object = nullptr, E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetTargetComputer(LPCWSTR name) override {
        return Record(L"SetTargetComputer", name ? name : L"(null)") ? E_FAIL : wine_->SetTargetComputer(name);
    }
    HRESULT STDMETHODCALLTYPE GetTargetComputer(LPWSTR* name) override { return wine_->GetTargetComputer(name); }
    HRESULT STDMETHODCALLTYPE Enum(IEnumWorkItems** items) override { return wine_->Enum(items); }
    HRESULT STDMETHODCALLTYPE Activate(LPCWSTR name, REFIID id, IUnknown** unknown) override {
        return Record(L"Activate", name) ? E_FAIL : wine_->Activate(WineName(name).c_str(), id, unknown);
    }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR name) override {
        return Record(L"Delete", name) ? E_FAIL : wine_->Delete(WineName(name).c_str());
    }
    HRESULT STDMETHODCALLTYPE NewWorkItem(LPCWSTR name, REFCLSID type, REFIID id, IUnknown** unknown) override {
        return Record(L"NewWorkItem", name) ? E_FAIL : wine_->NewWorkItem(WineName(name).c_str(), type, id, unknown);
    }
    HRESULT STDMETHODCALLTYPE AddWorkItem(LPCWSTR, IScheduledWorkItem*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsOfType(LPCWSTR, REFIID) override { return E_NOTIMPL; }

private:
    static HRESULT Create(ITaskScheduler** scheduler) {
        HRESULT result = CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                                          reinterpret_cast<void**>(current_->wine_.ReleaseAndGetAddressOf()));
        *scheduler = SUCCEEDED(result) ? current_ : nullptr;
        return result;
    }
    static std::wstring WineName(const std::wstring& name) { return TaskNameWithoutJob(name); }
    // True when the call is to fail.
    bool Record(const std::wstring& call, const std::wstring& name) {
        Calls.push_back(call + L" " + name);
        return call == Failing;
    }

    static inline TWineNamedScheduler* current_ = nullptr;
    TTaskSchedulerCreator previous_;
    Microsoft::WRL::ComPtr<ITaskScheduler> wine_;
};

}  // namespace kf::test
