#pragma once
// Chained hash tables of texts: the table under the variable store and the
// engine's plain keyed tables. The mechanics (buckets, growth, removal, the
// walking guard) sit in TCustomHashTable; TCustomStringHashTable adds the
// hash and the case rule of text keys; TStringHashTable maps text to text
// and adds a stream format of counted UTF-16 texts.
//
// The tables take no lock of their own: a caller that shares one between
// threads locks around it (TVariableManager does).
#include "engine/core/EngineError.h"
#include "engine/core/ReadError.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class EArgumentOutOfRangeException : public EEngineError {
public:
    EArgumentOutOfRangeException() : EEngineError(L"Argument out of range") {}
};

class ENotSupportedException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

class THashEnumerator;

class TCustomHashTable {
public:
    struct Node {
        Node* Next;
        uint32_t Hash;
        std::wstring Key;
        std::wstring Value;
    };
    using KeyEqualsFunc = bool (*)(std::wstring_view, std::wstring_view);

    // LoadFactor outside 0.1 to 7.0 raises EArgumentOutOfRangeException.
    TCustomHashTable(uint32_t capacity, double loadFactor);
    virtual ~TCustomHashTable();
    TCustomHashTable(const TCustomHashTable&) = delete;
    TCustomHashTable& operator=(const TCustomHashTable&) = delete;

    virtual const wchar_t* ClassName() const = 0;

    // Insert, or replace the value of an equal key (the key keeps the
    // spelling of its first insertion).
    void PutHashed(std::wstring_view key, std::wstring_view value, uint32_t hash);
    bool TryGetHashed(std::wstring_view key, uint32_t hash, std::wstring& value) const;
    bool ContainsHashed(std::wstring_view key, uint32_t hash) const;
    // The stored value, or null when the key is absent.
    const std::wstring* Lookup(std::wstring_view key, uint32_t hash) const;
    void RemoveHashed(std::wstring_view key, uint32_t hash);
    void Clear();

    // A null source raises EConvertError; the source's AssignTo does the work.
    void Assign(const TCustomHashTable* source);
    virtual void AssignTo(TCustomHashTable& dest) const;

    virtual void LoadFromStream(std::istream& stream) = 0;
    virtual void SaveToStream(std::ostream& stream) const = 0;
    // Reads while denying other writers; raises EEngineError when the file
    // cannot be opened.
    void LoadFromFile(const std::wstring& fileName);
    // Replaces the file as a whole (written beside it, then moved over it).
    void SaveToFile(const std::wstring& fileName) const;

    int64_t Count() const { return count_; }
    uint32_t Size() const { return size_; }

protected:
    KeyEqualsFunc keyEquals_ = nullptr;

private:
    friend class THashEnumerator;

    const Node* FindNode(std::wstring_view key, uint32_t hash) const;
    void RefuseWhileWalked() const;
    void Grow();
    void AllocateBuckets(uint32_t size);
    void FreeNodes();

    int64_t count_ = 0;
    uint32_t initialCapacity_;
    // Number of live enumerators: every one of them guards the table.
    mutable int walkers_ = 0;
    double loadFactor_;
    uint32_t threshold_ = 0;
    std::vector<Node*> buckets_;
    uint32_t size_ = 0;
};

class TCustomStringHashTable : public TCustomHashTable {
public:
    // Case-insensitive tables hash the lower-cased key and compare with the
    // invariant locale ignoring case.
    TCustomStringHashTable(bool caseSensitive, uint32_t capacity, double loadFactor);

    uint32_t HashOf(std::wstring_view key) const;
    bool KeysEqual(std::wstring_view a, std::wstring_view b) const { return keyEquals_(a, b); }

private:
    bool caseSensitive_;
};

class TStringHashTable : public TCustomStringHashTable {
public:
    struct TPair {
        std::wstring Key;
        std::wstring Value;
    };
    using TPairEnumerator = THashEnumerator;

    explicit TStringHashTable(bool caseSensitive = false, uint32_t capacity = 0, double loadFactor = 2.0)
        : TCustomStringHashTable(caseSensitive, capacity, loadFactor) {}

    const wchar_t* ClassName() const override { return L"TStringHashTable"; }

    // An empty key is ignored.
    void AddOrSetValue(std::wstring_view key, std::wstring_view value);
    // Value is empty when the key is absent.
    bool TryGetValue(std::wstring_view key, std::wstring& value) const;
    bool ContainsKey(std::wstring_view key) const;
    void Remove(std::wstring_view key);
    TPairEnumerator GetEnumerator() const;

    void AssignTo(TCustomHashTable& dest) const override;
    // Records of key and value, each a signed 32-bit little-endian count of
    // UTF-16 units followed by the units; no header. The loader replaces the
    // content only when the whole stream is well formed, else it raises
    // EReadError and the table stays as it was.
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) const override;
};

// Walks a table bucket by bucket, each chain from its head. While any
// enumerator of a table exists, the table refuses to be changed.
class THashEnumerator {
public:
    explicit THashEnumerator(const TCustomHashTable& table);
    ~THashEnumerator();
    THashEnumerator(const THashEnumerator&) = delete;
    THashEnumerator& operator=(const THashEnumerator&) = delete;

    bool MoveNext();
    void GetCurrentPair(TStringHashTable::TPair& pair) const;
    const std::wstring& CurrentKey() const { return current_->Key; }
    const std::wstring& CurrentValue() const { return current_->Value; }

private:
    const TCustomHashTable::Node* current_ = nullptr;
    const TCustomHashTable& table_;
    uint32_t nextBucket_ = 0;
};

}  // namespace kf
