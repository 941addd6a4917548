#include "xml/XmlDom.h"

#include "engine/core/Text.h"
#include "xml/XmlTextStream.h"
#include "xml/XmlXPath.h"

#include <algorithm>

namespace kf::xml {

namespace {

const wchar_t* TypeName(TNodeType type) {
    static const wchar_t* const kNames[] = {L"",
                                            L"ELEMENT",
                                            L"ATTRIBUTE",
                                            L"TEXT",
                                            L"CDATA_SECTION",
                                            L"ENTITY_REFERENCE",
                                            L"ENTITY_NODE",
                                            L"PROCESSING_INSTRUCTION",
                                            L"COMMENT",
                                            L"DOCUMENT",
                                            L"DOCUMENT_TYPE",
                                            L"DOCUMENT_FRAGMENT",
                                            L"NOTATION"};
    return type <= NOTATION_NODE ? kNames[type] : L"";
}

// The document a node belongs to; a document belongs to itself.
XmlDocument DocumentOf(const TXMLNode& node) {
    if (node.nodeType() == DOCUMENT_NODE)
        return std::static_pointer_cast<TXMLDocument>(const_cast<TXMLNode&>(node).shared_from_this());
    return node.ownerDocument();
}

// The document that creates a node's new nodes; raises when the caller let
// it go while still using its nodes.
XmlDocument LiveDocument(const TXMLNode& node) {
    XmlDocument document = DocumentOf(node);
    if (!document) throw EEngineError(L"The XML document of this node no longer exists.");
    return document;
}

XmlDocument Self(TXMLDocument& document) {
    return std::static_pointer_cast<TXMLDocument>(document.shared_from_this());
}

}  // namespace

std::wstring TrimXmlSpace(std::wstring_view text) {
    constexpr std::wstring_view space = L"\t\n\r ";
    const size_t first = text.find_first_not_of(space);
    if (first == std::wstring_view::npos) return {};
    return std::wstring(text.substr(first, text.find_last_not_of(space) - first + 1));
}

std::wstring NormaliseLineEnds(std::wstring_view text) {
    if (text.find(L'\r') == std::wstring_view::npos) return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r') {
            out += text[i];
        } else {
            out += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        }
    }
    return out;
}

// Node lists --------------------------------------------------------------

XmlNode TXMLNodeList::item(int index) const {
    if (index < 0 || index >= length())
        throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return items_[static_cast<size_t>(index)];
}

void TXMLNodeList::Adopt(const XmlNode& node) {
    auto owner = owner_.lock();
    if (!owner) return;
    if (owner == node) throw EXMLException(kErrorNodeInsideItself);
    // Only a node with children can hold the owner; the reader's new nodes
    // have none, and skip the walk up the owner's ancestors.
    if (node->hasChildNodes())
        for (TXMLNode* up = owner.get(); up; up = up->parent_.lock().get())
            if (up == node.get()) throw EXMLException(kErrorNodeInsideItself);
    if (auto old = node->parent_.lock(); old && old->children_) {
        auto& siblings = old->children_->items_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    }
    node->parent_ = owner;
}

void TXMLNodeList::Release(const XmlNode& node) {
    if (auto owner = owner_.lock(); owner && node->parent_.lock() == owner) node->parent_.reset();
}

int TXMLNodeList::add(const XmlNode& node) {
    Adopt(node);
    items_.push_back(node);
    return length() - 1;
}

int TXMLNodeList::indexOf(const XmlNode& node) const {
    auto at = std::find(items_.begin(), items_.end(), node);
    return at == items_.end() ? -1 : static_cast<int>(at - items_.begin());
}

void TXMLNodeList::insert(int index, const XmlNode& node) {
    Adopt(node);
    index = std::clamp(index, 0, length());
    items_.insert(items_.begin() + index, node);
}

int TXMLNodeList::remove(const XmlNode& node) {
    const int index = indexOf(node);
    if (index >= 0) deleteAt(index);
    return index;
}

