#include "html/StyleSelectors.h"

#include <algorithm>
#include <cwctype>

#include "engine/core/Text.h"

namespace kf {
namespace {

constexpr size_t kMaxRecords = 10;

// Text after the first Mark, removed from Text.
std::wstring TakeAfter(std::wstring& text, wchar_t mark) {
    const size_t at = text.find(mark);
    if (at == std::wstring::npos) return {};
    std::wstring tail = text.substr(at + 1);
    text.erase(at);
    return tail;
}

bool EqualsOrEmpty(const std::wstring& part, std::wstring_view value) { return part.empty() || part == value; }

bool IsCompoundChar(wchar_t c) {
    return c == L'-' || c == L'_' || (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || c >= 160;
}

}  // namespace

bool TSelectorRecord::MatchesSubject(const TSelectorSubject& e) const {
    return EqualsOrEmpty(Tag, e.Tag) && EqualsOrEmpty(Class, e.Class) && EqualsOrEmpty(ID, e.ID) &&
           (Pseudo == e.Pseudo || (Pseudo.empty() && (e.Pseudo.empty() || e.Pseudo == L"link")));
}

bool TSelectorRecord::MatchesAncestor(std::wstring_view tag, std::wstring_view classes, std::wstring_view id,
                                      std::wstring_view pseudo) const {
    const std::wstring lowerClasses = LowerCase(classes);
    return EqualsOrEmpty(Tag, LowerCase(tag)) &&
           (Class.empty() || Class == lowerClasses || ClassesContained(Class, lowerClasses)) &&
           EqualsOrEmpty(ID, LowerCase(id)) && EqualsOrEmpty(Pseudo, LowerCase(pseudo));
}

std::vector<TSelectorRecord> SplitSelectorKey(std::wstring_view key) {
    std::vector<std::wstring> compounds;
    std::wstring rest = Trim(key);
    while (!rest.empty()) {
        const size_t space = rest.find(L' ');
        if (space == std::wstring::npos || compounds.size() + 1 == kMaxRecords) {
            compounds.push_back(rest);
            break;
        }
        compounds.push_back(rest.substr(0, space));
        rest = Trim(std::wstring_view(rest).substr(space + 1));
    }
    if (compounds.size() >= 2) compounds[1].erase(0, compounds[1].find_first_not_of(L"0123456789"));
    std::vector<TSelectorRecord> records(compounds.size());
    for (size_t k = 0; k < compounds.size(); ++k) {
        std::wstring& text = compounds[k];
        if (text.find(L'>') != std::wstring::npos) {
            if (k > 0) records[k - 1].Child = true;
            std::erase(text, L'>');
        }
        TSelectorRecord& r = records[k];
        r.Pseudo = TakeAfter(text, L':');
        r.ID = TakeAfter(text, L'#');
        r.Class = TakeAfter(text, L'.');
        r.Tag = text;
    }
    return records;
}

std::vector<std::wstring> SplitClasses(std::wstring_view classes) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= classes.size()) {
        const size_t dot = std::min(classes.find(L'.', start), classes.size());
        if (dot > start) parts.emplace_back(classes.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

bool ClassesContained(std::wstring_view a, std::wstring_view b) {
    const std::vector<std::wstring> have = SplitClasses(b);
    for (const std::wstring& c : SplitClasses(a))
        if (std::find(have.begin(), have.end(), c) == have.end()) return false;
    return true;
}

std::vector<std::wstring> ExactRuleKeys(const TSelectorSubject& e) {
    const std::wstring& t = e.Tag;
    const std::wstring c = e.Class.empty() ? L"" : L"." + e.Class;
    const std::wstring i = e.ID.empty() ? L"" : L"#" + e.ID;
    const std::wstring p = e.Pseudo.empty() ? L"" : L":" + e.Pseudo;
    // The tag and class rules do not apply again to the hover and visited
    // states of a link: those states inherit them from the link.
    const bool plain = e.Pseudo.empty() || (e.Pseudo != L"hover" && e.Pseudo != L"visited");
    std::vector<std::wstring> keys;
    if (plain) keys.push_back(t);
    if (!p.empty()) keys.push_back(p);
    if (plain && !c.empty()) keys.insert(keys.end(), {c, t + c});
    if (!p.empty()) {
        keys.push_back(t + p);
        if (!c.empty()) keys.insert(keys.end(), {c + p, t + c + p});
    }
    if (!i.empty()) {
        keys.insert(keys.end(), {i, t + i});
        if (!c.empty()) keys.push_back(c + i);
        if (!p.empty()) keys.insert(keys.end(), {i + p, t + i + p});
        if (!c.empty()) keys.push_back(t + c + i);
        if (!c.empty() && !p.empty()) keys.insert(keys.end(), {c + i + p, t + c + i + p});
    }
    std::erase_if(keys, [](const std::wstring& key) { return key.empty(); });
    return keys;
}

int KeySpecificity(std::wstring_view key) {
    // The viewer's own link-colour rules come before any rule of the page.
    if (key.starts_with(L"::")) return 0;
    int ids = 0, classes = 0, tags = 0;
    for (const TSelectorRecord& r : SplitSelectorKey(key)) {
        ids += !r.ID.empty();
        classes += static_cast<int>(SplitClasses(r.Class).size()) + !r.Pseudo.empty();
        tags += !r.Tag.empty();
    }
    return std::min(ids, 99) * 10000 + std::min(classes, 99) * 100 + std::min(tags, 99);
}

std::wstring CanonicalCompound(std::wstring_view compound) {
    std::vector<std::wstring> parts;
    for (size_t i = 0; i < compound.size();) {
        size_t end = i + 1;
        while (end < compound.size() && IsCompoundChar(compound[end])) ++end;
        const wchar_t kind = compound[i] == L'.' ? L'1' : compound[i] == L'#' ? L'2' : compound[i] == L':' ? L'3' : L'0';
        parts.push_back(kind + std::wstring(compound.substr(i, end - i)));
        i = end;
    }
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    std::wstring joined;
    for (const std::wstring& part : parts) joined += part.substr(1);
    return joined;
}

}  // namespace kf
