#pragma once
// The XML document model: one class per node kind, node lists and
// attribute maps, and a document that creates its nodes, loads itself
// (XmlReader.cpp) and saves itself (XmlWriter.cpp).
//
// Every node lives in its document's store (XmlNodeStore.h) as a small
// record, and a reference to a node shares the ownership of the whole
// store: a node taken out of the tree keeps its document alive, and no
// reference ever points at a freed node. A node is in at most one child
// list, and its parent link always names that list's owner; an element's
// attributes are a list of their own, whose nodes have no parent. Nesting
// is limited to kMaxXmlDepth in reading, writing and every walk, so a deep
// tree never overflows the stack.
#include "engine/core/EngineError.h"
#include "xml/JxTextStream.h"
#include "xml/XmlNodeStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kf::xml {

inline constexpr int kMaxXmlDepth = 10000;
// Error numbers beyond the table of the reader: a node inserted below
// itself, and nesting past kMaxXmlDepth.
inline constexpr int kErrorNodeInsideItself = 132;
inline constexpr int kErrorTooDeep = 133;
inline constexpr int kErrorInvalidNode = 134;
inline constexpr int kErrorCodePage = 135;
inline constexpr int kErrorEncoding = 136;  // a declared encoding the system cannot convert
// What XML 1.0 does not allow in a document, beyond the reader's table.
inline constexpr int kErrorInvalidCharacter = 137;
inline constexpr int kErrorSecondRoot = 138;
inline constexpr int kErrorOutsideRoot = 139;
inline constexpr int kErrorDoubleHyphen = 140;
inline constexpr int kErrorRepeatedAttribute = 141;
inline constexpr int kErrorUnfinished = 142;
inline constexpr int kErrorMisplaced = 143;
inline constexpr int kErrorSpaceExpected = 144;

enum TNodeType : uint8_t {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12,
};

enum TOutputFormat : uint8_t { Compact = 0, LineBreaks = 1, Indented = 2 };

// An error of the model or the reader: its message is the text of its error
// number, formatted with the arguments given; DomCode is the DOM's exception
// code (3 hierarchy, 4 wrong document, 5 invalid character, 7 no
// modification allowed, 8 not found).
class EXMLException : public EEngineError {
public:
    EXMLException(int errorNumber, std::wstring_view argument1 = {}, std::wstring_view argument2 = {});
    int ErrorNumber() const { return errorNumber_; }
    int DomCode() const { return domCode_; }
    // Error 89 means "no modification allowed" (7) on a value write.
    EXMLException& WithDomCode(int code) {
        domCode_ = code;
        return *this;
    }

private:
    int errorNumber_;
    int domCode_;
};

class TXMLNode;
class TXMLElement;
class TXMLAttr;
class TXMLDocument;
class TXMLNodeList;
class TXMLNamedNodeMap;
class TXMLTextStream;
using XmlNode = std::shared_ptr<TXMLNode>;
using XmlElement = std::shared_ptr<TXMLElement>;
using XmlAttr = std::shared_ptr<TXMLAttr>;
using XmlDocument = std::shared_ptr<TXMLDocument>;
using XmlNodeList = std::shared_ptr<TXMLNodeList>;
using XmlNamedNodeMap = std::shared_ptr<TXMLNamedNodeMap>;

// An ordered list of nodes: a node's child list or an element's attributes,
// which show the node's own links as they are now (an edit of the list is
// one of the node), or a list of its own (query results), which only holds
// its nodes.
class TXMLNodeList {
public:
    TXMLNodeList() = default;
    // A list of its own of these nodes of one document.
    explicit TXMLNodeList(std::vector<TXMLNode*> nodes);
    virtual ~TXMLNodeList() = default;
    TXMLNodeList(const TXMLNodeList&) = delete;
    TXMLNodeList& operator=(const TXMLNodeList&) = delete;

