#include "xml/XmlXPath.h"

#include "engine/core/Text.h"

#include <unordered_set>

namespace kf::xml {

namespace {

// A predicate's child expression is evaluated by this same code; past
// this nesting an expression is refused rather than recursed into.
constexpr int kMaxPredicateNesting = 64;

struct TStep {
    std::wstring Name;
    bool Descendant = false;
    std::wstring Predicate;
};

std::wstring PositionText(size_t position) { return std::to_wstring(position); }

class TXMLXPathEvaluator {
public:
    explicit TXMLXPathEvaluator(std::wstring_view expression) : expression_(expression) {}

    // Cuts the next step; false when none is left. Positions are 1-based.
    bool NextStep(TStep& step) {
        const size_t n = expression_.size();
        if (position_ > n) return false;
        step.Descendant = false;
        if (At(position_) == L'/') {
            ++position_;
            if (position_ <= n && At(position_) == L'/') {
                ++position_;
                step.Descendant = true;
            }
        }
        const size_t start = position_;
        while (position_ <= n && At(position_) != L'/') ++position_;
        const std::wstring_view text = expression_.substr(start - 1, position_ - start);
        if (text.empty()) throw EXMLXPath(L"Empty element at position " + PositionText(position_));
        const size_t open = text.find(L'[');
        if (open != std::wstring_view::npos) {
            if (text.back() != L']')
                throw EXMLXPath(L"Invalid syntax at position " + PositionText(position_ + text.size() - 1));
            step.Name = text.substr(0, open);
            step.Predicate = text.substr(open + 1, text.size() - open - 2);
        } else if (const size_t close = text.find(L']'); close != std::wstring_view::npos) {
            throw EXMLXPath(L"Invalid syntax at position " + PositionText(close + 1));
        } else {
            step.Name = text;
            step.Predicate.clear();
        }
        return true;
    }

private:
    wchar_t At(size_t position) const { return expression_[position - 1]; }

