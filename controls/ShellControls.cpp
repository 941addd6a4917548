#include "controls/ShellControls.h"

#include <shlobj.h>

#include <cstring>

#include "engine/LongPath.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "ui/ClassRegistry.h"
#include "ui/DataCursor.h"
#include "ui/FileControls.h"
#include "ui/PropList.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

std::wstring IdListToPath(LPCITEMIDLIST list) {
    wchar_t buffer[MAX_PATH];
    return SHGetPathFromIDListW(list, buffer) ? IncludeTrailingBackslash(buffer) : std::wstring();
}

// The shell's own reading of a typed path; empty when it knows none.
std::wstring ParsedPath(const std::wstring& path) {
    PIDLIST_ABSOLUTE list = nullptr;
    if (path.empty() || FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) return {};
    std::wstring parsed = IdListToPath(list);
    CoTaskMemFree(list);
    return parsed;
}

void ReadPidl(TObject& object, const TStreamValue& value) {
    static_cast<TPTShellLocator&>(object).SetPath(IdListBytesToPath(BinaryData(value)));
}

}  // namespace

std::wstring IdListBytesToPath(std::span<const uint8_t> bytes) {
    // Every item is its 16-bit size and its data; a size of 0 ends the list.
    for (size_t pos = 0;;) {
        if (bytes.size() - pos < 2) return {};
        uint16_t size;
        std::memcpy(&size, bytes.data() + pos, 2);
        if (size == 0) break;
        if (size < 2 || size > bytes.size() - pos) return {};
        pos += size;
    }
    std::vector<uint8_t> aligned(bytes.begin(), bytes.end());
    return IdListToPath(reinterpret_cast<LPCITEMIDLIST>(aligned.data()));
}

const TClassInfo& TPTShellLocator::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Pidl", &ReadPidl}};
    static const TClassInfo info{L"TPTShellLocator", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

void TPTShellLocator::SetPath(const std::wstring& path) {
    path_ = ParsedPath(path);
    if (OnChange) OnChange();
}

const TClassInfo& TPTShellTree::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellTree", &TTreeView::StaticClassInfo(), &Construct<TPTShellTree>};
    return info;
}

TPTShellTree::TPTShellTree(TComponent* owner) : TTreeView(owner) {
    SetReadOnly(true);
    for (const std::wstring& root : DriveRoots()) AddFolder(nullptr, ExcludeTrailingBackslash(root));
}

void TPTShellTree::AddFolder(TTreeNode* parent, const std::wstring& text) {
    SetNodeHasChildren(Items().AddChild(parent, text), true);
}

std::wstring TPTShellTree::GetSelectedPath() const {
    return Selected() ? IncludeTrailingBackslash(NodePath(*Selected(), L'\\')) : std::wstring();
}

// Data 1 marks a folder whose subfolders are in the tree.
void TPTShellTree::LoadChildren(TTreeNode& node) {
    if (node.Data == 1) return;
    node.Data = 1;
    for (const std::wstring& name : FolderEntries(IncludeTrailingBackslash(NodePath(node, L'\\')), L"*", true))
        AddFolder(&node, name);
    if (node.Children.empty()) SetNodeHasChildren(node, false);
}

void TPTShellTree::SetSelectedPath(const std::wstring& path) {
    TTreeNode* node = nullptr;
    const std::vector<std::unique_ptr<TTreeNode>>* level = &Items().Roots();
    for (const std::wstring& name : PathLevels(path)) {
        TTreeNode* next = nullptr;
        for (const auto& child : *level)
            if (SameText(child->Text, name)) next = child.get();
        if (!next) break;
        node = next;
        LoadChildren(*node);
        level = &node->Children;
    }
    if (!node) return;
    if (HandleAllocated() && node->Item) TreeView_EnsureVisible(Handle(), node->Item);
    SetSelected(node);
}

