#include "ui/Collection.h"

#include "engine/core/Text.h"
#include "ui/UiError.h"

namespace kf {

const TClassInfo& TCollectionItem::StaticClassInfo() {
    static const TClassInfo info{L"TCollectionItem", &TPersistent::StaticClassInfo()};
    return info;
}

int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TCollectionItem::SetIndex(int index) {
    if (int current = Index(); current >= 0 && current != index) collection_->Move(current, index);
}

const TClassInfo& TCollection::StaticClassInfo() {
    static const TClassInfo info{L"TCollection", &TPersistent::StaticClassInfo()};
    return info;
}

TCollectionItem* TCollection::Add() {
    items_.push_back(createItem_(*this));
    Changed();
    return items_.back().get();
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count())
        throw EInvalidOperation(L"List index out of bounds (" + IntToText(index) + L")");
    items_.erase(items_.begin() + index);
    Changed();
}

void TCollection::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw EInvalidOperation(L"List index out of bounds (" + IntToText(from < 0 || from >= Count() ? from : to) + L")");
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
    Changed();
}

void TCollection::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

void TCollection::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) OnChange(this);
}

}  // namespace kf
