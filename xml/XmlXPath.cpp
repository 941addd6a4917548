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

bool Matches(std::wstring_view pattern, std::wstring_view name) { return pattern == L"*" || pattern == name; }

// Nodes of the document the query started in, which its reference keeps.
using TNodes = std::vector<TXMLNode*>;

void AddAttributes(const TXMLNode& node, std::wstring_view name, TNodes& out) {
    for (TXMLNode* attribute = node.FirstAttributeNode(); attribute; attribute = attribute->NextNode())
        if (Matches(name, attribute->NameView())) out.push_back(attribute);
}

// The nodes a step selects, each once, in the order first selected: a
// node reached from several contexts (the one parent of many children,
// a descendant of nested contexts) would otherwise come once for each.
// From one context each comes once already, and nothing is remembered.
class TSelection {
public:
    explicit TSelection(bool oneContext) : oneContext_(oneContext) {}
    void Add(TXMLNode* node) {
        if (oneContext_ || seen_.insert(node).second) nodes_.push_back(node);
    }
    void Add(TNodes nodes) {
        if (oneContext_ && nodes_.empty())
            nodes_ = std::move(nodes);
        else
            for (TXMLNode* node : nodes) Add(node);
    }
    TNodes Take() { return std::move(nodes_); }

private:
    bool oneContext_;
    TNodes nodes_;
    std::unordered_set<const TXMLNode*> seen_;
};

// The nodes whose descendants a step has gathered already: a walk from a
// context below them adds nothing new, and is skipped.
using TWalked = std::unordered_set<const TXMLNode*>;

// The step's candidates from one context. Walked, when given, lets
// descendant walks skip subtrees that earlier contexts of the step walked;
// a positional predicate, which counts each context's own candidates, gives
// none.
TNodes Candidates(TXMLNode& node, const TStep& step, TWalked* walked) {
    TNodes out;
    const bool attributes = step.Name.starts_with(L'@');
    const std::wstring_view name = attributes ? std::wstring_view(step.Name).substr(1) : step.Name;
    if (!step.Descendant) {
        if (attributes) {
            AddAttributes(node, name, out);
        } else {
            for (TXMLNode* child = node.FirstChildNode(); child; child = child->NextNode())
                if (child->nodeType() == ELEMENT_NODE && Matches(name, child->NameView())) out.push_back(child);
        }
        return out;
    }
    WalkTree(
        node,
        [&](TXMLNode& visited, int depth) {
            const bool element = visited.nodeType() == ELEMENT_NODE;
            if (attributes && (depth == 0 || element)) AddAttributes(visited, name, out);
            if (!attributes && depth > 0 && element && Matches(name, visited.NameView())) out.push_back(&visited);
            return (depth == 0 || element) && (!walked || walked->insert(&visited).second);
        },
        [](TXMLNode&) {});
    return out;
}

const TXMLNode* FirstTextChild(const TXMLNode& node) {
    for (const TXMLNode* child = node.FirstChildNode(); child; child = child->NextNode())
        if (child->nodeType() == TEXT_NODE) return child;
    return nullptr;
}

TNodes Select(TXMLNode& node, std::wstring_view expression, int nesting);

bool Passes(TXMLNode& candidate, std::wstring_view predicate, int nesting) {
    if (predicate.starts_with(L'@')) {
        auto [name, value] = SplitCondition(predicate.substr(1));
        const TXMLAttr* attribute =
            candidate.nodeType() == ELEMENT_NODE ? static_cast<TXMLElement&>(candidate).FindAttribute(name) : nullptr;
        return attribute && (value == L"*" || attribute->ValueView() == value);
    }
    auto [path, value] = SplitCondition(predicate);
    TNodes found = Select(candidate, path, nesting + 1);
    if (found.empty()) return false;
    if (value == L"*") return true;
    const TXMLNode* text = FirstTextChild(*found.front());
    return text && text->ValueView() == value;
}

bool IsPosition(const std::wstring& predicate, long long& position) { return TryTextToInt(predicate, position); }

TNodes Filter(TNodes candidates, const std::wstring& predicate, int nesting) {
    if (predicate.empty()) return candidates;
    long long position;
    if (IsPosition(predicate, position)) {
        if (position <= 0) throw EXMLXPath(L"Invalid predicate [" + predicate + L"]");
        if (static_cast<size_t>(position) > candidates.size()) return {};
        return {candidates[static_cast<size_t>(position) - 1]};
    }
    TNodes passed;
    for (TXMLNode* candidate : candidates)
        if (Passes(*candidate, predicate, nesting)) passed.push_back(candidate);
    return passed;
}

void SelectStep(TXMLNode& node, const TStep& step, int nesting, TWalked* walked, TSelection& out) {
    if (step.Name == L".") {
        out.Add(&node);
    } else if (step.Name == L"..") {
        if (TXMLNode* parent = node.ParentNode()) out.Add(parent);
    } else {
        out.Add(Filter(Candidates(node, step, walked), step.Predicate, nesting));
    }
}

TNodes Select(TXMLNode& node, std::wstring_view expression, int nesting) {
    if (expression.empty()) return {};
    if (nesting > kMaxPredicateNesting) throw EXMLXPath(L"Predicates are nested too deeply.");
    TXMLNode* start = &node;
    if (expression.front() == L'/' && node.nodeType() != DOCUMENT_NODE) start = &node.Store().At(0);
    TNodes current{start};
    TXMLXPathEvaluator evaluator(expression);
    TStep step;
    while (evaluator.NextStep(step)) {
        TSelection next(current.size() == 1);
        TWalked walked;
        long long position;
        const bool positional = IsPosition(step.Predicate, position);
        for (TXMLNode* context : current) SelectStep(*context, step, nesting, positional ? nullptr : &walked, next);
        current = next.Take();
    }
    return current;
}

}  // namespace

XmlNodeList XPathSelectNodes(const XmlNode& node, std::wstring_view expression) {
    if (!node) throw EXMLXPath(L"An XPath query needs a node to start from.");
    return std::make_shared<TXMLNodeList>(Select(*node, expression, 0));
}

}  // namespace kf::xml
