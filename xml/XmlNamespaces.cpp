#include "xml/XmlNamespaces.h"

#include <algorithm>
#include <vector>

namespace kf::xml {

namespace {

constexpr std::wstring_view kDeclaration = L"xmlns:";

// The prefix of a name, empty for none; nothing for a name no such reader
// takes ("a:b:c", ":a", "a:").
std::optional<std::wstring_view> PrefixOf(std::wstring_view name) {
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos) return std::wstring_view();
    if (colon == 0 || colon + 1 == name.size() || name.find(L':', colon + 1) != std::wstring_view::npos)
        return std::nullopt;
    return name.substr(0, colon);
}

// The prefixes in scope, "xml" bound by definition.
class TPrefixScope {
public:
    void Enter(const TXMLNode& element) {
        marks_.push_back(bound_.size());
        for (const TXMLNode* attribute = element.FirstAttributeNode(); attribute; attribute = attribute->NextNode())
            if (attribute->NameView().starts_with(kDeclaration))
                bound_.emplace_back(attribute->NameView().substr(kDeclaration.size()));
    }
    void Leave() {
        bound_.resize(marks_.back());
        marks_.pop_back();
    }
    bool Binds(std::wstring_view name, bool attribute) const {
        const std::optional<std::wstring_view> prefix = PrefixOf(name);
        if (!prefix) return false;
        if (prefix->empty() || *prefix == L"xml") return true;
        if (*prefix == L"xmlns") return attribute;
        return std::find(bound_.begin(), bound_.end(), *prefix) != bound_.end();
    }

private:
    std::vector<std::wstring_view> bound_{L"xml"};
    std::vector<size_t> marks_;
};

std::optional<std::wstring> UnboundNameOf(const TXMLNode& element, const TPrefixScope& scope) {
    if (!scope.Binds(element.NameView(), false)) return element.nodeName();
    for (const TXMLNode* attribute = element.FirstAttributeNode(); attribute; attribute = attribute->NextNode()) {
        const std::wstring_view name = attribute->NameView();
        if (!scope.Binds(name, true) || (name.starts_with(kDeclaration) && attribute->ValueView().empty()))
            return std::wstring(name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> FirstUnboundName(TXMLNode& root) {
    TPrefixScope scope;
    std::optional<std::wstring> found;
    WalkTree(
        root,
        [&](TXMLNode& node, int) {
            if (node.nodeType() != ELEMENT_NODE) return !found && node.nodeType() == DOCUMENT_NODE;
            scope.Enter(node);
            if (!found) found = UnboundNameOf(node, scope);
            return !found;
        },
        [&](TXMLNode& node) {
            if (node.nodeType() == ELEMENT_NODE) scope.Leave();
        });
    return found;
}

}  // namespace kf::xml
