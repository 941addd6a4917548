#pragma once
// Rule keys: the form a selector is stored under in a style list, and how
// the cascade reads them back. A compound key reads tag, classes (sorted),
// "#" id, ":" pseudo-class; a descendant key is the subject's compound, a
// space, the ancestor count and a sequence number glued to the nearest
// ancestor's compound, then the further ancestors, each followed by a
// space; an ancestor that must be the direct parent ends in ">"
// ("div ul > li" is "li 211ul> div ").
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// An element as a rule sees it, one class (or the sorted compound of all of them) at a time.
struct TSelectorSubject {
    std::wstring Tag, Class, ID, Pseudo;
};

struct TSelectorRecord {
    std::wstring Tag, Class, ID, Pseudo;
    bool Child = false;  // the next record must be the direct parent

    bool MatchesSubject(const TSelectorSubject& element) const;
    bool MatchesAncestor(std::wstring_view tag, std::wstring_view classes, std::wstring_view id,
                         std::wstring_view pseudo) const;
};

// Up to 10 records, the subject first; a longer key keeps the rest in the 10th.
std::vector<TSelectorRecord> SplitSelectorKey(std::wstring_view key);
// The parts of a "."-joined class list, without empty ones.
std::vector<std::wstring> SplitClasses(std::wstring_view classes);
// Every class of A is one of B's.
bool ClassesContained(std::wstring_view a, std::wstring_view b);
// The exact keys of rules that can apply to Element, least specific first.
std::vector<std::wstring> ExactRuleKeys(const TSelectorSubject& element);
// Ids, then classes and pseudo-classes, then tags: a larger number wins.
int KeySpecificity(std::wstring_view key);
// A compound in key order: tag, classes sorted, id, pseudo-class.
std::wstring CanonicalCompound(std::wstring_view compound);

}  // namespace kf
