#pragma once
// A shell context menu of the tests' own, standing in for the shell's where
// Wine's has nothing to show (its commands have no help texts), and the
// steps that drive a shown menu by its keys.
#include <windows.h>

#include <shlobj.h>

#include <initializer_list>
#include <string>

namespace kf::test {

// Two commands with help texts, a separator between them and an empty
// submenu after them.
class THelpTextMenu : public IContextMenu {
public:
    static constexpr const wchar_t* HelpTexts[] = {L"Opens the item.", L"Shows the item's properties."};

    virtual ~THelpTextMenu() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IContextMenu ? this : nullptr;
        if (*object) AddRef();
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;  // the last release frees the count with the object
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT, UINT first, UINT, UINT) override {
        AppendMenuW(menu, MF_STRING, first, L"&Open");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, first + 1, L"P&roperties");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&More");
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 2);
    }
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO*) override { return S_OK; }
    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT*, LPSTR name, UINT size) override {
        if (type != GCS_HELPTEXTW || command >= std::size(HelpTexts)) return E_INVALIDARG;
        lstrcpynW(reinterpret_cast<wchar_t*>(name), HelpTexts[command], static_cast<int>(size));
        return S_OK;
    }

private:
    ULONG refs_ = 1;
};

// Keys for the menu shown next: posted before it opens, they wait in the
// queue until its own loop takes them (posted keys need no focus). Should
// they not close it, it closes after ten seconds rather than never.
class TMenuKeys {
public:
    explicit TMenuKeys(std::initializer_list<WORD> keys) : timer_(SetTimer(nullptr, 0, 10000, &Close)) {
        for (WORD key : keys) PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, key, 0);
    }
    ~TMenuKeys() { KillTimer(nullptr, timer_); }
    TMenuKeys(const TMenuKeys&) = delete;
    TMenuKeys& operator=(const TMenuKeys&) = delete;

private:
    static void CALLBACK Close(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        EndMenu();
    }
    UINT_PTR timer_;
};

}  // namespace kf::test
