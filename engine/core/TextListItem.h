#pragma once
// An item of a list kept in one text (an INI value's comma list, an
// environment variable's ";" list) that an install added and its removal
// takes out again: the item may hold the separator itself, so it is found
// whole where it stands as an item, never as a part of another item.
#include <string_view>

namespace kf {

struct TTextListForm {
    wchar_t Separator;
    bool IgnoresCase;  // items compare without regard to case
    bool Blanks;       // blanks around a separator are the separator's
};

inline constexpr TTextListForm kIniListForm{L',', true, true};
inline constexpr TTextListForm kEnvironmentListForm{L';', false, false};

// The side of an item that was joined to the item beside it without a
// separator: it needs no bound there.
enum class TGluedSide { None, Front, Back };

// Where Item stands in List as an item: its first unit at the list's start
// or after a separator, its last at the list's end or before one (an item
// that begins or ends with the separator bounds itself there; a Glued side
// needs no bound). The first such place or, with Last, the last; npos when
// there is none.
size_t FindTextListItem(std::wstring_view list, std::wstring_view item, const TTextListForm& form, bool last,
                        TGluedSide glued = TGluedSide::None);

}  // namespace kf
