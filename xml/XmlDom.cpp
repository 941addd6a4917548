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

// The document a node belongs to: its store's first node.
TXMLDocument& DocumentOf(const TXMLNode& node) { return static_cast<TXMLDocument&>(node.Store().At(0)); }

const wchar_t* KindName(TNodeType type) {
    switch (type) {
    case TEXT_NODE: return L"#text";
    case CDATA_SECTION_NODE: return L"#cdata-section";
    case COMMENT_NODE: return L"#comment";
    case DOCUMENT_NODE: return L"#document";
    case DOCUMENT_TYPE_NODE: return L"#doctype";
    case DOCUMENT_FRAGMENT_NODE: return L"#document-fragment";
    default: return L"";
    }
}

bool HasName(TNodeType type) {
    return type == ELEMENT_NODE || type == ATTRIBUTE_NODE || type == PROCESSING_INSTRUCTION_NODE;
}

bool HasText(TNodeType type) {
    return type == ATTRIBUTE_NODE || type == TEXT_NODE || type == CDATA_SECTION_NODE || type == COMMENT_NODE ||
           type == DOCUMENT_TYPE_NODE;
}

// What a comment may hold: with "--" in it, or a "-" at its end, the
// comment would end too early and its file read as no XML.
std::wstring_view CommentText(std::wstring_view data) {
    if (data.find(L"--") != std::wstring_view::npos || data.ends_with(L'-')) throw EXMLException(kErrorDoubleHyphen);
    return data;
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

TXMLNode* TXMLNodeList::First() const {
    switch (kind_) {
    case TKind::Children: return owner_->FirstChildNode();
    case TKind::Attributes: return owner_->FirstAttributeNode();
    default: return items_.empty() ? nullptr : items_.front();
    }
}

void TXMLNodeList::Sync() const {
    if (cachedVersion_ == owner_->Store().Version) return;
    cachedVersion_ = owner_->Store().Version;
    cachedIndex_ = 0;
    cachedNode_ = First();
    cachedLength_ = -1;
}

TXMLNode* TXMLNodeList::At(int index) const {
    if (index < 0) return nullptr;
    if (kind_ == TKind::Own) return index < length() ? items_[static_cast<size_t>(index)] : nullptr;
    Sync();
    if (!cachedNode_ || cachedIndex_ > index) {
        cachedIndex_ = 0;
        cachedNode_ = First();
    }
    while (cachedNode_ && cachedIndex_ < index) {
        cachedNode_ = cachedNode_->NextNode();
        ++cachedIndex_;
    }
    return cachedNode_;
}

int TXMLNodeList::length() const {
    if (kind_ == TKind::Own) return static_cast<int>(items_.size());
    Sync();
    if (cachedLength_ < 0) {
        cachedLength_ = 0;
        for (TXMLNode* node = First(); node; node = node->NextNode()) ++cachedLength_;
    }
    return cachedLength_;
}

XmlNode TXMLNodeList::item(int index) const {
    TXMLNode* node = At(index);
    if (!node) throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return node->Ref();
}

TXMLNodeList::TXMLNodeList(std::vector<TXMLNode*> nodes) : items_(std::move(nodes)) {
    if (!items_.empty()) stores_.push_back(items_.front()->Store().shared_from_this());
}

void TXMLNodeList::Append(TXMLNode& node) {
    TNodeStore& store = node.Store();
    if (stores_.empty() || stores_.back().get() != &store) {
        auto known = std::find_if(stores_.begin(), stores_.end(), [&](const auto& held) { return held.get() == &store; });
        if (known == stores_.end()) stores_.push_back(store.shared_from_this());
    }
    items_.push_back(&node);
}

int TXMLNodeList::add(const XmlNode& node) {
    switch (kind_) {
    case TKind::Children: owner_->appendChild(node); break;
    case TKind::Attributes: static_cast<TXMLElement&>(*owner_).appendAttribute(static_cast<TXMLAttr&>(*node)); break;
    default: Append(*node);
    }
    return length() - 1;
}

int TXMLNodeList::indexOf(const XmlNode& node) const {
    int index = 0;
    if (kind_ == TKind::Own) {
        auto at = std::find(items_.begin(), items_.end(), node.get());
        return at == items_.end() ? -1 : static_cast<int>(at - items_.begin());
    }
    for (TXMLNode* item = First(); item; item = item->NextNode(), ++index)
        if (item == node.get()) return index;
    return -1;
}

void TXMLNodeList::insert(int index, const XmlNode& node) {
    index = std::clamp(index, 0, length());
    if (kind_ == TKind::Own) {
        Append(*node);
        std::rotate(items_.begin() + index, items_.end() - 1, items_.end());
        return;
    }
    TXMLNode* before = At(index);
    if (before == node.get()) return;
    if (kind_ == TKind::Children) {
        owner_->insertBefore(node, before ? before->Ref() : nullptr);
    } else {
        if (node->nodeType() != ATTRIBUTE_NODE) throw EXMLException(89, L"ATTRIBUTE");
        node->Unlink();
        owner_->Link(*node, before);
    }
}

void TXMLNodeList::Unlink(TXMLNode& node) {
    if (kind_ == TKind::Own)
        items_.erase(std::find(items_.begin(), items_.end(), &node));
    else
        node.Unlink();
}

int TXMLNodeList::remove(const XmlNode& node) {
    const int index = indexOf(node);
    if (index >= 0) Unlink(*node);
    return index;
}

void TXMLNodeList::deleteAt(int index) { Unlink(*item(index)); }

void TXMLNodeList::clear() {
    if (kind_ == TKind::Own) {
        items_.clear();
        stores_.clear();
        return;
    }
    while (TXMLNode* node = First()) node->Unlink();
}

XmlNode TXMLNodeList::addNode(const XmlNode& node) {
    add(node);
    return node;
}

XmlNode TXMLNodeList::nextItem() {
    TXMLNode* node = At(position_);
    if (!node) return nullptr;
    ++position_;
    return node->Ref();
}

std::vector<XmlNode> TXMLNodeList::Items() const {
    std::vector<XmlNode> items;
    for (int index = 0; TXMLNode* node = At(index); ++index) items.push_back(node->Ref());
    return items;
}

XmlNode TXMLNamedNodeMap::getNamedItem(std::wstring_view name) const {
    for (int index = 0; TXMLNode* node = At(index); ++index)
        if (node->NameView() == name) return node->Ref();
    return nullptr;
}

XmlNode TXMLNamedNodeMap::setNamedItem(const XmlNode& node) {
    XmlNode old = getNamedItem(node->NameView());
    if (!old) {
        add(node);
        return nullptr;
    }
    const int index = indexOf(old);
    remove(old);
    insert(index, node);
    return old;
}

XmlNode TXMLNamedNodeMap::removeNamedItem(std::wstring_view name) {
    XmlNode node = getNamedItem(name);
    if (node) remove(node);
    return node;
}

// Links ---------------------------------------------------------------------

// The last item of a list is where its first one points back to, so that
// adding at the end takes no walk.
TXMLNode* TXMLNode::LastChildNode() const {
    TXMLNode* first = FirstChildNode();
    return first ? &Store().At(first->prev_) : nullptr;
}

TXMLNode* TXMLNode::ParentNode() const { return IsAttribute() ? nullptr : Store().Find(parent_); }

TXMLNode* TXMLNode::NextNode() const { return parent_ == kNoNode ? nullptr : Store().Find(next_); }

TXMLNode* TXMLNode::PreviousNode() const {
    if (parent_ == kNoNode) return nullptr;
    TXMLNode& parent = Store().At(parent_);
    return parent.Head(IsAttribute()) == TNodeStore::IndexOf(*this) ? nullptr : &Store().At(prev_);
}

void TXMLNode::Unlink() {
    if (parent_ == kNoNode) return;
    TNodeStore& store = Store();
    store.NoteChange(parent_, false);
    const uint32_t self = TNodeStore::IndexOf(*this);
    uint32_t& head = store.At(parent_).Head(IsAttribute());
    if (head == self) {
        head = next_;
        if (next_ != kNoNode) store.At(next_).prev_ = prev_;
    } else {
        store.At(prev_).next_ = next_;
        store.At(next_ != kNoNode ? next_ : head).prev_ = prev_;
    }
    parent_ = next_ = prev_ = kNoNode;
    ++store.Version;
}

void TXMLNode::Link(TXMLNode& node, TXMLNode* before) {
    TNodeStore& store = Store();
    const uint32_t self = TNodeStore::IndexOf(node);
    uint32_t& head = Head(node.IsAttribute());
    if (!before) {
        if (head == kNoNode) {
            head = self;
            node.prev_ = self;
        } else {
            TXMLNode& first = store.At(head);
            store.At(first.prev_).next_ = self;
            node.prev_ = first.prev_;
            first.prev_ = self;
        }
        node.next_ = kNoNode;
    } else {
        const uint32_t at = TNodeStore::IndexOf(*before);
        node.next_ = at;
        node.prev_ = before->prev_;
        if (head == at)
            head = self;
        else
            store.At(before->prev_).next_ = self;
        before->prev_ = self;
    }
    node.parent_ = TNodeStore::IndexOf(*this);
    ++store.Version;
    store.NoteChange(node.parent_, false);
}

// Nodes -------------------------------------------------------------------

XmlNode TXMLNode::Ref() const {
    return XmlNode(Store().shared_from_this(), const_cast<TXMLNode*>(this));
}

std::wstring_view TXMLNode::NameView() const {
    const TNodeType type = nodeType();
    return HasName(type) ? Store().Names.At(kindAndName_ >> 4) : KindName(type);
}

std::wstring_view TXMLNode::ValueView() const {
    return HasText(nodeType()) ? Store().Texts.At(value_) : std::wstring_view();
}

void TXMLNode::SetName(std::wstring_view name) {
    kindAndName_ = (kindAndName_ & 0xF) | Store().Names.Intern(name) << 4;
    Store().NoteChange(TNodeStore::IndexOf(*this), true);
}

XmlNamedNodeMap TXMLNode::attributes() {
    return XmlNamedNodeMap(new TXMLNamedNodeMap(Ref()));
}

XmlNodeList TXMLNode::childNodes() { return XmlNodeList(new TXMLNodeList(TXMLNodeList::TKind::Children, Ref())); }

void TXMLNode::setNodeValue(std::wstring_view value) {
    switch (nodeType()) {
    case COMMENT_NODE: SetText(NormaliseLineEnds(CommentText(value))); return;
    case TEXT_NODE:
    case DOCUMENT_TYPE_NODE: SetText(NormaliseLineEnds(value)); return;
    case CDATA_SECTION_NODE:
        if (value.find(L"]]>") != std::wstring_view::npos) throw EXMLException(50);
        SetText(value);
        return;
    case ATTRIBUTE_NODE: SetText(value); return;
    default: throw EXMLException(89, TypeName(nodeType())).WithDomCode(7);
    }
}

XmlDocument TXMLNode::ownerDocument() const {
    if (nodeType() == DOCUMENT_NODE) return nullptr;
    return std::static_pointer_cast<TXMLDocument>(DocumentOf(*this).Ref());
}

void TXMLNode::CheckNewChild(const TXMLNode* newChild) const {
    if (!newChild) throw EXMLException(0, L"Child not found.");
    if (&newChild->Store() != &Store()) throw EXMLException(90);
    if (newChild->IsAttribute() || newChild->nodeType() == DOCUMENT_NODE)
        throw EXMLException(89, TypeName(newChild->nodeType()));
}

// Only a node with children can hold this one; a new node has none, and
// skips the walk up this node's ancestors.
void TXMLNode::CheckNotInside(const TXMLNode& newChild) const {
    if (&newChild == this) throw EXMLException(kErrorNodeInsideItself);
    if (newChild.hasChildNodes())
        for (const TXMLNode* up = ParentNode(); up; up = up->ParentNode())
            if (up == &newChild) throw EXMLException(kErrorNodeInsideItself);
}

XmlNode TXMLNode::appendChild(const XmlNode& newChild) {
    CheckNewChild(newChild.get());
    CheckNotInside(*newChild);
    newChild->Unlink();
    Link(*newChild, nullptr);
    return newChild;
}

XmlNode TXMLNode::insertBefore(const XmlNode& newChild, const XmlNode& refChild) {
    if (!refChild) return appendChild(newChild);
    CheckNewChild(newChild.get());
    if (refChild->ParentNode() != this) throw EXMLException(0, L"RefChild is not a child of this node.");
    if (newChild == refChild) return nullptr;
    CheckNotInside(*newChild);
    newChild->Unlink();
    Link(*newChild, refChild.get());
    return newChild;
}

XmlNode TXMLNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild) {
    CheckNewChild(newChild.get());
    if (!oldChild || oldChild->ParentNode() != this) throw EXMLException(0, L"Child not found.");
    if (newChild == oldChild) return oldChild;
    CheckNotInside(*newChild);
    newChild->Unlink();
    Link(*newChild, oldChild.get());
    oldChild->Unlink();
    return oldChild;
}

