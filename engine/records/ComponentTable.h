#pragma once
// The engine's model of the product's features ("components"): which exist,
// which are selected, which the script deleted, hid or locked, and what each
// costs on disk. A feature path uses "\" between levels (Tools\Help). Names
// compare without regard to case and a lookup takes the first match. Main
// thread only; no lock.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

inline constexpr std::wstring_view kPredefinedComponent = L"VRYN-PREDEF-COMPONENT";

// One node of the feature tree: Image is 1 for a selected component, 0 for
// another (the order of the feature tree's image list), -1 for a node made
// only as a parent; Data is the component's index + 1, 0 for a parent-only
// node.
struct TComponentNode {
    std::wstring Caption;
    int Image = -1;
    int Data = 0;
    std::vector<TComponentNode> Children;
};

// One item of the feature check list.
struct TComponentCheck {
    std::wstring Name;
    bool Checked = false;
};

class TComponentTable {
public:
    std::vector<std::wstring> Names;
    std::vector<std::wstring> States;        // "TRUE" or "FALSE", one per name
    std::vector<std::wstring> Descriptions;  // may be shorter than Names
    std::vector<std::wstring> Sizes;         // name, bytes, name, bytes ...
    std::vector<std::wstring> Deleted;
    std::vector<std::wstring> Hidden;
    std::vector<std::wstring> ChoiceLocked;
    // Space the installed product already uses for its selected components.
    long long BaselineSize = 0;

    int FindComponentIndex(std::wstring_view name) const;
    bool IsComponentDefined(std::wstring_view name) const { return FindComponentIndex(name) >= 0; }
    bool IsComponentDeleted(std::wstring_view name) const;
    bool IsComponentHidden(std::wstring_view name) const;
    bool IsComponentChoiceLocked(std::wstring_view name) const;
    // The name or one of its parent paths is listed.
    bool IsComponentHiddenUp(std::wstring_view name) const;
    bool IsComponentChoiceLockedUp(std::wstring_view name) const;

    // Defines a component, or revives a deleted one keeping its state.
    void DefineComponent(std::wstring_view name, std::wstring_view description, bool selected);
    void SetComponentState(std::wstring_view name, bool selected);
    // Each adds a defined component to its list once; the opposite call
    // takes the first entry out again.
    void DeleteComponent(std::wstring_view name);
    void SetComponentChoice(std::wstring_view name, bool allowed);
    void SetComponentVisibility(std::wstring_view name, bool visible);
    void SetComponentStateAt(size_t index, bool selected);
    bool GetComponentState(std::wstring_view name) const;
    std::wstring GetComponentDescription(std::wstring_view name) const;
    // Empties every list but the sizes.
    void ClearComponents();

    // Sizes are looked up on the name lines of the pairs only, so that a
    // component named like a number never takes a size line for its name.
    // 0 when the sizes list has no such name; a size that is no integer
    // raises EConvertError.
    long long GetComponentSize(std::wstring_view name) const;
    bool HasComponentSize(std::wstring_view name) const;
    // Replaces the size of a defined component's pair or appends a pair;
    // nothing for an undefined component.
    void SetComponentSize(std::wstring_view name, long long size);
    // Sizes of the selected, not deleted components, minus the baseline.
    long long GetRequiredSpace() const;
    // What the installed product takes: the sizes of the selected, not
    // deleted components, a name listed twice (a state file loaded again
    // appends its lists again) counted once.
    long long InstalledSize() const;

    std::vector<TComponentNode> LoadComponentTree() const;
    std::vector<TComponentCheck> LoadComponentCheckList() const;
    // Writes the check marks into the states; each item's mark then shows
    // the state of the last component it covers.
    void StoreComponentChecks(std::vector<TComponentCheck>& items);
};

// The process-wide table.
TComponentTable& Components();

// Raises unless Sizes are pairs of a name and a whole number of bytes
// (EConvertError for a size that is none); Source names them in the error.
void CheckComponentSizes(const std::vector<std::wstring>& sizes, std::wstring_view source);
// The sizes the build recorded as the start of the sizes list, checked as
// above: the space figures and their texts count them.
void SeedComponentSizes(const std::vector<std::wstring>& sizes);

// Free bytes on the drive of the expanded "TARGETDIR"; -1 without a target,
// 0 when the drive cannot be asked.
long long GetAvailableSpace();
long long GetRemainingSpace();

// "1,024 KB": bytes below 1 MB, KB below 1 GB, MB above; the unit words come
// from the message table, the separator from the user's locale unless given.
std::wstring FormatSizeText(long long size);
std::wstring FormatSizeText(long long size, std::wstring_view thousandsSeparator);
std::wstring GetComponentSizeText(std::wstring_view name);
std::wstring GetRequiredSpaceText();
std::wstring GetAvailableSpaceText();
std::wstring GetRemainingSpaceText();

}  // namespace kf
