#pragma once
// The XML document model: a tree of shared nodes, one class per node kind,
// node lists and attribute maps, and a document that creates its nodes,
// loads itself (XmlReader.cpp) and saves itself (XmlWriter.cpp).
//
// Children are owned by their parent's child list; parent and owner-document
// links are weak, so a detached subtree lives on its own and never points at
// a freed node. A node is in at most one child list, and its parent link
// always names that list's owner. Nesting is limited to kMaxXmlDepth in
// reading, writing and every walk, so a deep tree never overflows the stack.
#include "engine/core/EngineError.h"
#include "xml/JxTextStream.h"
#include "xml/XmlDictionary.h"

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

// An ordered list of nodes. A node's child list keeps the parent links of
// its items: whatever enters it leaves its old parent, whatever leaves it
// has no parent any more. Other lists (query results, attribute maps) only
// hold their nodes.
class TXMLNodeList {
public:
    TXMLNodeList() = default;
    virtual ~TXMLNodeList() = default;
    TXMLNodeList(const TXMLNodeList&) = delete;
    TXMLNodeList& operator=(const TXMLNodeList&) = delete;

    int length() const { return static_cast<int>(items_.size()); }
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
    const std::vector<XmlNode>& Items() const { return items_; }

private:
    friend class TXMLNode;
    void Adopt(const XmlNode& node);
    void Release(const XmlNode& node);

    std::vector<XmlNode> items_;
    std::weak_ptr<TXMLNode> owner_;  // set for a child list
    int position_ = 0;
};

class TXMLNamedNodeMap : public TXMLNodeList {
public:
    XmlNode getNamedItem(std::wstring_view name) const;
    // The node takes the place of an item of the same name (which is
    // returned), or is added at the end (and nothing is returned).
    XmlNode setNamedItem(const XmlNode& node);
    XmlNode removeNamedItem(std::wstring_view name);
};

class TXMLNode : public std::enable_shared_from_this<TXMLNode> {
public:
    TXMLNode(const XmlDocument& owner, TNodeType type);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    XmlNamedNodeMap attributes();
    XmlNodeList childNodes();
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    virtual std::wstring nodeName() const;
    TNodeType nodeType() const { return type_; }
    virtual std::wstring nodeValue() const { return {}; }
    virtual void setNodeValue(std::wstring_view value);
    XmlDocument ownerDocument() const;
    XmlNode parentNode() const { return parent_.lock(); }
    bool hasAttributes() const { return attributes_ && attributes_->length() > 0; }

    XmlNode insertBefore(const XmlNode& newChild, const XmlNode& refChild);
    XmlNode replaceChild(const XmlNode& newChild, const XmlNode& oldChild);
    XmlNode removeChild(const XmlNode& oldChild);
    XmlNode appendChild(const XmlNode& newChild);
    bool hasChildNodes() const { return children_ && children_->length() > 0; }
    XmlNode cloneNode(bool deep);
    virtual std::wstring contentText();
    void setContentText(std::wstring_view text);

    XmlNode selectFirst(std::wstring_view expression);
    XmlNodeList selectAll(std::wstring_view expression);
    // The node's markup, compact.
    std::wstring markup();
    void writeTo(TXMLTextStream& stream);

    // The children in order (empty without a child list).
    const std::vector<XmlNode>& Children() const;

protected:
    TXMLNode(std::shared_ptr<TDictionary> dictionary, TNodeType type);
    // The clone of this node alone (attributes and children are the
    // caller's), or nothing for a kind that is not cloned.
    virtual XmlNode CloneSelf(const XmlDocument& into) const;
    TDictionary& Dictionary() const { return *dictionary_; }
    bool KeepWhitespace() const;
    // The document this node belongs to while it is alive.
    std::weak_ptr<TXMLDocument> owner_;

    // Detaches every child and drops the child list.
    void DropChildList();

private:
    friend class TXMLNodeList;
    void CheckNewChild(const XmlNode& newChild);

    TNodeType type_;
    XmlNamedNodeMap attributes_;
    XmlNodeList children_;
    std::weak_ptr<TXMLNode> parent_;
    std::shared_ptr<TDictionary> dictionary_;
};