XmlNode TXMLNode::removeChild(const XmlNode& oldChild) {
    if (!oldChild || oldChild->ParentNode() != this) throw EXMLException(0, L"Child not found.");
    oldChild->Unlink();
    return oldChild;
}

TXMLNode* TXMLNode::CloneSelf(TXMLDocument& into) const {
    const TNodeType type = nodeType();
    if (type == DOCUMENT_TYPE_NODE || type == DOCUMENT_NODE) return nullptr;
    return &into.NewNode(type, HasName(type) ? NameView() : L"", RawText());
}

XmlNode TXMLNode::cloneNode(bool deep) {
    XmlNode result;
    XmlDocument into;
    if (nodeType() == DOCUMENT_NODE) {
        into = NewXmlDocument();
        into->setKeepWhitespace(static_cast<TXMLDocument&>(*this).keepWhitespace());
        result = into;
    } else {
        into = ownerDocument();
    }
    std::vector<TXMLNode*> clones;  // the clone of each ancestor of the node visited
    WalkTree(
        *this,
        [&](TXMLNode& node, int depth) {
            TXMLNode* clone = depth == 0 && result ? result.get() : node.CloneSelf(*into);
            if (!clone) return false;
            for (TXMLNode* attribute = node.FirstAttributeNode(); attribute; attribute = attribute->NextNode())
                clone->Link(*attribute->CloneSelf(*into), nullptr);
            clones.resize(static_cast<size_t>(depth));
            if (depth == 0)
                result = clone->Ref();
            else
                clones.back()->Link(*clone, nullptr);
            clones.push_back(clone);
            return deep;
        },
        [](TXMLNode&) {});
    return result;
}

