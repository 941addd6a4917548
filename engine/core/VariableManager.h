#pragma once
// The store of script variables: names to texts under one re-entrant lock,
// and the expansion of variable references ("$NAME$") inside texts.
#include "engine/core/Collections.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TVariableManager {
public:
    TVariableManager(bool caseSensitive, bool lockReads);
    TVariableManager(const TVariableManager&) = delete;
    TVariableManager& operator=(const TVariableManager&) = delete;

    // Empty for an absent or empty name.
    std::wstring GetItem(std::wstring_view varName) const;
    // Insert or replace; an empty name is ignored.
    void SetItem(std::wstring_view varName, std::wstring_view value);
    void Add(std::wstring_view varName, std::wstring_view value) { SetItem(varName, value); }
    bool Exists(std::wstring_view varName) const;
    void Delete(std::wstring_view varName);
    // Every name, or name, value, name, value..., in the table's walking order.
    int ListNames(std::vector<std::wstring>& list) const;
    int ListPairs(std::vector<std::wstring>& list) const;

    // Writes and deletions of watched names advance WatchedVersion(), so
    // that a reader deriving state from a few variables can tell when to
    // read them again. Names are told apart by hash alone: a write to
    // another name of the same hash advances it too, which costs only a
    // needless re-read.
    void Watch(std::wstring_view varName);
    uint64_t WatchedVersion() const { return watchedVersion_.load(std::memory_order_acquire); }

    // Each reference to a held name is replaced by its value (ExpandQuoted:
    // by the value in double quotes), and references inside inserted values
    // are expanded in turn. Every lookup takes the lock on its own. A
    // reference that lies inside text its own name inserted is left as
    // written: that is how self-reference (X = "x$X$", or X = "$Y$" with
    // Y = "$X$") ends instead of growing or cycling for ever.
    std::wstring Expand(std::wstring_view text) const;
    std::wstring ExpandQuoted(std::wstring_view text) const;

    // Enter and leave the lock when Writing is set or reads are locked.
    void Lock(bool writing) const;
    void Unlock(bool writing) const;
    // As Lock, but never waits; false when another thread holds the lock.
    bool TryLock(bool writing) const;
    // For callers that work on the table directly under Lock.
    TStringHashTable& Table() { return table_; }

private:
    class Guard;
    std::wstring ExpandReferences(std::wstring_view text, bool quoted) const;
    bool TryLookup(std::wstring_view name, std::wstring& value) const;
    void NoteChange(std::wstring_view name);
    int ListInto(std::vector<std::wstring>& list, bool withValues) const;

    mutable std::recursive_mutex lock_;
    bool lockReads_;
    TStringHashTable table_;
    std::vector<uint32_t> watchedHashes_;
    std::atomic<uint64_t> watchedVersion_{0};
};

}  // namespace kf
