#include "engine/VariableManager.h"

#include <algorithm>

namespace kf {

namespace {

constexpr double kStoreLoadFactor = 2.0;

// A stretch of the working text that one replacement inserted, with the
// name whose value it is. Stretches nest; the innermost is the last.
struct Insertion {
    std::wstring name;
    size_t end;  // one past the last inserted character
};

}  // namespace

class TVariableManager::Guard {
public:
    Guard(const TVariableManager& store, bool writing) : store_(store), writing_(writing) { store_.Lock(writing_); }
    ~Guard() { store_.Unlock(writing_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const TVariableManager& store_;
    bool writing_;
};

TVariableManager::TVariableManager(bool caseSensitive, bool lockReads)
    : lockReads_(lockReads), table_(caseSensitive, 0, kStoreLoadFactor) {}

void TVariableManager::Lock(bool writing) const {
    if (writing || lockReads_) lock_.lock();
}

void TVariableManager::Unlock(bool writing) const {
    if (writing || lockReads_) lock_.unlock();
}

bool TVariableManager::TryLock(bool writing) const {
    return !(writing || lockReads_) || lock_.try_lock();
}

std::wstring TVariableManager::GetItem(std::wstring_view varName) const {
    std::wstring value;
    TryLookup(varName, value);
    return value;
}

void TVariableManager::SetItem(std::wstring_view varName, std::wstring_view value) {
    Guard guard(*this, true);
    table_.AddOrSetValue(varName, value);
    NoteChange(varName);
}

bool TVariableManager::Exists(std::wstring_view varName) const {
    Guard guard(*this, false);
    return table_.ContainsKey(varName);
}

void TVariableManager::Delete(std::wstring_view varName) {
    if (varName.empty()) return;
    Guard guard(*this, true);
    table_.Remove(varName);
    NoteChange(varName);
}

void TVariableManager::Watch(std::wstring_view varName) {
    Guard guard(*this, true);
    uint32_t hash = table_.HashOf(varName);
    if (std::find(watchedHashes_.begin(), watchedHashes_.end(), hash) == watchedHashes_.end())
        watchedHashes_.push_back(hash);
}

// Called under the write lock.
void TVariableManager::NoteChange(std::wstring_view name) {
    if (watchedHashes_.empty() || name.empty()) return;
    if (std::find(watchedHashes_.begin(), watchedHashes_.end(), table_.HashOf(name)) != watchedHashes_.end())
        watchedVersion_.fetch_add(1, std::memory_order_release);
}

int TVariableManager::ListNames(std::vector<std::wstring>& list) const { return ListInto(list, false); }
int TVariableManager::ListPairs(std::vector<std::wstring>& list) const { return ListInto(list, true); }

int TVariableManager::ListInto(std::vector<std::wstring>& list, bool withValues) const {
    Guard guard(*this, false);
    list.clear();
    for (auto walk = table_.GetEnumerator(); walk.MoveNext();) {
        list.push_back(walk.CurrentKey());
        if (withValues) list.push_back(walk.CurrentValue());
    }
    return static_cast<int>(list.size());
}

bool TVariableManager::TryLookup(std::wstring_view name, std::wstring& value) const {
    Guard guard(*this, false);
    return !name.empty() && table_.TryGetValue(name, value);
}

std::wstring TVariableManager::Expand(std::wstring_view text) const { return ExpandReferences(text, false); }
std::wstring TVariableManager::ExpandQuoted(std::wstring_view text) const { return ExpandReferences(text, true); }

// The scan resumes at the start of each inserted value, so references inside
// values expand in their turn. A reference whose whole span (both dollar
// signs) lies inside text inserted for the same name would repeat that
// insertion for ever; it is skipped like an unknown name. This bounds the
// nesting by the number of distinct names, so every expansion ends.
std::wstring TVariableManager::ExpandReferences(std::wstring_view text, bool quoted) const {
    std::wstring result(text);
    std::vector<Insertion> open;
    for (size_t pos = 0;;) {
        size_t start = result.find(L'$', pos);
        if (start == std::wstring::npos) break;
        while (!open.empty() && open.back().end <= start) open.pop_back();
        size_t close = result.find(L'$', start + 1);
        std::wstring name = close == std::wstring::npos ? std::wstring() : result.substr(start + 1, close - start - 1);
        auto repeats = [&](const Insertion& outer) { return outer.end > close && table_.KeysEqual(outer.name, name); };
        std::wstring value;
        if (std::any_of(open.begin(), open.end(), repeats) || !TryLookup(name, value)) {
            pos = start + name.size() + 1;
            continue;
        }
        if (quoted) value = L'"' + value + L'"';
        result.replace(start, name.size() + 2, value);
        // Insertions that ended inside the replaced reference are gone; the
        // enclosing ones move with the change of length.
        while (!open.empty() && open.back().end <= close) open.pop_back();
        for (Insertion& outer : open) outer.end = outer.end + value.size() - (name.size() + 2);
        open.push_back({std::move(name), start + value.size()});
        pos = start;
    }
    return result;
}

}  // namespace kf