std::wstring TXMLNode::contentText() const {
    switch (nodeType()) {
    case DOCUMENT_NODE: {
        XmlElement root = static_cast<const TXMLDocument&>(*this).documentElement();
        return root ? root->contentText() : std::wstring();
    }
    case ATTRIBUTE_NODE: return DocumentOf(*this).keepWhitespace() ? nodeValue() : TrimXmlSpace(ValueView());
    default: break;
    }
    const bool keep = DocumentOf(*this).keepWhitespace();
    std::vector<std::wstring> texts;  // the text gathered so far at each open level
    std::wstring result;
    WalkTree(
        const_cast<TXMLNode&>(*this),
        [&](TXMLNode&, int) {
            texts.emplace_back();
            return true;
        },
        [&](TXMLNode& node) {
            std::wstring text = std::move(texts.back());
            text += node.ValueView();
            texts.pop_back();
            if (!keep) text = TrimXmlSpace(text);
            (texts.empty() ? result : texts.back()) += text;
        });
    return result;
}

void TXMLNode::setContentText(std::wstring_view text) {
    while (TXMLNode* child = FirstChildNode()) child->Unlink();
    if (!text.empty()) Link(DocumentOf(*this).NewNode(TEXT_NODE, L"", NormaliseLineEnds(text)), nullptr);
}