    int length() const;
    // Raises EEngineError for an index outside 0..length-1.
    XmlNode item(int index) const;
    int add(const XmlNode& node);
    int indexOf(const XmlNode& node) const;
    void insert(int index, const XmlNode& node);
    int remove(const XmlNode& node);
    void deleteAt(int index);
    void clear();
    XmlNode addNode(const XmlNode& node);
    void rewind() { position_ = 0; }
    XmlNode nextItem();
    std::vector<XmlNode> Items() const;
    // Adds a node to a list of its own, as add does, without a reference.
    void Append(TXMLNode& node);

protected:
    enum class TKind : uint8_t { Own, Children, Attributes };
    TXMLNodeList(TKind kind, XmlNode owner) : kind_(kind), owner_(std::move(owner)) {}
    TXMLNode* First() const;
    TXMLNode* At(int index) const;  // null outside the list
    void Sync() const;              // forgets a cached place of an older version

private:
    friend class TXMLNode;
    void Unlink(TXMLNode& node);

    TKind kind_ = TKind::Own;
    XmlNode owner_;  // of a child list or of attributes
    std::vector<TXMLNode*> items_;  // of a list of its own
    std::vector<std::shared_ptr<TNodeStore>> stores_;  // that hold items_
    // The place last asked for in a child or attribute list, while the
    // document has not changed since: a walk from it is shorter.
    mutable uint64_t cachedVersion_ = ~uint64_t(0);
    mutable int cachedIndex_ = 0;
    mutable TXMLNode* cachedNode_ = nullptr;
    mutable int cachedLength_ = -1;
    int position_ = 0;
};

class TXMLNamedNodeMap : public TXMLNodeList {
public:
    TXMLNamedNodeMap() = default;
    XmlNode getNamedItem(std::wstring_view name) const;
    // The node takes the place of an item of the same name (which is
    // returned), or is added at the end (and nothing is returned).
    XmlNode setNamedItem(const XmlNode& node);
    XmlNode removeNamedItem(std::wstring_view name);

private:
    friend class TXMLNode;
    explicit TXMLNamedNodeMap(XmlNode element) : TXMLNodeList(TKind::Attributes, std::move(element)) {}
};

// A node: its record in the document's store. The kinds below add no
// fields, only what their kind does.
class TXMLNode {
public:
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    XmlNamedNodeMap attributes();
    XmlNodeList childNodes();
    XmlNode firstChild() const { return Handle(FirstChildNode()); }
    XmlNode lastChild() const { return Handle(LastChildNode()); }
    // An attribute has none.
    XmlNode nextSibling() const { return Handle(IsAttribute() ? nullptr : NextNode()); }
    XmlNode previousSibling() const { return Handle(IsAttribute() ? nullptr : PreviousNode()); }
    std::wstring nodeName() const { return std::wstring(NameView()); }
    TNodeType nodeType() const { return static_cast<TNodeType>(kindAndName_ & 0xF); }
    std::wstring nodeValue() const { return std::wstring(ValueView()); }
    void setNodeValue(std::wstring_view value);
    XmlDocument ownerDocument() const;
    XmlNode parentNode() const { return Handle(ParentNode()); }
    bool hasAttributes() const { return nodeType() == ELEMENT_NODE && value_ != kNoNode; }

    XmlNode insertBefore(const XmlNode& newChild, const XmlNode& refChild);
    XmlNode replaceChild(const XmlNode& newChild, const XmlNode& oldChild);
    XmlNode removeChild(const XmlNode& oldChild);
    XmlNode appendChild(const XmlNode& newChild);
    bool hasChildNodes() const { return child_ != kNoNode; }
    XmlNode cloneNode(bool deep);
    std::wstring contentText() const;
    void setContentText(std::wstring_view text);

    XmlNode selectFirst(std::wstring_view expression);
    XmlNodeList selectAll(std::wstring_view expression);
    // The node's markup, compact.
    std::wstring markup();
    void writeTo(TXMLTextStream& stream);