void TXMLNodeList::deleteAt(int index) {
    XmlNode node = item(index);
    items_.erase(items_.begin() + index);
    Release(node);
}

void TXMLNodeList::clear() {
    std::vector<XmlNode> old;
    old.swap(items_);
    for (const XmlNode& node : old) Release(node);
}

XmlNode TXMLNodeList::addNode(const XmlNode& node) {
    add(node);
    return node;
}

XmlNode TXMLNodeList::nextItem() {
    if (position_ >= length()) return nullptr;
    return items_[static_cast<size_t>(position_++)];
}

XmlNode TXMLNamedNodeMap::getNamedItem(std::wstring_view name) const {
    for (const XmlNode& node : Items())
        if (node->nodeName() == name) return node;
    return nullptr;
}

XmlNode TXMLNamedNodeMap::setNamedItem(const XmlNode& node) {
    XmlNode old = getNamedItem(node->nodeName());
    if (!old) {
        add(node);
        return nullptr;
    }
    const int index = indexOf(old);
    deleteAt(index);
    insert(index, node);
    return old;
}

XmlNode TXMLNamedNodeMap::removeNamedItem(std::wstring_view name) {
    XmlNode node = getNamedItem(name);
    if (node) remove(node);
    return node;
}

// Nodes -------------------------------------------------------------------

TXMLNode::TXMLNode(const XmlDocument& owner, TNodeType type)
    : owner_(owner), type_(type), dictionary_(owner->dictionary_) {}

TXMLNode::TXMLNode(std::shared_ptr<TDictionary> dictionary, TNodeType type)
    : type_(type), dictionary_(std::move(dictionary)) {}

// Children are released from a work list rather than by their own
// destructors in turn, so that freeing a deep tree takes no stack.
TXMLNode::~TXMLNode() {
    std::vector<XmlNode> pending;
    auto takeChildren = [&pending](TXMLNode& node) {
        if (!node.children_ || node.children_.use_count() != 1) return;
        for (XmlNode& child : node.children_->items_) pending.push_back(std::move(child));
        node.children_->items_.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
        XmlNode node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1) takeChildren(*node);
    }
}

XmlNamedNodeMap TXMLNode::attributes() {
    if (!attributes_) attributes_ = std::make_shared<TXMLNamedNodeMap>();
    return attributes_;
}

XmlNodeList TXMLNode::childNodes() {
    if (!children_) {
        children_ = std::make_shared<TXMLNodeList>();
        children_->owner_ = weak_from_this();
    }
    return children_;
}

const std::vector<XmlNode>& TXMLNode::Children() const {
    static const std::vector<XmlNode> kNone;
    return children_ ? children_->items_ : kNone;
}

XmlNode TXMLNode::firstChild() const { return hasChildNodes() ? Children().front() : nullptr; }
XmlNode TXMLNode::lastChild() const { return hasChildNodes() ? Children().back() : nullptr; }

XmlNode TXMLNode::nextSibling() const {
    auto parent = parentNode();
    if (!parent) return nullptr;
    const auto& siblings = parent->Children();
    auto at = std::find_if(siblings.begin(), siblings.end(), [this](const XmlNode& n) { return n.get() == this; });
    return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
}

XmlNode TXMLNode::previousSibling() const {
    auto parent = parentNode();
    if (!parent) return nullptr;
    const auto& siblings = parent->Children();
    auto at = std::find_if(siblings.begin(), siblings.end(), [this](const XmlNode& n) { return n.get() == this; });
    return at == siblings.end() || at == siblings.begin() ? nullptr : *(at - 1);
}

std::wstring TXMLNode::nodeName() const {
    switch (type_) {
    case TEXT_NODE: return L"#text";
    case CDATA_SECTION_NODE: return L"#cdata-section";
    case COMMENT_NODE: return L"#comment";
    case DOCUMENT_NODE: return L"#document";
    case DOCUMENT_TYPE_NODE: return L"#doctype";
    case DOCUMENT_FRAGMENT_NODE: return L"#document-fragment";
    default: return {};
    }
}

