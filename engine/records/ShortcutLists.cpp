#include "engine/records/ShortcutLists.h"

#include "engine/core/Text.h"

namespace kf {

std::mutex NoPinShortcutLock;
std::vector<std::wstring> NoPinShortcutList;

TShortcutLists& ShortcutLists() {
    static TShortcutLists lists;
    return lists;
}

void ResetShortcutLists() { ShortcutLists() = {}; }

TPinEntry SplitPinEntry(const std::wstring& entry) {
    auto [shortcut, rest] = SplitAtSeparator(entry, L"|");
    auto [flags, second] = SplitAtSeparator(rest, L"|");
    return {shortcut, flags, second};
}

}  // namespace kf