    // The links and texts as they are, for walks and readers that hold a
    // reference to the document meanwhile (null where there is no node);
    // the next and previous attribute of an attribute.
    TXMLNode* ParentNode() const;
    TXMLNode* FirstChildNode() const { return Store().Find(child_); }
    TXMLNode* LastChildNode() const;
    TXMLNode* NextNode() const;
    TXMLNode* PreviousNode() const;
    TXMLNode* FirstAttributeNode() const { return hasAttributes() ? &Store().At(value_) : nullptr; }
    // The name (empty, or "#text" and the like, for a kind without one) and
    // the value (empty for a kind without one), valid while the document is.
    std::wstring_view NameView() const;
    std::wstring_view ValueView() const;
    // A reference to this node, which keeps its document.
    XmlNode Ref() const;
    TNodeStore& Store() const { return TNodeStore::Of(*this); }
    // The number of the node's name in its document, the same for the same name.
    uint32_t NameId() const { return kindAndName_ >> 4; }
    // Puts a node of this document that is in no list into this node's
    // children (its attributes, for an attribute), before Before or at the
    // end, without a check.
    void Link(TXMLNode& node, TXMLNode* before);
    // Takes the node out of the list it is in.
    void Unlink();

protected:
    TXMLNode() = default;
    void SetName(std::wstring_view name);
    void SetText(std::wstring_view text) {
        value_ = Store().Texts.Add(text);
        Store().NoteChange(TNodeStore::IndexOf(*this), true);
    }
    // The text kept, whatever the kind (an instruction's data too).
    std::wstring_view RawText() const { return nodeType() == ELEMENT_NODE ? L"" : Store().Texts.At(value_); }

    static XmlNode Handle(TXMLNode* node) { return node ? node->Ref() : nullptr; }

private:
    friend class TNodeStore;
    friend class TXMLNodeList;
    void CheckNewChild(const TXMLNode* newChild) const;
    void CheckNotInside(const TXMLNode& newChild) const;
    uint32_t& Head(bool attribute) { return attribute ? value_ : child_; }
    bool IsAttribute() const { return nodeType() == ATTRIBUTE_NODE; }
    // The clone of this node alone, or null for a kind that is not cloned.
    TXMLNode* CloneSelf(TXMLDocument& into) const;

    uint32_t parent_ = kNoNode;  // of an attribute: its element
    uint32_t next_ = kNoNode;
    uint32_t prev_ = kNoNode;    // of the first child or attribute: the last one
    uint32_t child_ = kNoNode;   // the first child
    uint32_t value_ = kNoText;   // the text; of an element, its first attribute
    uint32_t kindAndName_ = 0;   // the node type in the low 4 bits, the name's number above
};

class TXMLElement : public TXMLNode {
public:
    std::wstring tagName() const { return nodeName(); }
    void setTagName(std::wstring_view tagName) { SetName(tagName); }
    std::wstring getAttribute(std::wstring_view name);
    void setAttribute(std::wstring_view name, std::wstring_view value);
    XmlAttr getAttributeNode(std::wstring_view name);
    XmlNodeList getElementsByTagName(std::wstring_view name);
    // The attribute node, unless it is one already, at the end of the
    // attributes; its name is not checked against the others.
    void appendAttribute(TXMLAttr& attribute);
    TXMLAttr* FindAttribute(std::wstring_view name) const;
};

class TXMLAttr : public TXMLNode {
public:
    std::wstring name() const { return nodeName(); }
    void setName(std::wstring_view name) { SetName(name); }
    bool specified() const { return true; }
    std::wstring value() const { return nodeValue(); }
    void setValue(std::wstring_view value) { setNodeValue(value); }
};

class TXMLProcessingInstruction : public TXMLNode {
public:
    std::wstring target() const { return nodeName(); }
    std::wstring data() const { return std::wstring(RawText()); }
    void setTarget(std::wstring_view target) { SetName(target); }
    void setData(std::wstring_view data) { SetText(data); }
};

