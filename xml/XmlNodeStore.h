#pragma once
// Where one document keeps its nodes: records of 24 bytes in chunks that
// never move, linked to each other by 32-bit numbers; their texts in chunks
// of their own, and each name once. A record finds its store from its own
// address (a chunk starts on a 64 KB boundary and names its store), so a
// node holds no pointer to its document. A node taken out of the tree stays
// in its chunk until the document goes: nothing is freed before the store.
#include "xml/JxTextStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kf::xml {

class TXMLNode;

inline constexpr uint32_t kNoNode = 0xFFFFFFFF;
inline constexpr uint32_t kNoText = 0xFFFFFFFF;  // the empty text

// Texts that stay where they are put: a handle names a chunk and a place
// in it, where a length (one unit, two for a length from 32,768 on) comes
// before the characters.
class TTextArena {
public:
    uint32_t Add(std::wstring_view text);
    std::wstring_view At(uint32_t handle) const;

private:
    static constexpr size_t kChunkUnits = 0x8000;
    std::vector<std::unique_ptr<wchar_t[]>> chunks_;
    size_t used_ = kChunkUnits;  // of the chunk being filled
    size_t last_ = SIZE_MAX;     // the index of that chunk, none at first
};

// Each name once: a node keeps its name's number (below 2^28).
class TNameTable {
public:
    explicit TNameTable(TTextArena& texts);
    uint32_t Intern(std::wstring_view name);
    std::wstring_view At(uint32_t id) const { return texts_.At(handles_[id]); }

private:
    TTextArena& texts_;
    std::vector<uint32_t> handles_;
    std::unordered_map<std::wstring_view, uint32_t> ids_;
};

class TXMLParseError {
public:
    int code = 0;
    int position = 0;
    int line = 0;
    int column = 0;
    std::wstring message;
    std::wstring sourceLine;
    std::wstring sourceName;
};

// What a document holds beside its nodes.
struct TDocumentState {
    uint32_t Doctype = kNoNode;
    TXMLParseError ParseError;
    bool KeepWhitespace = true;
    std::wstring SourceName;
    unsigned UndeclaredCodePage = kCodePageUtf8;
    std::optional<size_t> InvalidByte;
};

class TNodeStore : public std::enable_shared_from_this<TNodeStore> {
public:
    TNodeStore();
    ~TNodeStore();
    TNodeStore(const TNodeStore&) = delete;
    TNodeStore& operator=(const TNodeStore&) = delete;

    // A new node with no links; the first one made is the document.
    TXMLNode& NewNode(uint8_t type, uint32_t name, uint32_t value);
    TXMLNode& At(uint32_t index) const;
    TXMLNode* Find(uint32_t index) const { return index == kNoNode ? nullptr : &At(index); }
    static TNodeStore& Of(const TXMLNode& node);
    static uint32_t IndexOf(const TXMLNode& node);

    TTextArena Texts;
    TNameTable Names{Texts};
    TDocumentState Document;
    // Counts the changes of every child and attribute list, so that a list's
    // cached place knows when it is out of date.
    uint64_t Version = 0;

private:
    struct TChunk;
    std::vector<TChunk*> chunks_;
    uint32_t count_ = 0;
};

}  // namespace kf::xml
