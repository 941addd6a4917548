#pragma once
// What the shell browsing controls hand to OLE drag and drop and to Send To
// targets: the offered clipboard formats with their enumerator, the two
// shell formats (a CF_HDROP file list and a "Shell IDList Array") and the
// drop source and data object over them.
#include <windows.h>

#include <ole2.h>

#include <string>
#include <vector>

#include "controls/ShellItemIds.h"
#include "ui/Application.h"

namespace kf {

// "Shell IDList Array", registered once per process.
CLIPFORMAT ShellIdListFormat();

// A global memory block freed with GlobalFree unless released.
class TGlobalBlock {
public:
    TGlobalBlock() = default;
    explicit TGlobalBlock(HGLOBAL block) : block_(block) {}
    TGlobalBlock(TGlobalBlock&& other) noexcept : block_(other.Release()) {}
    TGlobalBlock& operator=(TGlobalBlock&& other) noexcept;
    ~TGlobalBlock();
    HGLOBAL Get() const { return block_; }
    HGLOBAL Release();

private:
    HGLOBAL block_ = nullptr;
};

class TPTFormatEtcList {
public:
    TPTFormatEtcList() = default;
    TPTFormatEtcList(const TPTFormatEtcList&) = delete;
    TPTFormatEtcList& operator=(const TPTFormatEtcList&) = delete;
    ~TPTFormatEtcList() { Clear(); }
    // Each format for the content, index -1, in global memory.
    void AddFormats(std::initializer_list<CLIPFORMAT> formats);
    // A copy of Entry, with its own copy of any target device.
    void Add(const FORMATETC& entry);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const FORMATETC& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    // S_OK for an offered format in a shared medium; DV_E_TYMED when only
    // the medium differs; DV_E_FORMATETC otherwise or for another aspect.
    HRESULT QueryGetData(const FORMATETC& format) const;

private:
    std::vector<FORMATETC> items_;
};

// An enumerator over a data object's formats. It keeps Owner alive, which
// keeps the list.
HRESULT CreateFormatEnumerator(IUnknown* owner, const TPTFormatEtcList& list, IEnumFORMATETC** result);

// A DROPFILES block of wide names: header, each name with its zero, and one
// more zero. Null when memory runs out.
TGlobalBlock BuildHDrop(const std::vector<std::wstring>& names);
// A CIDA block: the count, the offsets (parent first), the parent's list
// (null counts as the empty list) and each relative list.
TGlobalBlock BuildShellIdList(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& items);
// A new moveable block of the same size and bytes; null when it fails.
HGLOBAL CopyGlobal(HGLOBAL block);

// The drop source of a drag started with Button (MK_LBUTTON, MK_RBUTTON or
// MK_MBUTTON).
class TDropSource_shlvtv : public IDropSource {
public:
    explicit TDropSource_shlvtv(DWORD button) : button_(button) {}
    virtual ~TDropSource_shlvtv() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    STDMETHODIMP GiveFeedback(DWORD effect) override;

private:
    LONG refs_ = 1;
    DWORD button_;
};

// The data of shell items in one parent folder: a "Shell IDList Array" of
// the parent's absolute list and the items' relative lists, and a CF_HDROP
// of their parsing names, offered in that order.
class TShellItemsDataObject : public IDataObject {
public:
    TShellItemsDataObject(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& items,
                          const std::vector<std::wstring>& names);
    virtual ~TShellItemsDataObject() = default;
    // False when a block could not be built; the object then offers nothing.
    bool Valid() const { return formats_.Count() > 0; }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** result) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** result) override;

private:
    LONG refs_ = 1;
    TGlobalBlock hdrop_, idList_;
    TPTFormatEtcList formats_;
};

// The effects that every item of a "Shell IDList Array" allows in its
// folder (copy, move, link as DROPEFFECT_* bits); all three for data in
// other formats or whose items cannot be asked.
DWORD DataObjectDropEffects(IDataObject* data);

// What Target would do with the data at this step of a drag, asked as if
// the drag had just entered it and left again at once (with Over, after a
// DragOver, whose answer is returned): the shell's targets are per item,
// and the item under the pointer can change at every step.
HRESULT ProbeDropTarget(IDropTarget& target, IDataObject* data, DWORD keys, POINTL screen, DWORD& effect, bool over);

// The IDropTarget of a control: each call goes to Owner's method of the same
// name, which takes the effect by reference. The control's life is its own
// (the window registration ends with the window), so the count only
// satisfies COM; nothing Owner throws crosses into OLE.
template <typename Owner>
class TForwardingDropTarget : public IDropTarget {
public:
    explicit TForwardingDropTarget(Owner& owner) : owner_(owner) {}
    virtual ~TForwardingDropTarget() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IDropTarget ? static_cast<IDropTarget*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
        return Guarded(effect, [&](DWORD& e) { return owner_.DragEnter(data, keys, point, e); });
    }
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override {
        return Guarded(effect, [&](DWORD& e) { return owner_.DragOver(keys, point, e); });
    }
    STDMETHODIMP DragLeave() override {
        DWORD none = DROPEFFECT_NONE;
        return Guarded(&none, [&](DWORD&) { return owner_.DragLeave(); });
    }
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
        return Guarded(effect, [&](DWORD& e) { return owner_.Drop(data, keys, point, e); });
    }

private:
    template <typename F>
    static HRESULT Guarded(DWORD* effect, F call) {
        if (!effect) return E_INVALIDARG;
        try {
            return call(*effect);
        } catch (...) {
            *effect = DROPEFFECT_NONE;
            Application().HandleException();
            return E_FAIL;
        }
    }
    Owner& owner_;
};

}  // namespace kf