// Text, comment, CDATA section and document type: a text of their own.
class TXMLCharacterData : public TXMLNode {
public:
    std::wstring data() const { return nodeValue(); }
    void setData(std::wstring_view data) { setNodeValue(data); }
    int length() const { return static_cast<int>(ValueView().size()); }
};

class TXMLDocument : public TXMLNode {
public:
    XmlNode doctype() const { return Handle(Store().Find(Store().Document.Doctype)); }
    XmlElement documentElement() const;
    void setDocumentElement(const XmlElement& element);
    bool keepWhitespace() const { return Store().Document.KeepWhitespace; }
    void setKeepWhitespace(bool keep) { Store().Document.KeepWhitespace = keep; }
    // Applied by the next load: a save then keeps what the file's bytes
    // showed beyond their characters, its encoding's byte-order mark and
    // byte order and its line ends, and, with its white space kept, every
    // node no edit changed as it was written.
    void setKeepFileForm(bool keep) { Store().Document.Form.Keep = keep; }

    XmlAttr createAttribute(std::wstring_view name);
    XmlNode createCDATASection(std::wstring_view data);
    XmlNode createComment(std::wstring_view data);
    XmlNode createDoctype(std::wstring_view value);
    XmlNode createDocumentFragment();
    XmlElement createElement(std::wstring_view tagName);
    XmlNode createProcessingInstruction(std::wstring_view target, std::wstring_view data);
    XmlNode createTextNode(std::wstring_view data);
    XmlNodeList getElementsByTagName(std::wstring_view name);

    // Loading (XmlReader.cpp): true when the input was read; false with
    // the parse error record filled. A file that cannot be read raises
    // EEngineError. The nodes of an earlier load stay in the store, out
    // of the tree, as long as the document does.
    bool loadFromFile(std::wstring_view fileName);
    bool loadFromStream(std::string_view bytes);
    bool loadFromText(std::wstring_view text);
    const TXMLParseError& lastParseError() const { return Store().Document.ParseError; }

    // Saving (XmlWriter.cpp) in the encoding that the document's xml
    // declaration names (UTF-8 without one). The file is replaced
    // atomically: a failure leaves the old one.
    void saveToFile(std::wstring_view fileName, TOutputFormat outputFormat);
    std::string saveToStream(TOutputFormat outputFormat);
    // The code page of a document whose declaration names none: UTF-8, or
    // the system's code page that the file was read in because its bytes
    // were no UTF-8, so that a save keeps the bytes it did not change.
    unsigned undeclaredCodePage() const { return Store().Document.UndeclaredCodePage; }
    // Where the first bytes that the encoding read does not allow start (a
    // stray byte in UTF-8, say), if any: they read as U+FFFD, which a save
    // writes in their place.
    std::optional<size_t> invalidByte() const { return Store().Document.InvalidByte; }

    // The nodes made by the create functions, without a reference.
    TXMLNode& NewNode(TNodeType type, std::wstring_view name, std::wstring_view value);
};

class TXMLDocumentFragment : public TXMLNode {};

static_assert(sizeof(TXMLNode) == 24 && sizeof(TXMLDocument) == sizeof(TXMLNode));

XmlDocument NewXmlDocument();

[[noreturn]] void RaiseTooDeep();

// Removes tab, LF, CR and space at both ends.
std::wstring TrimXmlSpace(std::wstring_view text);
// Each CR LF pair and each lone CR becomes LF.
std::wstring NormaliseLineEnds(std::wstring_view text);

// Visits Root and its descendants in document order without recursion:
// Enter before a node's children (false skips them), Leave after them.
// Raises EXMLException when the nesting passes kMaxXmlDepth.
template <class TEnter, class TLeave>
void WalkTree(TXMLNode& root, TEnter enter, TLeave leave);

}  // namespace kf::xml

#include "xml/XmlWalk.h"
