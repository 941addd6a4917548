#include "engine/platform/ItemList.h"

#include "engine/core/EngineError.h"

#include <algorithm>
#include <numeric>

namespace kf {

namespace {

constexpr wchar_t kInvalidIndex[] = L"Invalid index.";

template <typename T>
bool RemoveEvery(std::vector<T>& handlers, const T& handler) {
    bool found = false;
    for (size_t i = handlers.size(); i-- > 0;) {
        if (!(handlers[i] == handler)) continue;
        // The last handler takes the freed slot.
        handlers[i] = handlers.back();
        handlers.pop_back();
        found = true;
    }
    return found;
}

}  // namespace

// The item side of a membership.

TBasicItemInfo* TIBasic::FindInfo(const TIList& list) const {
    for (const auto& info : listInfos_)
        if (info->List == &list) return info.get();
    return nullptr;
}

TBasicItemInfo* TIBasic::InfoIn(const TIList& list) {
    TBasicItemInfo* info = FindInfo(list);
    if (!info) SetErrorCode(ERROR_FILE_NOT_FOUND);
    return info;
}

int TIBasic::GetIndexIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info ? info->Index : -1;
}

int TIBasic::GetOldIndexIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info ? info->OldIndex : -1;
}

TChangeType TIBasic::GetChangeTypeIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info ? info->ChangeType : lctUnchanged;
}

bool TIBasic::GetSelectedIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info && info->Selected;
}

bool TIBasic::GetFocusedIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info && info->Focused;
}

bool TIBasic::GetMarkedIn(const TIList& list) {
    const TBasicItemInfo* info = InfoIn(list);
    return info && info->Marked;
}

void TIBasic::SetSelectedIn(TIList& list, bool selected) {
    TBasicItemInfo* info = InfoIn(list);
    if (!info || info->Selected == selected) return;
    info->Selected = selected;
    list.selectedCount_ += selected ? 1 : -1;
}

void TIBasic::SetFocusedIn(TIList& list, bool focused) {
    TBasicItemInfo* info = InfoIn(list);
    if (!info) return;
    info->Focused = focused;
    if (focused) list.focusedItem_ = shared_from_this();
    else if (list.focusedItem_.get() == this) list.focusedItem_.reset();
}

void TIBasic::SetMarkedIn(TIList& list, bool marked) {
    if (TBasicItemInfo* info = InfoIn(list)) info->Marked = marked;
}

void TIList::Clear() { SetCapacity(0); }

TICustomBasicList::TICustomBasicList(bool valid, DWORD code, std::wstring text)
    : TIList(valid, code, std::move(text)) {}

TICustomBasicList::~TICustomBasicList() {
    changeEvents_.clear();
    changeEventsOO_.clear();
    TSectionLock hold(Section());
    Resize(0);
}

IBasic TICustomBasicList::GetItem(int index) const {
    if (index < 0 || index >= count_) throw EEngineError(L"Index out of range.");
    return ItemAt(index);
}

void TICustomBasicList::FireChange(const IBasic& item, bool beforeChange, TChangeType type, int oldIndex,
                                   int index) {
    // A handler may add or remove handlers.
    auto procedures = changeEvents_;
    auto methods = changeEventsOO_;
    for (TIListChangeEvent handler : procedures) handler(*this, item, beforeChange, type, oldIndex, index);
    for (const auto& handler : methods) handler.Code(handler.Data, *this, item, beforeChange, type, oldIndex, index);
}

void TICustomBasicList::Grow() {
    int capacity = capacity_ > 7 ? capacity_ + capacity_ / 2 : 16;
    items_.resize(static_cast<size_t>(capacity));
    itemInfos_.resize(static_cast<size_t>(capacity));
    capacity_ = capacity;
}

void TICustomBasicList::Renumber(int from) {
    for (int i = from; i < count_; ++i) {
        TBasicItemInfo* info = itemInfos_[static_cast<size_t>(i)].get();
        if (!info || info->Index == i) continue;
        info->OldIndex = info->Index;
        info->Index = i;
    }
}

int TICustomBasicList::Place(const IBasic& item, int index) {
    IBasic held = item;  // the item lives through its handlers
    FireChange(held, true, lctNew, -1, index);
    if (count_ == capacity_) Grow();
    auto info = std::make_shared<TBasicItemInfo>(TBasicItemInfo{this, index});
    const auto at = static_cast<ptrdiff_t>(index);
    items_.pop_back();
    items_.insert(items_.begin() + at, held);
    itemInfos_.pop_back();
    itemInfos_.insert(itemInfos_.begin() + at, info);
    held->listInfos_.push_back(std::move(info));
    ++count_;
    Renumber(index + 1);
    FireChange(held, false, lctNew, -1, index);
    return index;
}

int TICustomBasicList::SortedPosition(const IBasic& item) {
    for (int i = 0; i < count_; ++i) {
        const IBasic& existing = ItemAt(i);
        if (!existing) return i;
        int order = sortAscending_ ? sortFunction_(*this, existing, item, sortData_)
                                   : sortFunction_(*this, item, existing, sortData_);
        if (order >= 0) return i;
    }
    return count_;
}

int TICustomBasicList::Add(const IBasic& item) {
    if (!CheckValid()) return -1;
    TSectionLock hold(Section());
    if (!item) return SetErrorCode(ERROR_INVALID_PARAMETER), -1;
    if (const TBasicItemInfo* held = item->FindInfo(*this)) return held->Index;
    return Place(item, sortFunction_ && count_ > 0 ? SortedPosition(item) : count_);
}

