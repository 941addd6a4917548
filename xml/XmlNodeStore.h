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

// Where a node read from a file stands in the file's text (in UTF-16
// units), and whether anything of it changed since. An attribute's span
// takes the white space before it in; an element's parts let a save keep
// its tags where only its attributes or its content changed.
struct TSourceSpan {
    uint32_t Start = 0, End = 0;
    uint32_t NameEnd = 0;    // of an element: the end of "<name"
    uint32_t TailStart = 0;  // of an element: the end of its last attribute, or of its name
    uint32_t TagEnd = 0;     // of an element: the end of its start tag, its End when it has no end tag
    uint32_t CloseStart = 0; // of an element with an end tag: where it begins
    bool Read = false;       // false for a node made after the load
    bool Changed = false;    // its name or value
    bool Touched = false;    // it, its attributes or anything below it
};

// What a save keeps of the file a document was read from, where asked to
// before the load: the encoding it was read in and the form of its bytes,
// the usual line end of the file for the line breaks a save makes, and, where
// its white space is kept, the text of every node no edit changed.
struct TFileForm {
    bool Keep = false;
    unsigned CodePage = kCodePageUtf8;  // the one the file was read in
    TUnicodeForm Unicode;
    std::wstring LineEnd = L"\r\n";
    std::wstring Source;              // the decoded text, while Spans are kept
    std::vector<TSourceSpan> Spans;   // by node index
};

// What a document holds beside its nodes.
struct TDocumentState {
    uint32_t Doctype = kNoNode;
    TXMLParseError ParseError;
    bool KeepWhitespace = true;
    std::wstring SourceName;
    unsigned UndeclaredCodePage = kCodePageUtf8;
    std::optional<size_t> InvalidByte;
    TFileForm Form;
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
    // Notes a change of the node's name or value (Own), or of its children
    // or attributes, in the spans of the file it was read from.
    void NoteChange(uint32_t index, bool own);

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
