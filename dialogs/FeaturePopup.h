#pragma once
// The feature menu of feature trees on pages: over a feature's node it
// offers to install the feature alone or with its sub-features, or to leave
// the whole feature out; the tree's icons show each feature's state.
#include <windows.h>

#include <functional>
#include <optional>

namespace kf {

class TImageList;
class TTreeView;
struct TTreeNode;

// Index 0 a selected feature's icon, 1 a feature left out (the image
// indexes of the component tree).
TImageList& FeatureImages();

// Node carries a feature whose choice the script left free (neither it
// nor a parent feature is choice-locked).
bool CanChooseFeature(const TTreeNode& node);

// LeaveOutOnly leaves the sub-features as they are.
enum class TFeatureChoice { InstallOnly, InstallWithSubFeatures, Unavailable, LeaveOutOnly };

// Sets the feature of Node (its data is the 1-based component index) and
// its icon; with Recurse the same for every sub-feature that is not
// choice-locked.
void SetFeatureNodeState(TTreeView& tree, TTreeNode& node, bool recurse, bool selected);
// A choice of the menu for Node: installing also selects every parent
// feature.
void ApplyFeatureChoice(TTreeView& tree, TTreeNode& node, TFeatureChoice choice);

// Shows the menu at the screen point and gives the choice, none when the
// user closed it; replaceable for tests.
using TFeatureMenuShow = std::function<std::optional<TFeatureChoice>(TTreeView& tree, POINT screen)>;
TFeatureMenuShow SetFeatureMenuShow(TFeatureMenuShow show);
// The menu over Node at the screen point, and the choice applied.
void OpenFeatureMenu(TTreeView& tree, TTreeNode& node, POINT screen);

}  // namespace kf
