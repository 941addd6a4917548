#include "xml/XmlXPath.h"

#include "engine/core/Text.h"
#include "xml/XmlLookupTables.h"

#include <unordered_set>

namespace kf::xml {

namespace {

// A predicate's child expression is checked and evaluated by this same
// code; past this nesting an expression is refused rather than recursed
// into.
constexpr int kMaxPredicateNesting = 64;

// What a step may name: ".", "..", an element or attribute name, or "*".
// Anything else (an axis, a function, a parenthesis) is XPath this subset
// does not evaluate: it is refused rather than left to select nothing.
bool IsStepName(std::wstring_view name) {
    if (name == L"." || name == L"..") return true;
    if (name.starts_with(L'@')) name.remove_prefix(1);
    return name == L"*" || (IsXmlName(name) && name.find(L"::") == std::wstring_view::npos);
}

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
        if (!IsStepName(step.Name))
            throw EXMLXPath(L"Unsupported step \"" + std::wstring(text) + L"\" at position " + PositionText(start));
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

const TXMLNode* FirstTextChild(const TXMLNode& node) {
    for (const TXMLNode* child = node.FirstChildNode(); child; child = child->NextNode())
        if (child->nodeType() == TEXT_NODE) return child;
    return nullptr;
}

TNodes Select(TXMLNode& node, std::wstring_view expression);

bool PassesCondition(TXMLNode& candidate, std::wstring_view predicate) {
    if (predicate.starts_with(L'@')) {
        auto [name, value] = SplitCondition(predicate.substr(1));
        const TXMLAttr* attribute =
            candidate.nodeType() == ELEMENT_NODE ? static_cast<TXMLElement&>(candidate).FindAttribute(name) : nullptr;
        return attribute && (value == L"*" || attribute->ValueView() == value);
    }
    auto [path, value] = SplitCondition(predicate);
    TNodes found = Select(candidate, path);
    if (found.empty()) return false;
    if (value == L"*") return true;
    const TXMLNode* text = FirstTextChild(*found.front());
    return text && text->ValueView() == value;
}

// A number as XPath writes one: digits, a minus sign allowed (XPath has
// no plus sign).
bool IsPosition(const std::wstring& predicate, long long& position) {
    return !TrimXmlSpace(predicate).starts_with(L'+') && TryTextToInt(predicate, position);
}

// A condition's value is one literal, quoted whole or a plain word: an
// "and", an "or" or a comparison after it is XPath this subset does not
// evaluate, which would select nothing.
bool IsConditionValue(std::wstring_view predicate) {
    const size_t equals = predicate.find(L'=');
    if (equals == std::wstring_view::npos) return true;
    const std::wstring value = TrimXmlSpace(predicate.substr(equals + 1));
    if (value.empty()) return true;
    const wchar_t quote = value.front();
    if (quote == L'\'' || quote == L'"')
        return value.size() >= 2 && value.back() == quote && value.find(quote, 1) == value.size() - 1;
    return value.find_first_of(L" \t\r\n'\"=<>!()[]|@") == std::wstring::npos;
}

void CheckExpression(std::wstring_view expression, int nesting);

// A position must be 1 or more, an attribute test name an attribute, a
// value be one literal and a child-text test's path be one of the subset,
// whether or not any candidate is there.
void CheckPredicate(const std::wstring& predicate, int nesting) {
    const auto refuse = [&] { throw EXMLXPath(L"Invalid predicate [" + predicate + L"]"); };
    long long position;
    if (IsPosition(predicate, position)) {
        if (position <= 0) refuse();
        return;
    }
    const bool attribute = predicate.starts_with(L'@');
    if (!IsConditionValue(predicate) || (attribute && !IsXmlName(SplitCondition(predicate.substr(1)).first)))
        refuse();
    if (!attribute) CheckExpression(SplitCondition(predicate).first, nesting + 1);
}

// Every step of the expression and of its predicates' paths is one the
// subset evaluates: what is not is refused before anything is selected.
void CheckExpression(std::wstring_view expression, int nesting) {
    if (nesting > kMaxPredicateNesting) throw EXMLXPath(L"Predicates are nested too deeply.");
    TXMLXPathEvaluator evaluator(expression);
    TStep step;
    while (evaluator.NextStep(step)) CheckPredicate(step.Predicate, nesting);
}

// Whether the candidate, the Position-th of its parent's (counted from 1),
// passes the predicate: a position belongs to the step, and counts the
// candidates of each parent on their own.
bool Passes(TXMLNode& candidate, size_t position, const std::wstring& predicate) {
    if (predicate.empty()) return true;
    long long wanted;
    if (IsPosition(predicate, wanted)) return static_cast<size_t>(wanted) == position;
    return PassesCondition(candidate, predicate);
}

// The attributes of Node that the step names and its predicate passes.
void AddAttributes(TXMLNode& node, std::wstring_view name, const TStep& step, TNodes& out) {
    size_t position = 0;
    for (TXMLNode* attribute = node.FirstAttributeNode(); attribute; attribute = attribute->NextNode())
        if (Matches(name, attribute->NameView()) && Passes(*attribute, ++position, step.Predicate))
            out.push_back(attribute);
}

// The step's selection from one context: the children (or attributes) of
// the name that pass the predicate; with "//", those of the context and
// of every element below it, in document order. Walked, when given, lets
// descendant walks skip subtrees that earlier contexts of the step walked.
TNodes StepNodes(TXMLNode& node, const TStep& step, TWalked* walked) {
    TNodes out;
    const bool attributes = step.Name.starts_with(L'@');
    const std::wstring_view name = attributes ? std::wstring_view(step.Name).substr(1) : step.Name;
    if (!step.Descendant) {
        if (attributes) {
            AddAttributes(node, name, step, out);
        } else {
            size_t position = 0;
            for (TXMLNode* child = node.FirstChildNode(); child; child = child->NextNode())
                if (child->nodeType() == ELEMENT_NODE && Matches(name, child->NameView()) &&
                    Passes(*child, ++position, step.Predicate))
                    out.push_back(child);
        }
        return out;
    }
    std::vector<size_t> fitting;  // at each depth, the children of the name met so far of the open node
    WalkTree(
        node,
        [&](TXMLNode& visited, int depth) {
            const bool element = visited.nodeType() == ELEMENT_NODE;
            if (attributes && (depth == 0 || element)) AddAttributes(visited, name, step, out);
            if (!attributes && depth > 0 && element && Matches(name, visited.NameView()) &&
                Passes(visited, ++fitting[depth - 1], step.Predicate))
                out.push_back(&visited);
            fitting.resize(depth + 1);
            fitting[depth] = 0;
            return (depth == 0 || element) && (!walked || walked->insert(&visited).second);
        },
        [](TXMLNode&) {});
    return out;
}

void SelectStep(TXMLNode& node, const TStep& step, TWalked* walked, TSelection& out) {
    if (step.Name == L".") {
        out.Add(&node);
    } else if (step.Name == L"..") {
        if (TXMLNode* parent = node.ParentNode()) out.Add(parent);
    } else {
        out.Add(StepNodes(node, step, walked));
    }
}

TNodes Select(TXMLNode& node, std::wstring_view expression) {
    if (expression.empty()) return {};
    TXMLNode* start = &node;
    if (expression.front() == L'/' && node.nodeType() != DOCUMENT_NODE) start = &node.Store().At(0);
    TNodes current{start};
    TXMLXPathEvaluator evaluator(expression);
    TStep step;
    while (evaluator.NextStep(step)) {
        TSelection next(current.size() == 1);
        TWalked walked;
        for (TXMLNode* context : current) SelectStep(*context, step, &walked, next);
        current = next.Take();
    }
    return current;
}

}  // namespace

void CheckXPathExpression(std::wstring_view expression) { CheckExpression(expression, 0); }

XmlNodeList XPathSelectNodes(const XmlNode& node, std::wstring_view expression) {
    if (!node) throw EXMLXPath(L"An XPath query needs a node to start from.");
    CheckXPathExpression(expression);
    return std::make_shared<TXMLNodeList>(Select(*node, expression));
}

}  // namespace kf::xml