class TXMLElement : public TXMLNode {
public:
    TXMLElement(const XmlDocument& owner, std::wstring_view tagName);
    std::wstring nodeName() const override { return Dictionary().textAt(tagName_); }
    std::wstring tagName() const { return nodeName(); }
    void setTagName(std::wstring_view tagName);
    std::wstring getAttribute(std::wstring_view name);
    void setAttribute(std::wstring_view name, std::wstring_view value);
    XmlAttr getAttributeNode(std::wstring_view name);
    XmlNodeList getElementsByTagName(std::wstring_view name);

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;

private:
    int tagName_;
};

class TXMLAttr : public TXMLNode {
public:
    TXMLAttr(const XmlDocument& owner, std::wstring_view name);
    std::wstring nodeName() const override { return Dictionary().textAt(name_); }
    std::wstring name() const { return nodeName(); }
    void setName(std::wstring_view name);
    bool specified() const { return true; }
    std::wstring nodeValue() const override { return value_ < 0 ? std::wstring() : Dictionary().textAt(value_); }
    void setNodeValue(std::wstring_view value) override;
    std::wstring value() const { return nodeValue(); }
    void setValue(std::wstring_view value) { setNodeValue(value); }
    std::wstring contentText() override;

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;

private:
    int name_;
    int value_ = -1;
};

class TXMLProcessingInstruction : public TXMLNode {
public:
    TXMLProcessingInstruction(const XmlDocument& owner, std::wstring_view target, std::wstring_view data);
    std::wstring nodeName() const override { return target_; }
    const std::wstring& target() const { return target_; }
    const std::wstring& data() const { return data_; }
    void setTarget(std::wstring_view target) { target_ = target; }
    void setData(std::wstring_view data) { data_ = data; }

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;

private:
    std::wstring target_;
    std::wstring data_;
};

// Text, comment, CDATA section and document type: a text of their own.
class TXMLCharacterData : public TXMLNode {
public:
    TXMLCharacterData(const XmlDocument& owner, TNodeType type, std::wstring_view data);
    std::wstring nodeValue() const override { return value_; }
    void setNodeValue(std::wstring_view value) override;
    std::wstring data() const { return value_; }
    void setData(std::wstring_view data) { setNodeValue(data); }
    int length() const { return static_cast<int>(value_.size()); }

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;

private:
    std::wstring value_;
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

class TXMLDocument : public TXMLNode {
public:
    // Use NewXmlDocument: the document must be shared to create its nodes.
    explicit TXMLDocument(std::shared_ptr<TDictionary> dictionary);

    XmlNode doctype() const { return doctype_; }
    XmlElement documentElement() const;
    void setDocumentElement(const XmlElement& element);
    bool keepWhitespace() const { return keepWhitespace_; }
    void setKeepWhitespace(bool keep) { keepWhitespace_ = keep; }
    std::wstring contentText() override;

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
    // EEngineError.
    bool loadFromFile(std::wstring_view fileName);
    bool loadFromStream(std::string_view bytes);
    bool loadFromText(std::wstring_view text);
    const TXMLParseError& lastParseError() const { return parseError_; }

    // Saving (XmlWriter.cpp) in the encoding that the document's xml
    // declaration names (UTF-8 without one). The file is replaced
    // atomically: a failure leaves the old one.
    void saveToFile(std::wstring_view fileName, TOutputFormat outputFormat);
    std::string saveToStream(TOutputFormat outputFormat);
    // The code page of a document whose declaration names none: UTF-8, or
    // the system's code page that the file was read in because its bytes
    // were no UTF-8, so that a save keeps the bytes it did not change.
    unsigned undeclaredCodePage() const { return undeclaredCodePage_; }
    // Where the first bytes that the encoding read does not allow start (a
    // stray byte in UTF-8, say), if any: they read as U+FFFD, which a save
    // writes in their place.
    std::optional<size_t> invalidByte() const { return invalidByte_; }

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;

private:
    friend class TXMLReader;
    friend XmlDocument NewXmlDocument();
    XmlNode doctype_;
    TXMLParseError parseError_;
    bool keepWhitespace_ = true;
    std::wstring sourceName_;
    unsigned undeclaredCodePage_ = kCodePageUtf8;
    std::optional<size_t> invalidByte_;
};

class TXMLDocumentFragment : public TXMLNode {
public:
    explicit TXMLDocumentFragment(const XmlDocument& owner) : TXMLNode(owner, DOCUMENT_FRAGMENT_NODE) {}

protected:
    XmlNode CloneSelf(const XmlDocument& into) const override;
};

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
void WalkTree(const XmlNode& root, TEnter enter, TLeave leave);

}  // namespace kf::xml

#include "xml/XmlWalk.h"