XmlNode TXMLNode::selectFirst(std::wstring_view expression) {
    XmlNodeList found = XPathSelectNodes(Ref(), expression);
    return found->length() > 0 ? found->item(0) : nullptr;
}

XmlNodeList TXMLNode::selectAll(std::wstring_view expression) { return XPathSelectNodes(Ref(), expression); }

std::wstring TXMLNode::markup() {
    TXMLTextStream stream(TXMLTextStream::kUtf16, Compact);
    writeTo(stream);
    return stream.TakeText();
}

// Elements ------------------------------------------------------------------

TXMLAttr* TXMLElement::FindAttribute(std::wstring_view name) const {
    for (TXMLNode* attribute = FirstAttributeNode(); attribute; attribute = attribute->NextNode())
        if (attribute->NameView() == name) return static_cast<TXMLAttr*>(attribute);
    return nullptr;
}

std::wstring TXMLElement::getAttribute(std::wstring_view name) {
    const TXMLAttr* attribute = FindAttribute(name);
    return attribute ? attribute->value() : std::wstring();
}

void TXMLElement::setAttribute(std::wstring_view name, std::wstring_view value) {
    if (TXMLAttr* attribute = FindAttribute(name))
        attribute->setValue(value);
    else
        appendAttribute(static_cast<TXMLAttr&>(DocumentOf(*this).NewNode(ATTRIBUTE_NODE, name, value)));
}

