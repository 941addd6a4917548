#include "html/ImageCache.h"

#include "engine/core/Text.h"

namespace kf {

std::wstring TStringBitmapList::Key(std::wstring_view name) { return UpperCase(Trim(name)); }

TBitmapItem* TStringBitmapList::GetObject(std::wstring_view name) const {
    auto found = items_.find(Key(name));
    return found == items_.end() ? nullptr : found->second.get();
}

TBitmapItem& TStringBitmapList::AddImageItem(std::wstring_view name, std::unique_ptr<TBitmapItem> item) {
    auto& entry = items_[Key(name)];
    if (!entry) entry = std::move(item);
    ++entry->Users;
    return *entry;
}

TBitmapItem* TStringBitmapList::UseImage(std::wstring_view name) {
    TBitmapItem* item = GetObject(name);
    if (item) {
        item->IdleLoads = 0;
        ++item->Users;
    }
    return item;
}

void TStringBitmapList::ReleaseImage(std::wstring_view name) {
    if (TBitmapItem* item = GetObject(name)) --item->Users;
}

void TStringBitmapList::AgeAndPurge() {
    for (auto& [name, item] : items_) ++item->IdleLoads;
    DropUnused(cacheLimit_);
}

void TStringBitmapList::SetCacheLimit(int limit) {
    DropUnused(limit);
    cacheLimit_ = limit;
}

void TStringBitmapList::DropUnused(int limit) {
    std::erase_if(items_, [limit](const auto& entry) { return entry.second->IdleLoads > limit && entry.second->Users < 1; });
}

}  // namespace kf
