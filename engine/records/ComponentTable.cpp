#include "engine/records/ComponentTable.h"

#include "engine/core/EngineError.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"

#include <windows.h>

#include <algorithm>
#include <set>

namespace kf {

namespace {

using TextVector = std::vector<std::wstring>;

ptrdiff_t FirstIndex(const TextVector& list, std::wstring_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (SameText(list[i], name)) return static_cast<ptrdiff_t>(i);
    return -1;
}

bool Contains(const TextVector& list, std::wstring_view name) { return FirstIndex(list, name) >= 0; }

// The first name line of the sizes pairs equal to Name; -1 when none.
ptrdiff_t SizeNameLine(const TextVector& sizes, std::wstring_view name) {
    for (size_t i = 0; i < sizes.size(); i += 2)
        if (SameText(sizes[i], name)) return static_cast<ptrdiff_t>(i);
    return -1;
}

void AddOnce(TextVector& list, std::wstring_view name) {
    if (!Contains(list, name)) list.emplace_back(name);
}

void RemoveFirst(TextVector& list, std::wstring_view name) {
    ptrdiff_t index = FirstIndex(list, name);
    if (index >= 0) list.erase(list.begin() + index);
}

// Name, then each parent path up to the first level.
bool ContainsPathOrParent(const TextVector& list, std::wstring_view name) {
    std::wstring path(name);
    while (!path.empty()) {
        if (Contains(list, path)) return true;
        size_t slash = path.find_last_of(L'\\');
        if (slash == std::wstring::npos) break;
        path.erase(slash);
        while (!path.empty() && path.back() == L'\\') path.pop_back();
    }
    return false;
}

std::vector<std::wstring> SplitPath(std::wstring_view name) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t slash; (slash = name.find(L'\\', start)) != std::wstring_view::npos; start = slash + 1)
        parts.emplace_back(name.substr(start, slash - start));
    parts.emplace_back(name.substr(start));
    return parts;
}

TComponentNode& FindOrAddNode(std::vector<TComponentNode>& level, const std::wstring& caption) {
    for (auto& node : level)
        if (SameText(node.Caption, caption)) return node;
    level.emplace_back();
    level.back().Caption = caption;
    return level.back();
}

// An item covers its own component and the components below it.
bool CoversComponent(std::wstring_view item, std::wstring_view name) {
    return SameText(name, item) || (name.size() > item.size() && name[item.size()] == L'\\' &&
                                    SameText(name.substr(0, item.size()), item));
}

}  // namespace

int TComponentTable::FindComponentIndex(std::wstring_view name) const {
    return static_cast<int>(FirstIndex(Names, name));
}

bool TComponentTable::IsComponentDeleted(std::wstring_view name) const { return Contains(Deleted, name); }
bool TComponentTable::IsComponentHidden(std::wstring_view name) const { return Contains(Hidden, name); }
bool TComponentTable::IsComponentChoiceLocked(std::wstring_view name) const { return Contains(ChoiceLocked, name); }
bool TComponentTable::IsComponentHiddenUp(std::wstring_view name) const { return ContainsPathOrParent(Hidden, name); }
bool TComponentTable::IsComponentChoiceLockedUp(std::wstring_view name) const {
    return ContainsPathOrParent(ChoiceLocked, name);
}

void TComponentTable::DefineComponent(std::wstring_view name, std::wstring_view description, bool selected) {
    int index = FindComponentIndex(name);
    if (index >= 0) {
        RemoveFirst(Deleted, name);
    } else {
        Names.emplace_back(name);
        States.emplace_back();
        index = static_cast<int>(Names.size()) - 1;
    }
    if (Descriptions.size() <= static_cast<size_t>(index)) Descriptions.resize(static_cast<size_t>(index) + 1);
    Descriptions[static_cast<size_t>(index)] = description;
    if (!HasComponentSize(name)) {
        Sizes.emplace_back(name);
        Sizes.emplace_back(L"0");
    }
    if (States.size() <= static_cast<size_t>(index)) States.resize(static_cast<size_t>(index) + 1);
    std::wstring& state = States[static_cast<size_t>(index)];
    if (state.empty()) state = BoolToText(selected);
}

