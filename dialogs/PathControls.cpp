#include "dialogs/PathControls.h"

#include "controls/ShellControls.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageHandlers.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/LongPath.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"

namespace kf {

namespace {

std::wstring DriveRootOf(const std::wstring& path) { return path.empty() ? L"" : path.substr(0, 1) + L":\\"; }

// The target folder, or its nearest existing parent.
std::wstring TargetFolderSeed() {
    return NearestExistingFolder(CollapseDoubleBackslashes(ExpandScriptVariables(L"$TARGETDIR$")));
}

// The seed when it exists, else its folder part when that exists.
std::wstring SeedOrItsFolder() {
    std::wstring seed = TargetFolderSeed();
    if (IsExistingFolder(seed)) return seed;
    std::wstring parent = ExtractFilePath(seed);
    return IsExistingFolder(parent) ? parent : L"";
}

void PrepareFileList(TPoolTemplate& page, TFileListBox& list) {
    list.OnChange = TNotifyEvent::Bind<&TPoolTemplate::FileListBox1Change>(&page);
    std::wstring value;
    if (BoundValue(list, value) && IsExistingFolder(ExtractFilePath(value))) list.SetDirectory(ExtractFilePath(value));
    if (list.Tag() == 1 && IsExistingFolder(TargetFolderSeed())) list.SetDirectory(TargetFolderSeed());
}

void PrepareShellList(TPoolTemplate& page, TPTShellList& list) {
    list.OnItemChange = TLVChangeEvent::Bind<&TPoolTemplate::PTShellList1Change>(&page);
    list.OnFolderChanged = TNotifyEvent::Bind<&TPoolTemplate::PTShellList1FolderChanged>(&page);
    std::wstring value;
    if (BoundValue(list, value) && IsExistingFolder(ExtractFilePath(value)))
        list.Folder().SetPath(ExtractFilePath(value));
    if (list.Tag() == 1 && IsExistingFolder(TargetFolderSeed())) list.Folder().SetPath(TargetFolderSeed());
}

void PrepareDirectoryList(TPoolTemplate& page, TDirectoryListBox& list) {
    list.OnChange = TNotifyEvent::Bind<&TPoolTemplate::DirectoryListBox1Change>(&page);
    std::wstring value;
    if (BoundValue(list, value) && IsExistingFolder(value)) list.SetDirectory(value);
    if (list.Tag() == 1 && !SeedOrItsFolder().empty()) list.SetDirectory(SeedOrItsFolder());
}

void PrepareShellTree(TPoolTemplate& page, TPTShellTree& tree) {
    tree.SetHideSelection(false);
    tree.OnChange = TTVChangedEvent::Bind<&TPoolTemplate::PTShellTree1Change>(&page);
    std::wstring value;
    if (BoundValue(tree, value) && IsExistingFolder(value)) tree.SetSelectedPath(value);
    if (tree.Tag() == 1 && !SeedOrItsFolder().empty()) tree.SetSelectedPath(SeedOrItsFolder());
}

void PrepareDriveCombo(TPoolTemplate& page, TDriveComboBox& combo) {
    combo.OnChange = TNotifyEvent::Bind<&TPoolTemplate::DriveComboBox1Change>(&page);
    std::wstring value;
    if (BoundValue(combo, value) && IsExistingFolder(DriveRootOf(value))) combo.SetDrive(value[0]);
    if (combo.Tag() == 1 && IsExistingFolder(TargetFolderSeed())) combo.SetDrive(TargetFolderSeed()[0]);
}

// With Tag 1 the combo shows the target folder's nearest existing folder
// itself, not only its drive.
void PrepareShellCombo(TPoolTemplate& page, TPTShellCombo& combo) {
    combo.OnChange = TNotifyEvent::Bind<&TPoolTemplate::PTShellCombo1Change>(&page);
    std::wstring value;
    if (BoundValue(combo, value) && IsExistingFolder(value)) combo.GetFolder().SetPath(value);
    if (combo.Tag() == 1 && IsExistingFolder(TargetFolderSeed())) combo.GetFolder().SetPath(TargetFolderSeed());
}

}  // namespace

void ShowPathInControl(TComponent& component, const std::wstring& path) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(&component); edit && !dynamic_cast<TCustomMemo*>(edit)) {
        edit->SetText(path);
    } else if (auto* files = dynamic_cast<TFileListBox*>(&component)) {
        if (IsExistingFile(path) || IsExistingFolder(path)) files->SetFileName(path);
    } else if (auto* folders = dynamic_cast<TDirectoryListBox*>(&component)) {
        if (IsExistingFolder(path)) folders->SetDirectory(path);
    } else if (auto* drives = dynamic_cast<TDriveComboBox*>(&component)) {
        if (IsExistingFolder(DriveRootOf(path))) drives->SetDrive(path[0]);
    } else if (auto* tree = dynamic_cast<TPTShellTree*>(&component)) {
        if (IsExistingFolder(path)) tree->SetSelectedPath(path);
    } else if (auto* list = dynamic_cast<TPTShellList*>(&component)) {
        if (IsExistingFolder(path)) list->Folder().SetPath(path);
    } else if (auto* combo = dynamic_cast<TPTShellCombo*>(&component)) {
        if (IsExistingFolder(path)) combo->GetFolder().SetPath(path);
    }
}

bool PreparePathControl(TPoolTemplate& page, TComponent& component) {
    if (auto* files = dynamic_cast<TFileListBox*>(&component)) PrepareFileList(page, *files);
    else if (auto* list = dynamic_cast<TPTShellList*>(&component)) PrepareShellList(page, *list);
    else if (auto* folders = dynamic_cast<TDirectoryListBox*>(&component)) PrepareDirectoryList(page, *folders);
    else if (auto* tree = dynamic_cast<TPTShellTree*>(&component)) PrepareShellTree(page, *tree);
    else if (auto* drives = dynamic_cast<TDriveComboBox*>(&component)) PrepareDriveCombo(page, *drives);
    else if (auto* combo = dynamic_cast<TPTShellCombo*>(&component)) PrepareShellCombo(page, *combo);
    else return false;
    return true;
}

bool DetachPathControl(TComponent& component) {
    if (auto* list = dynamic_cast<TPTShellList*>(&component)) {
        list->OnItemChange = {};
        list->OnFolderChanged = {};
    } else if (auto* tree = dynamic_cast<TPTShellTree*>(&component)) {
        tree->OnChange = {};
    } else if (dynamic_cast<TFileListBox*>(&component) || dynamic_cast<TDirectoryListBox*>(&component) ||
               dynamic_cast<TDriveComboBox*>(&component) || dynamic_cast<TPTShellCombo*>(&component)) {
        static_cast<TCustomListControl&>(component).OnChange = {};
    } else {
        return false;
    }
    return true;
}

}  // namespace kf
