#include "engine/core/VariableManager.h"

#include <algorithm>

namespace kf {

namespace {

constexpr double kStoreLoadFactor = 2.0;

// Text still to be scanned: the given text at the bottom of a stack and,
// above it, the value each replacement inserted, the innermost on top. A
// stretch is read from Pos on; one read to its end stays on the stack as
// long as a stretch above it does, since it encloses that one.
struct Stretch {
    std::wstring text;
    size_t pos = 0;
    std::wstring name;  // whose value it is; empty for the given text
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
// values expand in their turn; a reference may also run from an inserted
// value into the text after it. A reference whose whole span (both dollar
// signs) lies inside text inserted for the same name would repeat that
// insertion for ever; it is skipped like an unknown name. This bounds the
// nesting by the number of distinct names, so every expansion ends. The
// result is written once, front to back: the cost follows the length of
// the text and of what is inserted, however many references there are.
std::wstring TVariableManager::ExpandReferences(std::wstring_view text, bool quoted) const {
    std::wstring result;
    result.reserve(text.size());
    std::vector<Stretch> stack;
    stack.push_back({std::wstring(text), 0, {}});
    for (;;) {
        while (!stack.empty() && stack.back().pos == stack.back().text.size()) stack.pop_back();
        if (stack.empty()) break;
        Stretch& top = stack.back();
        const size_t start = top.text.find(L'$', top.pos);
        if (start == std::wstring::npos) {
            result.append(top.text, top.pos);
            top.pos = top.text.size();
            continue;
        }
        result.append(top.text, top.pos, start - top.pos);
        top.pos = start + 1;
        // The name runs to the next dollar sign, through the stretches below.
        std::wstring name;
        size_t at = stack.size() - 1, close = start + 1;
        for (;;) {
            const std::wstring& stretch = stack[at].text;
            const size_t found = stretch.find(L'$', close);
            name.append(stretch, close, found == std::wstring::npos ? std::wstring::npos : found - close);
            if (found != std::wstring::npos) {
                close = found;
                break;
            }
            if (at == 0) {
                close = std::wstring::npos;
                break;
            }
            close = stack[--at].pos;
        }
        if (close == std::wstring::npos) {  // no closing sign: no reference, and none after it
            result += L'$';
            continue;
        }
        // The stretches from the closing sign's down enclose the reference.
        auto repeats = [&] {
            for (size_t i = 0; i <= at; ++i)
                if (!stack[i].name.empty() && table_.KeysEqual(stack[i].name, name)) return true;
            return false;
        };
        std::wstring value;
        stack.resize(at + 1);  // those above were read to their end
        if (repeats() || !TryLookup(name, value)) {
            result += L'$';
            result += name;
            stack[at].pos = close;  // the closing sign may open the next reference
            continue;
        }
        stack[at].pos = close + 1;
        if (quoted) value = L'"' + value + L'"';
        stack.push_back({std::move(value), 0, std::move(name)});
    }
    return result;
}

}  // namespace kf
