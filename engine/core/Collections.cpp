#include "engine/core/Collections.h"

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace kf {

namespace {

constexpr double kMinLoadFactor = 0.1;
constexpr double kMaxLoadFactor = 7.0;
constexpr uint32_t kFirstGrowthSize = 32;

// Nearest integer, halves to the even neighbour (the default rounding mode).
uint32_t ThresholdFor(uint32_t size, double loadFactor) {
    double threshold = std::nearbyint(size * loadFactor);
    return threshold >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(threshold);
}

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c | 0x20) : c; }

// Lower: each unit of Key is lower-cased first (ASCII keys only).
uint32_t ElfHash(std::wstring_view key, bool lower = false) {
    uint32_t h = 0;
    for (wchar_t c : key) {
        h = (h << 4) + static_cast<uint16_t>(lower ? LowerAscii(c) : c);
        uint32_t g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// Letters, digits and underscores: for keys made of these alone the
// invariant comparison is a comparison of the units (ignoring the case of
// the letters), so it is done here; the system call costs far more.
bool IsPlainKey(std::wstring_view key) {
    return std::all_of(key.begin(), key.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
    });
}

bool CompareInvariant(std::wstring_view a, std::wstring_view b, DWORD flags) {
    return CompareStringW(LOCALE_INVARIANT, flags, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (IsPlainKey(a) && IsPlainKey(b)) return SameTextAscii(a, b);
    return CompareInvariant(a, b, NORM_IGNORECASE);
}
bool EqualsExactly(std::wstring_view a, std::wstring_view b) {
    if (IsPlainKey(a) && IsPlainKey(b)) return a == b;
    return CompareInvariant(a, b, 0);
}

std::wstring AssignError(std::wstring_view source, std::wstring_view dest) {
    return L"Cannot assign a " + std::wstring(source) + L" to a " + std::wstring(dest);
}

// Bounds-checked reader of the record stream: every length is checked
// against the bytes that are actually there before anything is allocated.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }

    std::wstring ReadText() {
        int32_t length = static_cast<int32_t>(ReadUnsigned32());
        if (length < 0) Fail(L"negative text length");
        if (static_cast<uint64_t>(length) * 2 > bytes_.size() - pos_) Fail(L"text runs past the end");
        std::wstring text(static_cast<size_t>(length), L'\0');
        for (wchar_t& c : text) {
            c = static_cast<wchar_t>(Byte(0) | Byte(1) << 8);
            pos_ += 2;
        }
        return text;
    }

private:
    uint32_t ReadUnsigned32() {
        if (bytes_.size() - pos_ < 4) Fail(L"record cut short");
        uint32_t v = Byte(0) | Byte(1) << 8 | Byte(2) << 16 | static_cast<uint32_t>(Byte(3)) << 24;
        pos_ += 4;
        return v;
    }
    uint32_t Byte(size_t offset) const { return static_cast<uint8_t>(bytes_[pos_ + offset]); }
    [[noreturn]] void Fail(const wchar_t* why) const {
        throw EReadError(L"Stream read error: " + std::wstring(why) + L" at byte " + IntToText(pos_));
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

void WriteText(std::ostream& out, std::wstring_view text) {
    uint32_t length = static_cast<uint32_t>(text.size());
    char header[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    out.write(header, 4);
    for (wchar_t c : text) {
        char unit[2] = {char(c & 0xFF), char(static_cast<uint16_t>(c) >> 8)};
        out.write(unit, 2);
    }
}

}  // namespace

// --- TCustomHashTable -------------------------------------------------------

TCustomHashTable::TCustomHashTable(uint32_t capacity, double loadFactor)
    : initialCapacity_(capacity), loadFactor_(loadFactor) {
    if (!(loadFactor >= kMinLoadFactor && loadFactor <= kMaxLoadFactor)) throw EArgumentOutOfRangeException();
    AllocateBuckets(capacity);
}

TCustomHashTable::~TCustomHashTable() { FreeNodes(); }

void TCustomHashTable::RefuseWhileWalked() const {
    if (walkers_ > 0) throw ENotSupportedException(L"Can not modify a collection while iterating");
}

void TCustomHashTable::AllocateBuckets(uint32_t size) {
    buckets_.assign(size, nullptr);
    size_ = size;
    threshold_ = ThresholdFor(size, loadFactor_);
}

void TCustomHashTable::FreeNodes() {
    for (Node*& head : buckets_) {
        while (head) {
            Node* next = head->Next;
            delete head;
            head = next;
        }
    }
    count_ = 0;
}

void TCustomHashTable::Grow() {
    std::vector<Node*> old = std::move(buckets_);
    AllocateBuckets(size_ == 0 ? kFirstGrowthSize : size_ * 2);
    for (Node* node : old) {
        while (node) {
            Node* next = node->Next;
            Node*& head = buckets_[node->Hash % size_];
            node->Next = head;
            head = node;
            node = next;
        }
    }
}

void TCustomHashTable::PutHashed(std::wstring_view key, std::wstring_view value, uint32_t hash) {
    RefuseWhileWalked();
    // Growth is tested before the search, so a mere replacement can grow too.
    if (count_ >= threshold_) Grow();
    Node*& head = buckets_[hash % size_];
    for (Node* node = head; node; node = node->Next) {
        if (node->Hash == hash && keyEquals_(node->Key, key)) {
            node->Value = value;
            return;
        }
    }
    head = new Node{head, hash, std::wstring(key), std::wstring(value)};
    ++count_;
}

const TCustomHashTable::Node* TCustomHashTable::FindNode(std::wstring_view key, uint32_t hash) const {
    if (size_ == 0) return nullptr;
    for (const Node* node = buckets_[hash % size_]; node; node = node->Next)
        if (node->Hash == hash && keyEquals_(node->Key, key)) return node;
    return nullptr;
}

bool TCustomHashTable::TryGetHashed(std::wstring_view key, uint32_t hash, std::wstring& value) const {
    const Node* node = FindNode(key, hash);
    value = node ? node->Value : std::wstring();
    return node != nullptr;
}

bool TCustomHashTable::ContainsHashed(std::wstring_view key, uint32_t hash) const {
    return FindNode(key, hash) != nullptr;
}

const std::wstring* TCustomHashTable::Lookup(std::wstring_view key, uint32_t hash) const {
    const Node* node = FindNode(key, hash);
    return node ? &node->Value : nullptr;
}

void TCustomHashTable::RemoveHashed(std::wstring_view key, uint32_t hash) {
    RefuseWhileWalked();
    if (size_ == 0) return;
    for (Node** link = &buckets_[hash % size_]; *link; link = &(*link)->Next) {
        Node* node = *link;
        if (node->Hash == hash && keyEquals_(node->Key, key)) {
            *link = node->Next;
            --count_;
            delete node;
            return;
        }
    }
}

void TCustomHashTable::Clear() {
    RefuseWhileWalked();
    FreeNodes();
    AllocateBuckets(initialCapacity_);
}

void TCustomHashTable::Assign(const TCustomHashTable* source) {
    if (!source) throw EConvertError(AssignError(L"nil", ClassName()));
    // Assigning a table to itself would clear it before copying.
    if (source != this) source->AssignTo(*this);
}

void TCustomHashTable::AssignTo(TCustomHashTable& dest) const {
    throw EConvertError(AssignError(ClassName(), dest.ClassName()));
}

void TCustomHashTable::LoadFromFile(const std::wstring& fileName) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes))
        throw EEngineError(L"Cannot open file \"" + fileName + L"\" (error " + IntToText(GetLastError()) + L")");
    std::istringstream stream(bytes);
    LoadFromStream(stream);
}