void TXMLNode::setNodeValue(std::wstring_view) { throw EXMLException(89, TypeName(type_)).WithDomCode(7); }

XmlDocument TXMLNode::ownerDocument() const { return type_ == DOCUMENT_NODE ? nullptr : owner_.lock(); }

bool TXMLNode::KeepWhitespace() const {
    auto document = owner_.lock();
    return !document || document->keepWhitespace();
}

void TXMLNode::CheckNewChild(const XmlNode& newChild) {
    if (!newChild) throw EXMLException(0, L"Child not found.");
    auto mine = DocumentOf(*this), theirs = DocumentOf(*newChild);
    if (mine && theirs && mine != theirs) throw EXMLException(90);
    if (newChild->type_ == ATTRIBUTE_NODE || newChild->type_ == DOCUMENT_NODE)
        throw EXMLException(89, TypeName(newChild->type_));
}

void TXMLNode::DropChildList() {
    if (!children_) return;
    children_->clear();
    children_->owner_.reset();
    children_.reset();
}

XmlNode TXMLNode::appendChild(const XmlNode& newChild) {
    CheckNewChild(newChild);
    childNodes()->add(newChild);
    return newChild;
}

XmlNode TXMLNode::insertBefore(const XmlNode& newChild, const XmlNode& refChild) {
    if (!refChild) return appendChild(newChild);
    CheckNewChild(newChild);
    if (!children_ || children_->indexOf(refChild) < 0)
        throw EXMLException(0, L"RefChild is not a child of this node.");
    if (newChild == refChild) return nullptr;
    if (auto parent = newChild->parentNode()) parent->children_->remove(newChild);
    children_->insert(children_->indexOf(refChild), newChild);
    return newChild;
}

XmlNode TXMLNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild) {
    CheckNewChild(newChild);
    if (!children_ || children_->indexOf(oldChild) < 0) throw EXMLException(0, L"Child not found.");
    if (newChild == oldChild) return oldChild;
    if (auto parent = newChild->parentNode()) parent->children_->remove(newChild);
    const int index = children_->indexOf(oldChild);
    children_->deleteAt(index);
    children_->insert(index, newChild);
    return oldChild;
}

XmlNode TXMLNode::removeChild(const XmlNode& oldChild) {
    const int index = children_ ? children_->indexOf(oldChild) : -1;
    if (index < 0) throw EXMLException(0, L"Child not found.");
    children_->deleteAt(index);
    if (children_->length() == 0) DropChildList();
    return oldChild;
}

XmlNode TXMLNode::CloneSelf(const XmlDocument&) const { return nullptr; }

XmlNode TXMLNode::cloneNode(bool deep) {
    XmlNode result;
    XmlDocument into = type_ == DOCUMENT_NODE ? nullptr : LiveDocument(*this);
    std::vector<XmlNode> clones;  // the clone of each ancestor of the node visited
    WalkTree(
        shared_from_this(),
        [&](const XmlNode& node, int depth) {
            XmlNode clone = node->CloneSelf(into);
            if (!clone) return false;
            if (!into) into = std::static_pointer_cast<TXMLDocument>(clone);
            if (node->attributes_)
                for (const XmlNode& attribute : node->attributes_->Items())
                    clone->attributes()->add(attribute->CloneSelf(into));
            clones.resize(static_cast<size_t>(depth));
            if (depth == 0)
                result = clone;
            else
                clones.back()->childNodes()->add(clone);
            clones.push_back(clone);
            return deep;
        },
        [](const XmlNode&) {});
    return result;
}

