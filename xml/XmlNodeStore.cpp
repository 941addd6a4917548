#include "xml/XmlNodeStore.h"

#include "xml/XmlDom.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace kf::xml {

// Texts ---------------------------------------------------------------------

namespace {

constexpr size_t kOffsetBits = 15;  // kChunkUnits is 2^15
constexpr size_t kMaxChunks = size_t(1) << (32 - kOffsetBits);
constexpr size_t kShortLength = 0x8000;

size_t PrefixUnits(size_t length) { return length < kShortLength ? 1 : 2; }

}  // namespace

uint32_t TTextArena::Add(std::wstring_view text) {
    if (text.empty()) return kNoText;
    if (text.size() >= size_t(1) << 31) throw std::bad_alloc();
    const size_t units = PrefixUnits(text.size()) + text.size();
    size_t chunk = last_, offset = used_;
    if (units > kChunkUnits - used_) {
        // A new chunk; one for a text longer than a chunk is that text's
        // alone, and the chunk being filled stays the one to fill.
        if (chunks_.size() >= kMaxChunks - 1) throw std::bad_alloc();
        chunks_.emplace_back(new wchar_t[std::max(units, kChunkUnits)]);
        chunk = chunks_.size() - 1;
        offset = 0;
        if (units < kChunkUnits) {
            last_ = chunk;
            used_ = 0;
        }
    }
    wchar_t* at = chunks_[chunk].get() + offset;
    if (text.size() < kShortLength) {
        *at++ = static_cast<wchar_t>(text.size());
    } else {
        *at++ = static_cast<wchar_t>(0x8000 | (text.size() >> 16));
        *at++ = static_cast<wchar_t>(text.size() & 0xFFFF);
    }
    std::memcpy(at, text.data(), text.size() * sizeof(wchar_t));
    if (chunk == last_) used_ = offset + units;
    return static_cast<uint32_t>(chunk << kOffsetBits | offset);
}

std::wstring_view TTextArena::At(uint32_t handle) const {
    if (handle == kNoText) return {};
    const wchar_t* at = chunks_[handle >> kOffsetBits].get() + (handle & (kChunkUnits - 1));
    size_t length = *at++;
    if (length & 0x8000) length = (length & 0x7FFF) << 16 | static_cast<uint16_t>(*at++);
    return {at, length};
}

TNameTable::TNameTable(TTextArena& texts) : texts_(texts) { Intern(L""); }

uint32_t TNameTable::Intern(std::wstring_view name) {
    if (auto found = ids_.find(name); found != ids_.end()) return found->second;
    if (handles_.size() >= (size_t(1) << 28)) throw std::bad_alloc();
    const uint32_t handle = texts_.Add(name);
    const auto id = static_cast<uint32_t>(handles_.size());
    handles_.push_back(handle);
    ids_.emplace(texts_.At(handle), id);
    return id;
}

// Nodes ---------------------------------------------------------------------

// A chunk is one allocation of the system's granularity (64 KB), which
// starts on a boundary of its size: a record's address, rounded down,
// is its chunk's.
struct TNodeStore::TChunk {
    static constexpr size_t kBytes = 0x10000;
    static constexpr size_t kHeader = 16;
    static constexpr uint32_t kRecords = (kBytes - kHeader) / sizeof(TXMLNode);

    TNodeStore* Store;
    uint32_t First;  // the index of its first record

    TXMLNode* Records() { return reinterpret_cast<TXMLNode*>(reinterpret_cast<char*>(this) + kHeader); }
    static TChunk* Of(const TXMLNode& node) {
        return reinterpret_cast<TChunk*>(reinterpret_cast<uintptr_t>(&node) & ~(kBytes - 1));
    }
};

TNodeStore::TNodeStore() = default;

TNodeStore::~TNodeStore() {
    for (TChunk* chunk : chunks_) VirtualFree(chunk, 0, MEM_RELEASE);
}

TXMLNode& TNodeStore::NewNode(uint8_t type, uint32_t name, uint32_t value) {
    if (count_ % TChunk::kRecords == 0) {
        if (count_ >= kNoNode - TChunk::kRecords) throw std::bad_alloc();
        chunks_.reserve(chunks_.size() + 1);
        void* memory = VirtualAlloc(nullptr, TChunk::kBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!memory || reinterpret_cast<uintptr_t>(memory) % TChunk::kBytes != 0) {
            if (memory) VirtualFree(memory, 0, MEM_RELEASE);
            throw std::bad_alloc();
        }
        chunks_.push_back(new (memory) TChunk{this, count_});
    }
    TXMLNode* node = new (chunks_.back()->Records() + count_ % TChunk::kRecords) TXMLNode();
    ++count_;
    node->kindAndName_ = type | name << 4;
    node->value_ = value;
    return *node;
}

TXMLNode& TNodeStore::At(uint32_t index) const {
    return chunks_[index / TChunk::kRecords]->Records()[index % TChunk::kRecords];
}

void TNodeStore::NoteChange(uint32_t index, bool own) {
    std::vector<TSourceSpan>& spans = Document.Form.Spans;
    if (spans.empty()) return;
    if (own && index < spans.size()) spans[index].Changed = true;
    for (; index != kNoNode; index = At(index).parent_)
        if (index < spans.size()) spans[index].Touched = true;
}

TNodeStore& TNodeStore::Of(const TXMLNode& node) { return *TChunk::Of(node)->Store; }

uint32_t TNodeStore::IndexOf(const TXMLNode& node) {
    TChunk* chunk = TChunk::Of(node);
    return chunk->First + static_cast<uint32_t>(&node - chunk->Records());
}

}  // namespace kf::xml