int TICustomBasicList::Insert(const IBasic& item, int index) {
    if (!CheckValid()) return -1;
    TSectionLock hold(Section());
    if (!item) return SetErrorCode(ERROR_INVALID_PARAMETER), -1;
    if (index < 0) return SetError(kErrorInvalidIndex, kInvalidIndex), -1;
    if (const TBasicItemInfo* held = item->FindInfo(*this)) return held->Index;
    return Place(item, std::min(index, count_));
}

bool TICustomBasicList::Delete(int index) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    if (index < 0 || index >= count_) return SetError(kErrorInvalidIndex, kInvalidIndex);
    Remove(index);
    return true;
}

void TICustomBasicList::Remove(int index) {
    IBasic item = ItemAt(index);
    std::shared_ptr<TBasicItemInfo> info = itemInfos_[static_cast<size_t>(index)];
    if (item) {
        FireChange(item, true, lctDeleted, index, -1);
        item->SetSelectedIn(*this, false);
        item->SetFocusedIn(*this, false);
        item->SetMarkedIn(*this, false);
    }
    if (info) *info = TBasicItemInfo{this, -1, index, lctDeleted};
    const auto at = static_cast<ptrdiff_t>(index);
    items_.erase(items_.begin() + at);
    items_.emplace_back();
    itemInfos_.erase(itemInfos_.begin() + at);
    itemInfos_.emplace_back();
    --count_;
    Renumber(index);
    if (item) {
        FireChange(item, false, lctDeleted, index, -1);
        std::erase(item->listInfos_, info);
    }
}

void TICustomBasicList::Resize(int capacity) {
    for (int i = count_ - 1; i >= capacity; --i) Remove(i);
    items_.resize(static_cast<size_t>(capacity));
    itemInfos_.resize(static_cast<size_t>(capacity));
    capacity_ = capacity;
    count_ = std::min(count_, capacity);
}

bool TICustomBasicList::SetCapacity(int capacity) {
    if (!CheckValid()) return false;
    if (capacity < 0) return SetError(kErrorInvalidIndex, kInvalidIndex);
    TSectionLock hold(Section());
    if (capacity == capacity_) return true;
    // Items past the new end go through the list's own deletion.
    for (int i = count_ - 1; i >= capacity; --i) Delete(i);
    Resize(capacity);
    return SetErrorCode(0);
}

void TICustomBasicList::Pack() {
    if (!CheckValid()) return;
    TSectionLock hold(Section());
    for (int i = count_ - 1; i >= 0; --i)
        if (!ItemAt(i)) Delete(i);
    SetCapacity(count_);
}

bool TICustomBasicList::Sort() {
    std::vector<size_t> order(static_cast<size_t>(count_));
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const IBasic& first = items_[sortAscending_ ? a : b];
        const IBasic& second = items_[sortAscending_ ? b : a];
        return sortFunction_(*this, first, second, sortData_) < 0;
    });
    if (std::is_sorted(order.begin(), order.end())) return false;
    std::vector<IBasic> items;
    std::vector<std::shared_ptr<TBasicItemInfo>> infos;
    for (size_t from : order) {
        items.push_back(std::move(items_[from]));
        infos.push_back(std::move(itemInfos_[from]));
    }
    std::move(items.begin(), items.end(), items_.begin());
    std::move(infos.begin(), infos.end(), itemInfos_.begin());
    return true;
}

bool TICustomBasicList::SetSort(TSortFunction function, bool ascending, DWORD data) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    if (function == sortFunction_ && ascending == sortAscending_ && data == sortData_) return true;
    sortFunction_ = function;
    sortAscending_ = ascending;
    sortData_ = data;
    if (sortFunction_ && count_ > 0 && Sort()) Renumber(0);
    return true;
}

bool TICustomBasicList::SetSortFunction(TSortFunction function) { return SetSort(function, true, sortData_); }
bool TICustomBasicList::SetSortAscending(bool ascending) { return SetSort(sortFunction_, ascending, sortData_); }
bool TICustomBasicList::SetSortData(DWORD data) { return SetSort(sortFunction_, sortAscending_, data); }

bool TICustomBasicList::GetSort(TSortFunction& function, bool& ascending, DWORD& data) const {
    function = sortFunction_;
    ascending = sortAscending_;
    data = sortData_;
    return function != nullptr;
}

void TICustomBasicList::MarkAllDeleted() {
    if (!CheckValid()) return;
    TSectionLock hold(Section());
    for (int i = 0; i < count_; ++i)
        if (const auto& info = itemInfos_[static_cast<size_t>(i)]) info->ChangeType = lctDeleted;
}

void TICustomBasicList::PurgeDeleted() {
    if (!CheckValid()) return;
    TSectionLock hold(Section());
    for (int i = count_ - 1; i >= 0; --i) {
        const auto& info = itemInfos_[static_cast<size_t>(i)];
        if (!info || info->ChangeType == lctDeleted) Delete(i);
    }
}

bool TICustomBasicList::AddChangeEvent(TIListChangeEvent handler) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    if (std::find(changeEvents_.begin(), changeEvents_.end(), handler) == changeEvents_.end())
        changeEvents_.push_back(handler);
    return true;
}

bool TICustomBasicList::AddChangeEventMethod(TIListChangeEventOO handler) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    if (std::find(changeEventsOO_.begin(), changeEventsOO_.end(), handler) == changeEventsOO_.end())
        changeEventsOO_.push_back(handler);
    return true;
}

bool TICustomBasicList::RemoveChangeEvent(TIListChangeEvent handler) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    return RemoveEvery(changeEvents_, handler) || SetErrorCode(ERROR_FILE_NOT_FOUND);
}

bool TICustomBasicList::RemoveChangeEventMethod(TIListChangeEventOO handler) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    return RemoveEvery(changeEventsOO_, handler) || SetErrorCode(ERROR_FILE_NOT_FOUND);
}

}  // namespace kf