std::wstring TXMLNode::contentText() {
    const bool keep = KeepWhitespace();
    std::vector<std::wstring> texts;  // the text gathered so far at each open level
    std::wstring result;
    WalkTree(
        shared_from_this(),
        [&](const XmlNode&, int) {
            texts.emplace_back();
            return true;
        },
        [&](const XmlNode& node) {
            std::wstring text = std::move(texts.back()) + node->nodeValue();
            texts.pop_back();
            if (!keep) text = TrimXmlSpace(text);
            (texts.empty() ? result : texts.back()) += text;
        });
    return result;
}

void TXMLNode::setContentText(std::wstring_view text) {
    DropChildList();
    if (!text.empty()) appendChild(LiveDocument(*this)->createTextNode(text));
}

XmlNode TXMLNode::selectFirst(std::wstring_view expression) {
    XmlNodeList found = XPathSelectNodes(shared_from_this(), expression);
    return found->length() > 0 ? found->item(0) : nullptr;
}

XmlNodeList TXMLNode::selectAll(std::wstring_view expression) {
    return XPathSelectNodes(shared_from_this(), expression);
}

std::wstring TXMLNode::markup() {
    TXMLTextStream stream(TXMLTextStream::kUtf16, Compact);
    writeTo(stream);
    return stream.TakeText();
}

// Elements and attributes --------------------------------------------------

TXMLElement::TXMLElement(const XmlDocument& owner, std::wstring_view tagName)
    : TXMLNode(owner, ELEMENT_NODE), tagName_(Dictionary().intern(tagName)) {}

void TXMLElement::setTagName(std::wstring_view tagName) { tagName_ = Dictionary().intern(tagName); }

std::wstring TXMLElement::getAttribute(std::wstring_view name) {
    XmlAttr attribute = getAttributeNode(name);
    return attribute ? attribute->value() : std::wstring();
}

void TXMLElement::setAttribute(std::wstring_view name, std::wstring_view value) {
    XmlAttr attribute = LiveDocument(*this)->createAttribute(name);
    attribute->setValue(value);
    attributes()->setNamedItem(attribute);
}

XmlAttr TXMLElement::getAttributeNode(std::wstring_view name) {
    if (!hasAttributes()) return nullptr;
    return std::static_pointer_cast<TXMLAttr>(attributes()->getNamedItem(name));
}

XmlNodeList TXMLElement::getElementsByTagName(std::wstring_view name) {
    auto found = std::make_shared<TXMLNodeList>();
    WalkTree(
        shared_from_this(),
        [&](const XmlNode& node, int depth) {
            if (depth > 0 && node->nodeType() == ELEMENT_NODE && node->nodeName() == name) found->add(node);
            return true;
        },
        [](const XmlNode&) {});
    return found;
}

XmlNode TXMLElement::CloneSelf(const XmlDocument& into) const { return into->createElement(nodeName()); }

TXMLAttr::TXMLAttr(const XmlDocument& owner, std::wstring_view name)
    : TXMLNode(owner, ATTRIBUTE_NODE), name_(Dictionary().intern(name)) {}

void TXMLAttr::setName(std::wstring_view name) { name_ = Dictionary().intern(name); }

void TXMLAttr::setNodeValue(std::wstring_view value) { value_ = Dictionary().intern(value); }

std::wstring TXMLAttr::contentText() { return KeepWhitespace() ? value() : TrimXmlSpace(value()); }

XmlNode TXMLAttr::CloneSelf(const XmlDocument& into) const {
    XmlAttr clone = into->createAttribute(nodeName());
    clone->setValue(value());
    return clone;
}

// Other kinds --------------------------------------------------------------

TXMLProcessingInstruction::TXMLProcessingInstruction(const XmlDocument& owner, std::wstring_view target,
                                                     std::wstring_view data)
    : TXMLNode(owner, PROCESSING_INSTRUCTION_NODE), target_(target), data_(data) {}

XmlNode TXMLProcessingInstruction::CloneSelf(const XmlDocument& into) const {
    return into->createProcessingInstruction(target_, data_);
}