void TCustomHashTable::SaveToFile(const std::wstring& fileName) const {
    std::ostringstream stream;
    SaveToStream(stream);
    SaveWholeFile(fileName, stream.str());
}

// --- TCustomStringHashTable -------------------------------------------------

TCustomStringHashTable::TCustomStringHashTable(bool caseSensitive, uint32_t capacity, double loadFactor)
    : TCustomHashTable(capacity, loadFactor), caseSensitive_(caseSensitive) {
    keyEquals_ = caseSensitive ? EqualsExactly : EqualsIgnoringCase;
}

uint32_t TCustomStringHashTable::HashOf(std::wstring_view key) const {
    if (caseSensitive_) return ElfHash(key);
    return IsAsciiText(key) ? ElfHash(key, true) : ElfHash(LowerCase(key));
}

// --- TStringHashTable -------------------------------------------------------

void TStringHashTable::AddOrSetValue(std::wstring_view key, std::wstring_view value) {
    if (!key.empty()) PutHashed(key, value, HashOf(key));
}

bool TStringHashTable::TryGetValue(std::wstring_view key, std::wstring& value) const {
    return TryGetHashed(key, HashOf(key), value);
}

bool TStringHashTable::ContainsKey(std::wstring_view key) const {
    return !key.empty() && ContainsHashed(key, HashOf(key));
}

void TStringHashTable::Remove(std::wstring_view key) { RemoveHashed(key, HashOf(key)); }

TStringHashTable::TPairEnumerator TStringHashTable::GetEnumerator() const { return TPairEnumerator(*this); }

void TStringHashTable::AssignTo(TCustomHashTable& dest) const {
    auto* target = dynamic_cast<TStringHashTable*>(&dest);
    if (!target) return TCustomHashTable::AssignTo(dest);
    target->Clear();
    for (TPairEnumerator walk(*this); walk.MoveNext();) target->AddOrSetValue(walk.CurrentKey(), walk.CurrentValue());
}

void TStringHashTable::LoadFromStream(std::istream& stream) {
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    std::vector<TPair> pairs;
    for (RecordReader reader(bytes); !reader.AtEnd();) {
        std::wstring key = reader.ReadText();
        pairs.push_back({std::move(key), reader.ReadText()});
    }
    Clear();
    for (const TPair& pair : pairs) AddOrSetValue(pair.Key, pair.Value);
}

void TStringHashTable::SaveToStream(std::ostream& stream) const {
    for (TPairEnumerator walk(*this); walk.MoveNext();) {
        WriteText(stream, walk.CurrentKey());
        WriteText(stream, walk.CurrentValue());
    }
}

// --- THashEnumerator --------------------------------------------------------

THashEnumerator::THashEnumerator(const TCustomHashTable& table) : table_(table) {
    ++table.walkers_;
}

THashEnumerator::~THashEnumerator() { --table_.walkers_; }

bool THashEnumerator::MoveNext() {
    if (current_) current_ = current_->Next;
    while (!current_ && nextBucket_ < table_.size_) current_ = table_.buckets_[nextBucket_++];
    return current_ != nullptr;
}

void THashEnumerator::GetCurrentPair(TStringHashTable::TPair& pair) const {
    pair.Key = current_->Key;
    pair.Value = current_->Value;
}

}  // namespace kf
