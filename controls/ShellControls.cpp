#include "controls/ShellControls.h"

#include <shlobj.h>

#include <climits>

#include "engine/LongPath.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "ui/Application.h"
#include "ui/ClassRegistry.h"
#include "ui/DataCursor.h"
#include "ui/FileControls.h"
#include "ui/PropList.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

void ReadPidlProperty(TObject& object, const TStreamValue& value) {
    static_cast<TPTShellLocator&>(object).ReadPidl(BinaryData(value));
}

}  // namespace

const TClassInfo& TPTShellLocator::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Pidl", &ReadPidlProperty}};
    static const TClassInfo info{L"TPTShellLocator", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

LPCITEMIDLIST TPTShellLocator::GetIdList() const {
    if (mode_ == TMode::SpecialFolder && !idList_)
        idList_ = GetSpecialFolderIdList(Application().Handle(), specialFolder_);
    return idList_.get();
}

void TPTShellLocator::SetIdList(LPCITEMIDLIST list) {
    bool changed = mode_ != TMode::IdList;
    if (!changed && idList_) {
        int difference = CompareIdLists(idList_.get(), list);
        changed = difference != 0 && difference != INT_MAX;  // a failed comparison is no change
    } else if (!changed) {
        changed = IdListSize(list) > 2;
    }
    mode_ = TMode::IdList;
    specialFolder_ = 0;
    idList_ = IdListSize(list) > 2 ? CopyIdList(list) : nullptr;
    if (changed) Changed();
}

std::wstring TPTShellLocator::GetPath() const { return IncludeTrailingBackslash(IdListToPath(GetIdList())); }

void TPTShellLocator::SetPath(const std::wstring& path) {
    TIdList list;
    PathToIdList(path, list);
    SetIdList(list.get());
}

bool TPTShellLocator::IsSame(const TPTShellLocator& other) const {
    if (mode_ != other.mode_) return false;
    if (&other == this) return true;
    if (mode_ == TMode::SpecialFolder) return specialFolder_ == other.specialFolder_;
    return CompareIdLists(idList_.get(), other.idList_.get()) == 0;
}

void TPTShellLocator::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TPTShellLocator*>(&source);
    if (!other) return TPersistent::Assign(source);
    if (IsSame(*other)) return;
    mode_ = other->mode_;
    specialFolder_ = other->specialFolder_;
    idList_ = mode_ == TMode::IdList && other->idList_ ? CopyIdList(other->idList_.get()) : nullptr;
    Changed();
}

bool TPTShellLocator::HasPidl() const { return GetIdList() || mode_ == TMode::SpecialFolder; }

std::string TPTShellLocator::WritePidl() const {
    std::string data(1, static_cast<char>(mode_));
    if (mode_ == TMode::SpecialFolder) return data + static_cast<char>(specialFolder_);
    auto bytes = IdListBytes(GetIdList());
    const auto size = static_cast<uint32_t>(bytes.size());
    data.append(reinterpret_cast<const char*>(&size), 4);
    return data.append(bytes.begin(), bytes.end());
}

void TPTShellLocator::ReadPidl(std::span<const uint8_t> data) {
    TDataCursor cursor(data);
    if (cursor.Byte() != 0) {
        specialFolder_ = cursor.Byte();
        mode_ = TMode::SpecialFolder;
        idList_.reset();
        return;
    }
    const auto size = static_cast<uint32_t>(cursor.Int32());
    if (size == 0) {
        // The desktop: a change of place for a locator that held another.
        mode_ = TMode::SpecialFolder;
        SetIdList(nullptr);
        return;
    }
    TIdList list = IdListFromBytes(cursor.Bytes(size));
    if (!list || IdListSize(list.get()) != size) DamagedData();
    mode_ = TMode::IdList;
    specialFolder_ = 0;
    idList_ = IdListSize(list.get()) > 2 ? std::move(list) : nullptr;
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

// A place read from the form file raises no change: it is shown here.
void TPTShellList::Loaded() {
    TListBox::Loaded();
    FolderChanged();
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

void TPTShellCombo::Loaded() {
    TComboBox::Loaded();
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
