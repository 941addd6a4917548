#include "controls/ShellDataObjects.h"

#include <shlobj.h>

#include <cstring>

namespace kf {

namespace {

// Reference counting and QueryInterface of an object with one interface.
template <typename I>
HRESULT QueryOne(I* self, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(I)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

template <typename T>
ULONG ReleaseRef(T* self, LONG& refs) {
    LONG left = InterlockedDecrement(&refs);
    if (left == 0) delete self;
    return static_cast<ULONG>(left);
}

TGlobalBlock AllocateBlock(size_t size) {
    return TGlobalBlock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
}

// Writes into a block while it is locked.
class TLockedBlock {
public:
    explicit TLockedBlock(HGLOBAL block) : block_(block), data_(static_cast<uint8_t*>(GlobalLock(block))) {}
    ~TLockedBlock() {
        if (data_) GlobalUnlock(block_);
    }
    uint8_t* Data() const { return data_; }

private:
    HGLOBAL block_;
    uint8_t* data_;
};

class TFormatEnumerator : public IEnumFORMATETC {
public:
    TFormatEnumerator(IUnknown* owner, const TPTFormatEtcList& list, int index)
        : owner_(owner), list_(list), index_(index) {}
    virtual ~TFormatEnumerator() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryOne<IEnumFORMATETC>(this, iid, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseRef(this, refs_); }

    STDMETHODIMP Next(ULONG count, FORMATETC* records, ULONG* fetched) override {
        ULONG n = 0;
        for (; n < count && index_ < list_.Count(); ++n) records[n] = list_.Item(index_++);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        if (count > static_cast<ULONG>(list_.Count() - index_)) {
            index_ = list_.Count();
            return S_FALSE;
        }
        index_ += static_cast<int>(count);
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        index_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumFORMATETC** result) override {
        if (!result) return E_POINTER;
        *result = new TFormatEnumerator(owner_.Get(), list_, index_);
        return S_OK;
    }

private:
    LONG refs_ = 1;
    ComPtr<IUnknown> owner_;
    const TPTFormatEtcList& list_;
    int index_;
};

}  // namespace

CLIPFORMAT ShellIdListFormat() {
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Shell IDList Array"));
    return format;
}

TGlobalBlock& TGlobalBlock::operator=(TGlobalBlock&& other) noexcept {
    if (this != &other) {
        if (block_) GlobalFree(block_);
        block_ = other.Release();
    }
    return *this;
}

TGlobalBlock::~TGlobalBlock() {
    if (block_) GlobalFree(block_);
}

HGLOBAL TGlobalBlock::Release() {
    HGLOBAL block = block_;
    block_ = nullptr;
    return block;
}

void TPTFormatEtcList::AddFormats(std::initializer_list<CLIPFORMAT> formats) {
    for (CLIPFORMAT format : formats) Add({format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
}

void TPTFormatEtcList::Add(const FORMATETC& entry) {
    FORMATETC copy = entry;
    if (entry.ptd) {
        copy.ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(entry.ptd->tdSize));
        if (!copy.ptd) throw std::bad_alloc();
        std::memcpy(copy.ptd, entry.ptd, entry.ptd->tdSize);
    }
    items_.push_back(copy);
}

void TPTFormatEtcList::Clear() {
    for (FORMATETC& entry : items_) CoTaskMemFree(entry.ptd);
    items_.clear();
}

HRESULT TPTFormatEtcList::QueryGetData(const FORMATETC& format) const {
    if (format.dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
    bool offered = false;
    for (const FORMATETC& entry : items_) {
        if (entry.cfFormat != format.cfFormat) continue;
        if (entry.tymed & format.tymed) return S_OK;
        offered = true;
    }
    return offered ? DV_E_TYMED : DV_E_FORMATETC;
}

HRESULT CreateFormatEnumerator(IUnknown* owner, const TPTFormatEtcList& list, IEnumFORMATETC** result) {
    if (!result) return E_POINTER;
    *result = new TFormatEnumerator(owner, list, 0);
    return S_OK;
}

TGlobalBlock BuildHDrop(const std::vector<std::wstring>& names) {
    size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& name : names) size += (name.size() + 1) * sizeof(wchar_t);
    TGlobalBlock block = AllocateBlock(size);
    if (!block.Get()) return block;
    TLockedBlock locked(block.Get());
    if (!locked.Data()) return {};
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(locked.Data(), &header, sizeof header);
    uint8_t* out = locked.Data() + sizeof header;
    for (const std::wstring& name : names) {
        std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        out += (name.size() + 1) * sizeof(wchar_t);
    }
    return block;
}

TGlobalBlock BuildShellIdList(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& items) {
    TIdList empty;
    if (!parent) parent = (empty = CopyIdList(nullptr)).get();
    std::vector<LPCITEMIDLIST> lists{parent};
    lists.insert(lists.end(), items.begin(), items.end());
    size_t size = 4 * (lists.size() + 1);
    for (LPCITEMIDLIST list : lists) size += IdListSize(list);
    TGlobalBlock block = AllocateBlock(size);
    if (!block.Get()) return block;
    TLockedBlock locked(block.Get());
    if (!locked.Data()) return {};
    const auto count = static_cast<uint32_t>(items.size());
    std::memcpy(locked.Data(), &count, 4);
    auto offset = static_cast<uint32_t>(4 * (lists.size() + 1));
    for (size_t i = 0; i < lists.size(); ++i) {
        auto bytes = IdListBytes(lists[i]);
        std::memcpy(locked.Data() + 4 * (i + 1), &offset, 4);
        std::memcpy(locked.Data() + offset, bytes.data(), bytes.size());
        offset += static_cast<uint32_t>(bytes.size());
    }
    return block;
}

namespace {

// The lists of a CIDA block that came from another program: every offset
// and list is checked against the block's size.
bool ReadShellIdList(HGLOBAL block, TIdList& parent, std::vector<TIdList>& items) {
    const size_t size = GlobalSize(block);
    TLockedBlock locked(block);
    if (!locked.Data() || size < 8) return false;
    const std::span<const uint8_t> bytes(locked.Data(), size);
    uint32_t count;
    std::memcpy(&count, bytes.data(), 4);
    if (count == 0 || count > (size - 8) / 4) return false;
    for (uint32_t i = 0; i <= count; ++i) {
        uint32_t offset;
        std::memcpy(&offset, bytes.data() + 4 * (i + 1), 4);
        if (offset >= size) return false;
        TIdList list = IdListFromBytes(bytes.subspan(offset));
        if (!list) return false;
        if (i == 0) parent = std::move(list);
        else items.push_back(std::move(list));
    }
    return true;
}

}  // namespace

DWORD DataObjectDropEffects(IDataObject* data) {
    constexpr DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    FORMATETC format{ShellIdListFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return all;
    TIdList parent;
    std::vector<TIdList> items;
    const bool read = medium.tymed == TYMED_HGLOBAL && ReadShellIdList(medium.hGlobal, parent, items);
    ReleaseStgMedium(&medium);
    ComPtr<IShellFolder> folder;
    if (!read || FAILED(BindToFolder(parent.get(), folder))) return all;
    std::vector<LPCITEMIDLIST> lists;
    for (const TIdList& item : items) lists.push_back(item.get());
    SFGAOF attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (FAILED(folder->GetAttributesOf(static_cast<UINT>(lists.size()), lists.data(), &attributes))) return all;
    return all & attributes;
}

HGLOBAL CopyGlobal(HGLOBAL block) {
    size_t size = GlobalSize(block);
    TGlobalBlock copy = AllocateBlock(size);
    if (!copy.Get()) return nullptr;
    const void* source = GlobalLock(block);
    TLockedBlock target(copy.Get());
    if (source && target.Data()) std::memcpy(target.Data(), source, size);
    if (source) GlobalUnlock(block);
    return source && target.Data() ? copy.Release() : nullptr;
}

STDMETHODIMP TDropSource_shlvtv::QueryInterface(REFIID iid, void** object) {
    return QueryOne<IDropSource>(this, iid, object);
}
STDMETHODIMP_(ULONG) TDropSource_shlvtv::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
STDMETHODIMP_(ULONG) TDropSource_shlvtv::Release() { return ReleaseRef(this, refs_); }

STDMETHODIMP TDropSource_shlvtv::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    const DWORD buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    if (escapePressed || (keyState & buttons & ~button_)) return DRAGDROP_S_CANCEL;
    return (keyState & button_) ? S_OK : DRAGDROP_S_DROP;
}

STDMETHODIMP TDropSource_shlvtv::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

TShellItemsDataObject::TShellItemsDataObject(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& items,
                                             const std::vector<std::wstring>& names)
    : hdrop_(BuildHDrop(names)), idList_(BuildShellIdList(parent, items)) {
    if (hdrop_.Get() && idList_.Get()) formats_.AddFormats({ShellIdListFormat(), CF_HDROP});
}

STDMETHODIMP TShellItemsDataObject::QueryInterface(REFIID iid, void** object) {
    return QueryOne<IDataObject>(this, iid, object);
}
STDMETHODIMP_(ULONG) TShellItemsDataObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
STDMETHODIMP_(ULONG) TShellItemsDataObject::Release() { return ReleaseRef(this, refs_); }

STDMETHODIMP TShellItemsDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_POINTER;
    HRESULT result = formats_.QueryGetData(*format);
    if (FAILED(result)) return result;
    HGLOBAL source = format->cfFormat == CF_HDROP ? hdrop_.Get() : idList_.Get();
    HGLOBAL copy = CopyGlobal(source);
    if (!copy) return E_OUTOFMEMORY;
    *medium = {};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    return S_OK;
}

STDMETHODIMP TShellItemsDataObject::QueryGetData(FORMATETC* format) {
    return format ? formats_.QueryGetData(*format) : E_POINTER;
}

STDMETHODIMP TShellItemsDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TShellItemsDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return CreateFormatEnumerator(this, formats_, result);
}

STDMETHODIMP TShellItemsDataObject::EnumDAdvise(IEnumSTATDATA** result) {
    if (result) *result = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT ProbeDropTarget(IDropTarget& target, IDataObject* data, DWORD keys, POINTL screen, DWORD& effect, bool over) {
    DWORD entered = effect;
    HRESULT result = target.DragEnter(data, keys, screen, over ? &entered : &effect);
    if (over) result = target.DragOver(keys, screen, &effect);
    target.DragLeave();
    return result;
}

}  // namespace kf