TXMLCharacterData::TXMLCharacterData(const XmlDocument& owner, TNodeType type, std::wstring_view data)
    : TXMLNode(owner, type) {
    TXMLCharacterData::setNodeValue(data);
}

void TXMLCharacterData::setNodeValue(std::wstring_view value) {
    if (nodeType() != CDATA_SECTION_NODE) {
        value_ = NormaliseLineEnds(value);
        return;
    }
    if (value.find(L"]]>") != std::wstring_view::npos) throw EXMLException(50);
    value_ = value;
}

XmlNode TXMLCharacterData::CloneSelf(const XmlDocument& into) const {
    switch (nodeType()) {
    case TEXT_NODE: return into->createTextNode(value_);
    case CDATA_SECTION_NODE: return into->createCDATASection(value_);
    case COMMENT_NODE: return into->createComment(value_);
    default: return nullptr;  // a document type is not cloned
    }
}

XmlNode TXMLDocumentFragment::CloneSelf(const XmlDocument& into) const { return into->createDocumentFragment(); }

// Documents -----------------------------------------------------------------

TXMLDocument::TXMLDocument(std::shared_ptr<TDictionary> dictionary)
    : TXMLNode(std::move(dictionary), DOCUMENT_NODE) {}

XmlDocument NewXmlDocument() {
    auto document = std::make_shared<TXMLDocument>(std::make_shared<TDictionary>());
    document->owner_ = document;
    return document;
}

XmlNode TXMLDocument::CloneSelf(const XmlDocument&) const {
    XmlDocument clone = NewXmlDocument();
    clone->keepWhitespace_ = keepWhitespace_;
    return clone;
}

XmlElement TXMLDocument::documentElement() const {
    for (const XmlNode& child : Children())
        if (child->nodeType() == ELEMENT_NODE) return std::static_pointer_cast<TXMLElement>(child);
    return nullptr;
}

void TXMLDocument::setDocumentElement(const XmlElement& element) {
    if (XmlElement old = documentElement())
        replaceChild(element, old);
    else
        appendChild(element);
}

std::wstring TXMLDocument::contentText() {
    XmlElement root = documentElement();
    return root ? root->contentText() : std::wstring();
}

XmlAttr TXMLDocument::createAttribute(std::wstring_view name) { return std::make_shared<TXMLAttr>(Self(*this), name); }

XmlNode TXMLDocument::createCDATASection(std::wstring_view data) {
    return std::make_shared<TXMLCharacterData>(Self(*this), CDATA_SECTION_NODE, data);
}

XmlNode TXMLDocument::createComment(std::wstring_view data) {
    return std::make_shared<TXMLCharacterData>(Self(*this), COMMENT_NODE, data);
}

XmlNode TXMLDocument::createDoctype(std::wstring_view value) {
    doctype_ = std::make_shared<TXMLCharacterData>(Self(*this), DOCUMENT_TYPE_NODE, value);
    return doctype_;
}

XmlNode TXMLDocument::createDocumentFragment() { return std::make_shared<TXMLDocumentFragment>(Self(*this)); }

XmlElement TXMLDocument::createElement(std::wstring_view tagName) {
    return std::make_shared<TXMLElement>(Self(*this), tagName);
}

XmlNode TXMLDocument::createProcessingInstruction(std::wstring_view target, std::wstring_view data) {
    return std::make_shared<TXMLProcessingInstruction>(Self(*this), target, data);
}

XmlNode TXMLDocument::createTextNode(std::wstring_view data) {
    return std::make_shared<TXMLCharacterData>(Self(*this), TEXT_NODE, data);
}

XmlNodeList TXMLDocument::getElementsByTagName(std::wstring_view name) {
    XmlElement root = documentElement();
    return root ? root->getElementsByTagName(name) : std::make_shared<TXMLNodeList>();
}

}  // namespace kf::xml
