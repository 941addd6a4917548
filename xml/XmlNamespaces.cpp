#include "xml/XmlNamespaces.h"

#include <algorithm>
#include <utility>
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

// The two names the namespaces rules reserve: "xml" is bound to the first
// alone, and may be declared only to it; "xmlns" is declared never, and
// nothing is bound to the second.
constexpr std::wstring_view kXmlUri = L"http://www.w3.org/XML/1998/namespace";
constexpr std::wstring_view kXmlnsUri = L"http://www.w3.org/2000/xmlns/";

// Whether an attribute declares a namespace ("xmlns" or "xmlns:prefix") in
// a way such a reader refuses: a prefix bound to nothing, "xmlns" declared,
// "xml" bound elsewhere, or another name bound to a reserved one.
bool IsRefusedDeclaration(std::wstring_view name, std::wstring_view uri) {
    if (name == L"xmlns") return uri == kXmlUri || uri == kXmlnsUri;
    if (!name.starts_with(kDeclaration)) return false;
    const std::wstring_view prefix = name.substr(kDeclaration.size());
    if (prefix == L"xml") return uri != kXmlUri;
    return uri.empty() || prefix == L"xmlns" || uri == kXmlUri || uri == kXmlnsUri;
}

// The prefixes in scope and what they are bound to, "xml" by definition.
class TPrefixScope {
public:
    void Enter(const TXMLNode& element) {
        marks_.push_back(bound_.size());
        for (const TXMLNode* attribute = element.FirstAttributeNode(); attribute; attribute = attribute->NextNode())
            if (attribute->NameView().starts_with(kDeclaration))
                bound_.push_back({attribute->NameView().substr(kDeclaration.size()), attribute->ValueView()});
    }
    void Leave() {
        bound_.resize(marks_.back());
        marks_.pop_back();
    }
    bool Binds(std::wstring_view name, bool attribute) const {
        const std::optional<std::wstring_view> prefix = PrefixOf(name);
        if (!prefix) return false;
        if (*prefix == L"xmlns") return attribute;
        return prefix->empty() || UriOf(*prefix);
    }
    // What a bound prefix stands for, the innermost declaration's.
    std::optional<std::wstring_view> UriOf(std::wstring_view prefix) const {
        const auto found = std::find_if(bound_.rbegin(), bound_.rend(), [&](const auto& b) { return b.first == prefix; });
        return found == bound_.rend() ? std::nullopt : std::optional(found->second);
    }

private:
    std::vector<std::pair<std::wstring_view, std::wstring_view>> bound_{{L"xml", kXmlUri}};
    std::vector<size_t> marks_;
};

// The namespace and local part of a prefixed attribute's name (bound);
// none for a name without a prefix or a declaration.
std::optional<std::pair<std::wstring_view, std::wstring_view>> ExpandedName(std::wstring_view name,
                                                                             const TPrefixScope& scope) {
    const size_t colon = name.find(L':');
    if (colon == std::wstring_view::npos || name.starts_with(kDeclaration)) return std::nullopt;
    return std::pair(*scope.UriOf(name.substr(0, colon)), name.substr(colon + 1));
}

// An element's first name such a reader refuses, among them a second
// attribute of one namespace and local name (two prefixes bound alike).
std::optional<std::wstring> UnboundNameOf(const TXMLNode& element, const TPrefixScope& scope) {
    if (!scope.Binds(element.NameView(), false)) return element.nodeName();
    std::vector<std::pair<std::wstring_view, std::wstring_view>> expanded;
    for (const TXMLNode* attribute = element.FirstAttributeNode(); attribute; attribute = attribute->NextNode()) {
        const std::wstring_view name = attribute->NameView();
        if (!scope.Binds(name, true) || IsRefusedDeclaration(name, attribute->ValueView())) return std::wstring(name);
        const auto full = ExpandedName(name, scope);
        if (!full) continue;
        if (std::find(expanded.begin(), expanded.end(), *full) != expanded.end()) return std::wstring(name);
        expanded.push_back(*full);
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