void TComponentTable::SetComponentState(std::wstring_view name, bool selected) {
    int index = FindComponentIndex(name);
    if (index >= 0) SetComponentStateAt(static_cast<size_t>(index), selected);
}

void TComponentTable::DeleteComponent(std::wstring_view name) {
    if (IsComponentDefined(name)) AddOnce(Deleted, name);
}

void TComponentTable::SetComponentChoice(std::wstring_view name, bool allowed) {
    if (allowed) {
        RemoveFirst(ChoiceLocked, name);
    } else if (IsComponentDefined(name)) {
        AddOnce(ChoiceLocked, name);
    }
}

void TComponentTable::SetComponentVisibility(std::wstring_view name, bool visible) {
    if (visible) {
        RemoveFirst(Hidden, name);
    } else if (IsComponentDefined(name)) {
        AddOnce(Hidden, name);
    }
}

void TComponentTable::SetComponentStateAt(size_t index, bool selected) {
    if (index < States.size()) States[index] = BoolToText(selected);
}

bool TComponentTable::GetComponentState(std::wstring_view name) const {
    int index = FindComponentIndex(name);
    return index >= 0 && !IsComponentDeleted(name) && static_cast<size_t>(index) < States.size() &&
           IsTrueText(States[static_cast<size_t>(index)]);
}

std::wstring TComponentTable::GetComponentDescription(std::wstring_view name) const {
    int index = FindComponentIndex(name);
    return index >= 0 && static_cast<size_t>(index) < Descriptions.size() ? Descriptions[static_cast<size_t>(index)]
                                                                           : std::wstring();
}

void TComponentTable::ClearComponents() {
    for (TextVector* list : {&Names, &States, &Descriptions, &Deleted, &Hidden, &ChoiceLocked}) list->clear();
}

long long TComponentTable::GetComponentSize(std::wstring_view name) const {
    ptrdiff_t line = SizeNameLine(Sizes, name);
    if (line < 0) return 0;
    long long size = 0;
    std::wstring text = static_cast<size_t>(line) + 1 < Sizes.size() ? Sizes[static_cast<size_t>(line) + 1] : L"";
    if (!TryTextToInt(text, size)) throw EConvertError(L"'" + text + L"' is not a valid integer value");
    return size;
}

bool TComponentTable::HasComponentSize(std::wstring_view name) const { return SizeNameLine(Sizes, name) >= 0; }

void TComponentTable::SetComponentSize(std::wstring_view name, long long size) {
    if (!IsComponentDefined(name)) return;
    ptrdiff_t line = SizeNameLine(Sizes, name);
    if (line < 0) {
        Sizes.emplace_back(name);
        Sizes.emplace_back(IntToText(size));
    } else if (static_cast<size_t>(line) + 1 < Sizes.size()) {
        Sizes[static_cast<size_t>(line) + 1] = IntToText(size);
    } else {
        Sizes.push_back(IntToText(size));
    }
}

long long TComponentTable::GetRequiredSpace() const {
    long long total = 0;
    for (size_t i = 0; i < Names.size(); ++i)
        if (i < States.size() && IsTrueText(States[i]) && !IsComponentDeleted(Names[i]))
            total += GetComponentSize(Names[i]);
    return total - BaselineSize;
}

long long TComponentTable::InstalledSize() const {
    long long size = 0;
    std::set<std::wstring> counted;
    for (const std::wstring& name : Names) {
        if (!counted.insert(UpperCase(name)).second) continue;
        if (GetComponentState(name) && !IsComponentDeleted(name)) size += GetComponentSize(name);
    }
    return size;
}

