#pragma once
// Ordered lists of the security library's objects. Each list has its own
// re-entrant lock, may keep its items ordered by a compare function, keeps a
// membership record per item (position, previous position, change type and
// the selected, focused and marked flags) and tells its handlers before and
// after every addition and deletion. The access list is such a list.
#include "engine/platform/SecurityBasic.h"

#include <memory>
#include <vector>

namespace kf {

class TICustomBasicList;
using IBasic = std::shared_ptr<TIBasic>;
using ICustomBasicList = std::shared_ptr<TICustomBasicList>;

// Handlers get the list, the item, whether the change is still to come, its
// type and the item's old and new positions (-1 where it has none).
using TIListChangeEvent = void (*)(TICustomBasicList& list, const IBasic& item, bool beforeChange,
                                   TChangeType changeType, int oldIndex, int index);
struct TIListChangeEventOO {
    void (*Code)(void* data, TICustomBasicList& list, const IBasic& item, bool beforeChange, TChangeType changeType,
                 int oldIndex, int index);
    void* Data;
    bool operator==(const TIListChangeEventOO&) const = default;
};
// Below, equal to or above 0 as A sorts before, with or after B.
using TSortFunction = int (*)(TICustomBasicList& list, const IBasic& a, const IBasic& b, DWORD data);

// One item's membership of one list.
struct TBasicItemInfo {
    const TIList* List;
    int Index;
    int OldIndex = -1;
    TChangeType ChangeType = lctNew;
    bool Selected = false;
    bool Focused = false;
    bool Marked = false;
};

class TIList : public TIBasic {
public:
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetSelectedCount() const { return selectedCount_; }
    IBasic GetFocusedItem() const { return focusedItem_; }
    IBasic GetLinkedObject() const { return linkedObject_; }
    void SetLinkedObject(IBasic object) { linkedObject_ = std::move(object); }
    void Lock() { lock_.Enter(); }
    void Unlock() { lock_.Leave(); }

    virtual void Pack() = 0;
    virtual bool GetSortAscending() const = 0;
    virtual DWORD GetSortData() const = 0;
    virtual bool SetSortAscending(bool ascending) = 0;
    virtual bool SetSortData(DWORD data) = 0;
    virtual bool SetCapacity(int capacity) = 0;
    virtual bool Delete(int index) = 0;
    // Removes every item.
    virtual void Clear();

protected:
    using TIBasic::TIBasic;
    TICriticalSection& Section() { return lock_; }

    int count_ = 0;
    int capacity_ = 0;

private:
    friend class TIBasic;

    TICriticalSection lock_;
    int selectedCount_ = 0;
    IBasic focusedItem_;
    IBasic linkedObject_;
};

class TICustomBasicList : public TIList {
public:
    explicit TICustomBasicList(bool valid = true, DWORD code = 0, std::wstring text = {});
    // Handlers hear nothing of the removals.
    ~TICustomBasicList() override;

    void Pack() override;
    bool GetSortAscending() const override { return sortAscending_; }
    DWORD GetSortData() const override { return sortData_; }
    bool SetSortAscending(bool ascending) override;
    bool SetSortData(DWORD data) override;
    bool SetCapacity(int capacity) override;
    // False (0x10002) for an index outside the items.
    bool Delete(int index) override;

    // Raises EEngineError for an index outside the items.
    IBasic GetItem(int index) const;
    TSortFunction GetSortFunction() const { return sortFunction_; }
    // Keeps the data and sorts ascending.
    bool SetSortFunction(TSortFunction function);
    // Whether a function is set.
    bool GetSort(TSortFunction& function, bool& ascending, DWORD& data) const;
    // Re-sorts when any part changed; false on an invalid list.
    bool SetSort(TSortFunction function, bool ascending, DWORD data);
    // The item's position: a sorted list puts it before the first item that
    // does not sort before it, another at the end. An item already held
    // keeps its position; a missing one records 87 and gives -1.
    virtual int Add(const IBasic& item);
    // Clamped to the end; below 0 records 0x10002 and gives -1.
    virtual int Insert(const IBasic& item, int index);
    void MarkAllDeleted();
    // Deletes the empty slots and the items marked deleted.
    void PurgeDeleted();

    // A handler is added once; removing one that is not there records 2.
    bool AddChangeEvent(TIListChangeEvent handler);
    bool AddChangeEventMethod(TIListChangeEventOO handler);
    bool RemoveChangeEvent(TIListChangeEvent handler);
    bool RemoveChangeEventMethod(TIListChangeEventOO handler);

protected:
    // The item at Index, which the caller has checked.
    const IBasic& ItemAt(int index) const { return items_[static_cast<size_t>(index)]; }

private:
    // Deletes the items from Capacity on and resizes, whatever the validity.
    void Resize(int capacity);
    void Grow();
    // Puts Item at Index (at most the count) with a new membership.
    int Place(const IBasic& item, int index);
    // Takes out the item at Index (checked by the caller), telling the
    // handlers, and ends its membership.
    void Remove(int index);
    int SortedPosition(const IBasic& item);
    // Records the positions of the items from Index on after they moved.
    void Renumber(int from);
    bool Sort();
    void FireChange(const IBasic& item, bool beforeChange, TChangeType type, int oldIndex, int index);

    std::vector<TIListChangeEvent> changeEvents_;
    std::vector<TIListChangeEventOO> changeEventsOO_;
    // Both as long as the capacity; slots from the count on are empty.
    std::vector<IBasic> items_;
    std::vector<std::shared_ptr<TBasicItemInfo>> itemInfos_;
    TSortFunction sortFunction_ = nullptr;
    bool sortAscending_ = true;
    DWORD sortData_ = 0;
};

}  // namespace kf
