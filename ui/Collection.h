#pragma once
// Collections: an owned, ordered list of items of one class, each with
// published properties of its own (list-view columns, status panels).
// Form files carry them as a collection value of the owning property.
#include <memory>
#include <vector>

#include "ui/ClassInfo.h"

namespace kf {

class TCollection;

class TCollectionItem : public TPersistent {
    KF_CLASS_INFO
public:
    explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
    TCollection* Collection() const { return collection_; }
    int Index() const;
    // Moves the item to place Index of its collection.
    void SetIndex(int index);
    // How editors name the item: its class name unless the item has a
    // name of its own.
    virtual std::wstring DisplayName() const { return std::wstring(ClassName()); }

private:
    TCollection* collection_;
};

class TCollection : public TPersistent {
    KF_CLASS_INFO
public:
    using TItemFactory = std::unique_ptr<TCollectionItem> (*)(TCollection&);
    // Owner: the object whose property this collection is (may be none).
    TCollection(TPersistent* owner, TItemFactory createItem) : owner_(owner), createItem_(createItem) {}

    TPersistent* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TCollectionItem* Add();
    void Delete(int index);
    // Moves the item at From to place To, the ones between shifting.
    void Move(int from, int to);
    void Clear();
    int IndexOf(const TCollectionItem* item) const;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    TNotifyEvent OnChange;

private:
    void Changed();

    TPersistent* owner_;
    TItemFactory createItem_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int updateCount_ = 0;
};

// The factory of a collection whose items are of class Item.
template <typename Item>
std::unique_ptr<TCollectionItem> CreateCollectionItem(TCollection& collection) {
    return std::make_unique<Item>(&collection);
}

}  // namespace kf

namespace kf {
inline constexpr TTypeInfo TypeCollection = ClassTypeInfo(L"TCollection", &TCollection::StaticClassInfo);
}  // namespace kf