std::vector<TComponentNode> TComponentTable::LoadComponentTree() const {
    std::vector<TComponentNode> roots;
    for (size_t i = 0; i < Names.size(); ++i) {
        const std::wstring& name = Names[i];
        if (name == kPredefinedComponent || IsComponentDeleted(name) || IsComponentHiddenUp(name)) continue;
        std::vector<TComponentNode>* level = &roots;
        TComponentNode* node = nullptr;
        for (const auto& part : SplitPath(name)) {
            node = &FindOrAddNode(*level, part);
            level = &node->Children;
        }
        node->Image = i < States.size() && States[i] == L"TRUE" ? 1 : 0;
        node->Data = static_cast<int>(i) + 1;
    }
    return roots;
}

std::vector<TComponentCheck> TComponentTable::LoadComponentCheckList() const {
    std::vector<TComponentCheck> items;
    for (size_t i = 0; i < Names.size(); ++i) {
        const std::wstring& name = Names[i];
        if (name == kPredefinedComponent || IsComponentDeleted(name) || IsComponentHidden(name) ||
            name.find(L'\\') != std::wstring::npos)
            continue;
        items.push_back({name, i < States.size() && States[i] == L"TRUE"});
    }
    return items;
}

void TComponentTable::StoreComponentChecks(std::vector<TComponentCheck>& items) {
    for (auto& item : items) {
        std::wstring state = BoolToText(item.Checked);
        for (size_t i = 0; i < Names.size() && i < States.size(); ++i) {
            if (!CoversComponent(item.Name, Names[i])) continue;
            if (!IsComponentChoiceLockedUp(Names[i])) States[i] = state;
            item.Checked = States[i] == L"TRUE";
        }
    }
}

TComponentTable& Components() {
    static TComponentTable table;
    return table;
}

void CheckComponentSizes(const std::vector<std::wstring>& sizes, std::wstring_view source) {
    if (sizes.size() % 2 != 0) throw EEngineError(L"The component sizes of " + std::wstring(source) + L" are incomplete");
    long long size = 0;
    for (size_t i = 1; i < sizes.size(); i += 2)
        if (!TryTextToInt(sizes[i], size)) throw EConvertError(L"'" + sizes[i] + L"' is not a valid integer value");
}

void SeedComponentSizes(const std::vector<std::wstring>& sizes) {
    CheckComponentSizes(sizes, L"the compiled script");
    Components().Sizes = sizes;
}

long long GetAvailableSpace() {
    std::wstring target = ExpandScriptVariables(GetScriptVariable(L"TARGETDIR"));
    if (target.empty()) return -1;
    std::wstring drive = target.size() >= 2 && target[1] == L':' ? target.substr(0, 2) + L"\\" : target;
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(drive.c_str(), &available, nullptr, nullptr)) return 0;
    return static_cast<long long>(available.QuadPart);
}

long long GetRemainingSpace() { return GetAvailableSpace() - Components().GetRequiredSpace(); }

std::wstring FormatSizeText(long long size, std::wstring_view separator) {
    int unit = kMsgBytes;
    long long number = size;
    if (size >= 1073741824) {
        unit = kMsgMB;
        number = size / 1048576;
    } else if (size >= 1048576) {
        unit = kMsgKB;
        number = size / 1024;
    }
    unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                              : static_cast<unsigned long long>(number);
    return (number < 0 ? L"-" : L"") + GroupThousands(magnitude, separator) + L" " + MessageText(unit);
}

std::wstring FormatSizeText(long long size) { return FormatSizeText(size, LocaleThousandsSeparator()); }
std::wstring GetComponentSizeText(std::wstring_view name) {
    return FormatSizeText(Components().GetComponentSize(name));
}
std::wstring GetRequiredSpaceText() { return FormatSizeText(Components().GetRequiredSpace()); }
std::wstring GetAvailableSpaceText() { return FormatSizeText(GetAvailableSpace()); }
std::wstring GetRemainingSpaceText() { return FormatSizeText(GetRemainingSpace()); }

}  // namespace kf
