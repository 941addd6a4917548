#pragma once
// Feature lists on pages: a tree view or check list box with Tag 1 shows
// the setup's components (features) and changes their states.
#include <string>

namespace kf {

class TCheckListBox;
class TTreeView;

// The components as a tree ("\" between levels), each node carrying its
// component's 1-based index as data, all open, the first node selected.
void FillFeatureTree(TTreeView& tree);
// The top-level components, checked when selected.
void FillFeatureCheckList(TCheckListBox& list);
// The check marks into the states: an item changes its own component and
// those below it (choice-locked ones stay); the marks then show the states.
void StoreFeatureChecks(TCheckListBox& list);

}  // namespace kf