    std::wstring_view expression_;
    size_t position_ = 1;
};

// Name and value of a condition "name=value"; the value "*" matches any.
std::pair<std::wstring, std::wstring> SplitCondition(std::wstring_view text) {
    const size_t equals = text.find(L'=');
    if (equals == std::wstring_view::npos) return {TrimXmlSpace(text), L"*"};
    std::wstring value = TrimXmlSpace(text.substr(equals + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == L'\'' || value.front() == L'"'))
        value = value.substr(1, value.size() - 2);
    return {TrimXmlSpace(text.substr(0, equals)), value};
}

bool Matches(std::wstring_view pattern, const std::wstring& name) { return pattern == L"*" || pattern == name; }

void AddAttributes(TXMLNode& node, std::wstring_view name, std::vector<XmlNode>& out) {
    if (!node.hasAttributes()) return;
    for (const XmlNode& attribute : node.attributes()->Items())
        if (Matches(name, attribute->nodeName())) out.push_back(attribute);
}

// The nodes a step selects, each once, in the order first selected: a
// node reached from several contexts (the one parent of many children,
// a descendant of nested contexts) would otherwise come once for each.
class TSelection {
public:
    void Add(const XmlNode& node) {
        if (seen_.insert(node.get()).second) nodes_.push_back(node);
    }
    std::vector<XmlNode> Take() { return std::move(nodes_); }

private:
    std::vector<XmlNode> nodes_;
    std::unordered_set<const TXMLNode*> seen_;
};

// The nodes whose descendants a step has gathered already: a walk from a
// context below them adds nothing new, and is skipped.
using TWalked = std::unordered_set<const TXMLNode*>;

// The step's candidates from one context. Walked, when given, lets
// descendant walks skip subtrees that earlier contexts of the step walked;
// a positional predicate, which counts each context's own candidates, gives
// none.
std::vector<XmlNode> Candidates(const XmlNode& node, const TStep& step, TWalked* walked) {
    std::vector<XmlNode> out;
    const bool attributes = step.Name.starts_with(L'@');
    const std::wstring_view name = attributes ? std::wstring_view(step.Name).substr(1) : step.Name;
    if (!step.Descendant) {
        if (attributes) {
            AddAttributes(*node, name, out);
        } else {
            for (const XmlNode& child : node->Children())
                if (child->nodeType() == ELEMENT_NODE && Matches(name, child->nodeName())) out.push_back(child);
        }
        return out;
    }
    WalkTree(
        node,
        [&](const XmlNode& visited, int depth) {
            const bool element = visited->nodeType() == ELEMENT_NODE;
            if (attributes && (depth == 0 || element)) AddAttributes(*visited, name, out);
            if (!attributes && depth > 0 && element && Matches(name, visited->nodeName())) out.push_back(visited);
            return (depth == 0 || element) && (!walked || walked->insert(visited.get()).second);
        },
        [](const XmlNode&) {});
    return out;
}

XmlNode FirstTextChild(const TXMLNode& node) {
    for (const XmlNode& child : node.Children())
        if (child->nodeType() == TEXT_NODE) return child;
    return nullptr;
}

std::vector<XmlNode> Select(const XmlNode& node, std::wstring_view expression, int nesting);

bool Passes(const XmlNode& candidate, std::wstring_view predicate, int nesting) {
    if (predicate.starts_with(L'@')) {
        auto [name, value] = SplitCondition(predicate.substr(1));
        XmlNode attribute = candidate->hasAttributes() ? candidate->attributes()->getNamedItem(name) : nullptr;
        return attribute && (value == L"*" || attribute->nodeValue() == value);
    }
    auto [path, value] = SplitCondition(predicate);
    std::vector<XmlNode> found = Select(candidate, path, nesting + 1);
    if (found.empty()) return false;
    if (value == L"*") return true;
    XmlNode text = FirstTextChild(*found.front());
    return text && text->nodeValue() == value;
}

bool IsPosition(const std::wstring& predicate, long long& position) { return TryTextToInt(predicate, position); }

std::vector<XmlNode> Filter(std::vector<XmlNode> candidates, const std::wstring& predicate, int nesting) {
    if (predicate.empty()) return candidates;
    long long position;
    if (IsPosition(predicate, position)) {
        if (position <= 0) throw EXMLXPath(L"Invalid predicate [" + predicate + L"]");
        if (static_cast<size_t>(position) > candidates.size()) return {};
        return {candidates[static_cast<size_t>(position) - 1]};
    }
    std::vector<XmlNode> passed;
    for (const XmlNode& candidate : candidates)
        if (Passes(candidate, predicate, nesting)) passed.push_back(candidate);
    return passed;
}

void SelectStep(const XmlNode& node, const TStep& step, int nesting, TWalked* walked, TSelection& out) {
    if (step.Name == L".") {
        out.Add(node);
    } else if (step.Name == L"..") {
        if (XmlNode parent = node->parentNode()) out.Add(parent);
    } else {
        for (const XmlNode& selected : Filter(Candidates(node, step, walked), step.Predicate, nesting))
            out.Add(selected);
    }
}

std::vector<XmlNode> Select(const XmlNode& node, std::wstring_view expression, int nesting) {
    if (expression.empty()) return {};
    if (nesting > kMaxPredicateNesting) throw EXMLXPath(L"Predicates are nested too deeply.");
    XmlNode start = node;
    if (expression.front() == L'/' && node->nodeType() != DOCUMENT_NODE) start = node->ownerDocument();
    if (!start) return {};
    std::vector<XmlNode> current{start};
    TXMLXPathEvaluator evaluator(expression);
    TStep step;
    while (evaluator.NextStep(step)) {
        TSelection next;
        TWalked walked;
        long long position;
        const bool positional = IsPosition(step.Predicate, position);
        for (const XmlNode& context : current) SelectStep(context, step, nesting, positional ? nullptr : &walked, next);
        current = next.Take();
    }
    return current;
}

}  // namespace

XmlNodeList XPathSelectNodes(const XmlNode& node, std::wstring_view expression) {
    if (!node) throw EXMLXPath(L"An XPath query needs a node to start from.");
    auto list = std::make_shared<TXMLNodeList>();
    for (const XmlNode& selected : Select(node, expression, 0)) list->add(selected);
    return list;
}

}  // namespace kf::xml
