#include "engine/core/TextListItem.h"

#include "engine/core/Text.h"

namespace kf {

namespace {

// Whether the units before At (with Blanks, after skipping them) end at a
// separator or the list's start.
bool BoundBefore(std::wstring_view list, size_t at, const TTextListForm& form) {
    while (form.Blanks && at > 0 && list[at - 1] == L' ') --at;
    return at == 0 || list[at - 1] == form.Separator;
}

// Whether the units from At (with Blanks, after skipping them) begin with a
// separator or the list's end.
bool BoundAfter(std::wstring_view list, size_t at, const TTextListForm& form) {
    while (form.Blanks && at < list.size() && list[at] == L' ') ++at;
    return at == list.size() || list[at] == form.Separator;
}

bool StandsAsItem(std::wstring_view list, std::wstring_view item, size_t at, const TTextListForm& form,
                  TGluedSide glued) {
    return (glued == TGluedSide::Front || item.front() == form.Separator || BoundBefore(list, at, form)) &&
           (glued == TGluedSide::Back || item.back() == form.Separator || BoundAfter(list, at + item.size(), form));
}

bool SameAt(std::wstring_view list, std::wstring_view item, size_t at, const TTextListForm& form) {
    const std::wstring_view part = list.substr(at, item.size());
    return form.IgnoresCase ? SameText(part, item) : part == item;
}

}  // namespace

size_t FindTextListItem(std::wstring_view list, std::wstring_view item, const TTextListForm& form, bool last,
                        TGluedSide glued) {
    if (item.empty() || item.size() > list.size()) return std::wstring_view::npos;
    size_t found = std::wstring_view::npos;
    for (size_t at = 0; at + item.size() <= list.size(); ++at) {
        if (!SameAt(list, item, at, form) || !StandsAsItem(list, item, at, form, glued)) continue;
        if (!last) return at;
        found = at;
    }
    return found;
}

}  // namespace kf