LRESULT TPTShellTree::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_NOTIFY) {
        auto* notice = reinterpret_cast<NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_ITEMEXPANDINGW && notice->action == TVE_EXPAND && notice->itemNew.lParam)
            LoadChildren(*reinterpret_cast<TTreeNode*>(notice->itemNew.lParam));
    }
    return TTreeView::WndProc(message, wParam, lParam);
}

struct ShellListProps {
    using L = TPTShellList;
    static constexpr TTypeInfo TypeShellLocator = ClassTypeInfo(L"TPTShellLocator", &TPTShellLocator::StaticClassInfo);
    static constexpr TPropInfo List[] = {
        ReadOnlyProp<&L::FolderObject>(L"Folder", TypeShellLocator),
        Prop<&L::OnItemChange>(L"OnChange", TypeLVChangeEvent),
        Prop<&L::OnFolderChanged>(L"OnFolderChanged", TypeNotifyEvent),
    };
};

const TClassInfo& TPTShellList::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellList", &TListBox::StaticClassInfo(), &Construct<TPTShellList>,
                                 ShellListProps::List};
    return info;
}

TPTShellList::TPTShellList(TComponent* owner) : TListBox(owner) {
    folder_.OnChange = [this] { FolderChanged(); };
}

std::wstring TPTShellList::ItemPath(int index) const {
    return index >= 0 && static_cast<size_t>(index) < paths_.size() ? paths_[static_cast<size_t>(index)]
                                                                   : std::wstring();
}

void TPTShellList::FolderChanged() {
    Items().BeginUpdate();
    Items().Clear();
    paths_.clear();
    const std::wstring folder = folder_.GetPath();
    if (!folder.empty()) {
        for (bool folders : {true, false})
            for (const std::wstring& name : FolderEntries(folder, L"*", folders)) {
                Items().Add(name);
                paths_.push_back(folder + name + (folders ? L"\\" : L""));
            }
    }
    Items().EndUpdate();
    if (!InState(csLoading)) OnFolderChanged(this);
}

void TPTShellList::SelectionChanged() { OnItemChange(this, ItemIndex(), TItemChange::ctState); }

void TPTShellList::LineDoubleClicked(int index) {
    if (IsExistingFolder(ItemPath(index))) folder_.SetPath(ItemPath(index));
}

const TClassInfo& TPTShellCombo::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellCombo", &TComboBox::StaticClassInfo(), &Construct<TPTShellCombo>};
    return info;
}

TPTShellCombo::TPTShellCombo(TComponent* owner) : TComboBox(owner) {
    SetStyle(TComboBoxStyle::csDropDownList);
    folder_.OnChange = [this] { ReadPlaces(); };
    ReadPlaces();
}

void TPTShellCombo::ReadPlaces() {
    const std::wstring current = folder_.GetPath();
    const std::vector<std::wstring> levels = PathLevels(current);
    Items().BeginUpdate();
    Items().Clear();
    paths_.clear();
    int selected = -1;
    for (const std::wstring& root : DriveRoots()) {
        Items().Add(root);
        paths_.push_back(root);
        if (levels.empty() || !SameText(ExcludeTrailingBackslash(root), levels[0])) continue;
        selected = static_cast<int>(paths_.size()) - 1;
        std::wstring path = root;
        for (size_t i = 1; i < levels.size(); ++i) {
            path += levels[i] + L"\\";
            Items().Add(std::wstring(i * 2, L' ') + levels[i]);
            paths_.push_back(path);
            selected = static_cast<int>(paths_.size()) - 1;
        }
    }
    Items().EndUpdate();
    SetItemIndex(selected);
}

LRESULT TPTShellCombo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
        if (index >= 0 && static_cast<size_t>(index) < paths_.size()) folder_.SetPath(paths_[static_cast<size_t>(index)]);
    }
    return TComboBox::WndProc(message, wParam, lParam);
}

void RegisterShellControlClasses() {
    RegisterClasses({&TPTShellTree::StaticClassInfo(), &TPTShellList::StaticClassInfo(),
                     &TPTShellCombo::StaticClassInfo()});
}

}  // namespace kf
