#pragma once
// What the page form's handlers do: page results by the clicked control's
// Tag, the cancel question, folder browsing into the target-folder edits,
// the refreshes that follow every change (information texts, path-bound
// controls), the focus move of filled edits, and the texts written to the
// variables of bound controls.
#include <string>

namespace kf {

class TControl;
class TPoolTemplate;
class TWinControl;
class TListBox;

// The click of a control by its Tag: 1 next, 2 back, 3 the cancel
// question, 4 browse for the target folder (an empty choice applied only
// with ApplyEmptyBrowse), 5 a result named by the control, 6 browse into
// the variable named like the control. Then the rules, for every Tag.
void ClickByTag(TPoolTemplate& page, TControl& control, bool applyEmptyBrowse);

// The cancel question (the message table's text, the wizard title); on Yes
// "VRYN_IsCancelled" is "TRUE".
bool AskCancelQuestion(TPoolTemplate& page);

// The folder into every Tag-2 edit: a chosen parent of the target folder as
// shown keeps that target folder, another choice keeps the product's own
// sub-folder below it; an empty choice empties them.
void ApplyBrowsedFolder(TPoolTemplate& page, const std::wstring& folder);
void SetCustomFolderVariable(TPoolTemplate& page, const std::wstring& folder, const std::wstring& controlName);

// The target folder as the page shows it, and the part of it below its
// nearest existing folder (empty when it exists); set when a page shows.
void RememberTargetFolder();
// Path, or else its nearest existing parent folder (with a trailing
// backslash); Path itself when no parent exists.
std::wstring NearestExistingFolder(std::wstring path);

// Static texts and glow labels with Tags 2 to 6: the selected feature's
// description and size, required, available and remaining space.
void RefreshInfoTexts(TPoolTemplate& page, const std::wstring& selectedFeature);
// Tag-100 controls show their variable's path again.
void RefreshPathControls(TPoolTemplate& page);

// The focus to the page-level control whose tab order follows Control's.
void FocusNextTabOrder(TPoolTemplate& page, TWinControl& control);

// The check boxes and radio buttons that bind a true or false value: the
// standard ones and the Qz ones alike.
bool IsCheckBox(const TControl& control);
bool IsRadioButton(const TControl& control);
bool BoxChecked(const TControl& control);
void SetBoxChecked(TControl& control, bool checked);

// The selected (or, with Checked, the checked) items, each followed by
// "$NEWLINE$".
std::wstring ListItemsText(TListBox& list, bool checked);

}  // namespace kf