XmlAttr TXMLElement::getAttributeNode(std::wstring_view name) {
    TXMLAttr* attribute = FindAttribute(name);
    return attribute ? std::static_pointer_cast<TXMLAttr>(attribute->Ref()) : nullptr;
}

void TXMLElement::appendAttribute(TXMLAttr& attribute) {
    if (nodeType() != ELEMENT_NODE || attribute.nodeType() != ATTRIBUTE_NODE) throw EXMLException(89, TypeName(attribute.nodeType()));
    if (&attribute.Store() != &Store()) throw EXMLException(90);
    attribute.Unlink();
    Link(attribute, nullptr);
}

XmlNodeList TXMLElement::getElementsByTagName(std::wstring_view name) {
    auto found = std::make_shared<TXMLNodeList>();
    WalkTree(
        *this,
        [&](TXMLNode& node, int depth) {
            if (depth > 0 && node.nodeType() == ELEMENT_NODE && node.NameView() == name) found->Append(node);
            return true;
        },
        [](TXMLNode&) {});
    return found;
}

// Documents -----------------------------------------------------------------

XmlDocument NewXmlDocument() {
    auto store = std::make_shared<TNodeStore>();
    return XmlDocument(store, static_cast<TXMLDocument*>(&store->NewNode(DOCUMENT_NODE, 0, kNoText)));
}

TXMLNode& TXMLDocument::NewNode(TNodeType type, std::wstring_view name, std::wstring_view value) {
    TNodeStore& store = Store();
    const uint32_t id = name.empty() ? 0 : store.Names.Intern(name);
    TXMLNode& node = store.NewNode(type, id, type == ELEMENT_NODE ? kNoNode : store.Texts.Add(value));
    return node;
}

XmlElement TXMLDocument::documentElement() const {
    for (TXMLNode* child = FirstChildNode(); child; child = child->NextNode())
        if (child->nodeType() == ELEMENT_NODE) return std::static_pointer_cast<TXMLElement>(child->Ref());
    return nullptr;
}

void TXMLDocument::setDocumentElement(const XmlElement& element) {
    if (XmlElement old = documentElement())
        replaceChild(element, old);
    else
        appendChild(element);
}

XmlAttr TXMLDocument::createAttribute(std::wstring_view name) {
    return std::static_pointer_cast<TXMLAttr>(NewNode(ATTRIBUTE_NODE, name, L"").Ref());
}

XmlNode TXMLDocument::createCDATASection(std::wstring_view data) {
    if (data.find(L"]]>") != std::wstring_view::npos) throw EXMLException(50);
    return NewNode(CDATA_SECTION_NODE, L"", data).Ref();
}

XmlNode TXMLDocument::createComment(std::wstring_view data) {
    return NewNode(COMMENT_NODE, L"", NormaliseLineEnds(CommentText(data))).Ref();
}

XmlNode TXMLDocument::createDoctype(std::wstring_view value) {
    TXMLNode& doctype = NewNode(DOCUMENT_TYPE_NODE, L"", NormaliseLineEnds(value));
    Store().Document.Doctype = TNodeStore::IndexOf(doctype);
    return doctype.Ref();
}

XmlNode TXMLDocument::createDocumentFragment() { return NewNode(DOCUMENT_FRAGMENT_NODE, L"", L"").Ref(); }

XmlElement TXMLDocument::createElement(std::wstring_view tagName) {
    return std::static_pointer_cast<TXMLElement>(NewNode(ELEMENT_NODE, tagName, L"").Ref());
}

XmlNode TXMLDocument::createProcessingInstruction(std::wstring_view target, std::wstring_view data) {
    return NewNode(PROCESSING_INSTRUCTION_NODE, target, data).Ref();
}

XmlNode TXMLDocument::createTextNode(std::wstring_view data) {
    return NewNode(TEXT_NODE, L"", NormaliseLineEnds(data)).Ref();
}

XmlNodeList TXMLDocument::getElementsByTagName(std::wstring_view name) {
    XmlElement root = documentElement();
    return root ? root->getElementsByTagName(name) : std::make_shared<TXMLNodeList>();
}

}  // namespace kf::xml
