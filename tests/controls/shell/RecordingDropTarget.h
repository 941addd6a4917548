#pragma once
// A drop target that records what it is asked, standing in for the shell's
// own targets of the shell controls' items, and the data of a file as a
// shell drag from elsewhere brings it.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "controls/ShellDataObjects.h"
#include "engine/core/Text.h"
#include "ui/Control.h"

namespace kf::test {

// What a drop target was asked: by whom, what, with which keys and effect.
struct TCall {
    std::wstring Target, Method;
    DWORD Keys = 0, Effect = 0;
    POINTL Point{};
    bool operator==(const TCall& o) const {
        return Target == o.Target && Method == o.Method && Keys == o.Keys && Effect == o.Effect;
    }
};
inline std::ostream& operator<<(std::ostream& out, const TCall& c) {
    return out << WideToUtf8(c.Target + L"." + c.Method) << " keys " << c.Keys << " effect " << c.Effect;
}

// Answers every step with the asked effect cut to Answer.
class TRecordingTarget : public IDropTarget {
public:
    TRecordingTarget(std::wstring name, std::vector<TCall>& log, DWORD answer)
        : name_(std::move(name)), log_(log), answer_(answer) {}
    virtual ~TRecordingTarget() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IDropTarget ? this : nullptr;
        if (*object) AddRef();
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;  // the last release frees the count with the object
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP DragEnter(IDataObject*, DWORD keys, POINTL point, DWORD* effect) override {
        return Answer(L"DragEnter", keys, point, effect);
    }
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override {
        return Answer(L"DragOver", keys, point, effect);
    }
    STDMETHODIMP DragLeave() override {
        log_.push_back({name_, L"DragLeave"});
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject*, DWORD keys, POINTL point, DWORD* effect) override {
        return Answer(L"Drop", keys, point, effect);
    }

private:
    HRESULT Answer(const wchar_t* method, DWORD keys, POINTL point, DWORD* effect) {
        log_.push_back({name_, method, keys, *effect, point});
        *effect &= answer_;
        return S_OK;
    }
    std::wstring name_;
    std::vector<TCall>& log_;
    DWORD answer_;
    ULONG refs_ = 1;
};

// The data of the file at Path, as a shell drag would bring it.
inline ComPtr<IDataObject> ShellFileData(const std::wstring& path) {
    TIdList absolute;
    if (FAILED(PathToIdList(path, absolute))) return nullptr;
    TPTIdListArray items(absolute.get());
    TIdList parent = items.GetAncestor(1), last = items.Item(items.Count() - 1);
    ComPtr<IDataObject> data;
    data.Attach(new TShellItemsDataObject(parent.get(), {last.get()}, {path}));
    return data;
}

// The files of a drag's data (CF_HDROP).
inline std::vector<std::wstring> DraggedFiles(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::vector<std::wstring> files;
    if (!data || FAILED(data->GetData(&format, &medium))) return files;
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    for (UINT i = 0, count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < count; ++i) {
        wchar_t name[MAX_PATH] = {};
        DragQueryFileW(drop, i, name, MAX_PATH);
        files.push_back(name);
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return files;
}

// Counts the steps of a drag and answers a drop with DropAnswer; of a drag
// out, notes its button, files and offered effects (and leaves the effects
// AllowedAnswer when set) and how it ended.
struct DragEvents : TObject {
    int drags = 0;
    HRESULT dropAnswer = S_OK;
    void Drag(TObject*, IDataObject*, DWORD, POINT, DWORD&, HRESULT&) { ++drags; }
    void Drop(TObject*, IDataObject*, DWORD, POINT, DWORD&, HRESULT& result) { result = dropAnswer; }

    std::vector<TMouseButton> starts;
    std::vector<std::wstring> files;
    DWORD offered = 0;
    std::function<void()> duringStart;
    std::vector<std::pair<HRESULT, DWORD>> ends;
    void Start(TObject*, TMouseButton button, IDataObject* data, DWORD& allowed) {
        starts.push_back(button);
        files = DraggedFiles(data);
        offered = allowed;
        if (duringStart) duringStart();
    }
    void Complete(TObject*, HRESULT result, DWORD effect) { ends.emplace_back(result, effect); }
};


inline constexpr DWORD AllDropEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

}  // namespace kf::test
