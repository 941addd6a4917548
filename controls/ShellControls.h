#pragma once
// Shell browsing controls that dialog files may name: the folder tree
// (TPTShellTree), the items of one folder (TPTShellList) and a drop-down of
// places (TPTShellCombo), linked through their TPTShellLocator places.
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "controls/ShellList.h"
#include "controls/ShellLocator.h"
#include "controls/ShellTree.h"
#include "ui/ListControls.h"

namespace kf {

// The drives, with the folders that lead to the current folder indented
// below its drive; choosing an entry makes it the current folder.
class TPTShellCombo : public TComboBox {
    KF_CLASS_INFO
public:
    explicit TPTShellCombo(TComponent* owner);
    TPTShellLocator& GetFolder() { return folder_; }
    // The tree that a chosen place is handed to, and that tells this combo
    // its selected folder.
    void SetShellTree(TPTShellTree* tree);

protected:
    void Loaded() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadPlaces();
    void Notification(TComponent* component, TOperation operation) override;

    TPTShellLocator folder_;
    TPTShellTree* shellTree_ = nullptr;
    std::vector<std::wstring> paths_;
};

void RegisterShellControlClasses();

}  // namespace kf
