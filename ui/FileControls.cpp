#include "ui/FileControls.h"

#include <algorithm>
#include <utility>

#include "engine/core/Text.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr TTypeInfo TypeFileListBox = ClassTypeInfo(L"TFileListBox", &TFileListBox::StaticClassInfo);
constexpr TTypeInfo TypeDirectoryListBox = ClassTypeInfo(L"TDirectoryListBox", &TDirectoryListBox::StaticClassInfo);

std::wstring WithSlash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    return length && length < MAX_PATH ? std::wstring(buffer, length) : L"C:\\";
}

std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t bar; (bar = text.find(separator, start)) != std::wstring::npos; start = bar + 1)
        parts.push_back(text.substr(start, bar - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::vector<std::wstring> FolderEntries(const std::wstring& folder, const std::wstring& pattern, bool folders) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((WithSlash(folder) + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        std::wstring name = data.cFileName;
        if (isFolder == folders && name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> PathLevels(const std::wstring& path) {
    std::vector<std::wstring> levels;
    for (std::wstring& level : SplitAt(path, L'\\'))
        if (!level.empty()) levels.push_back(std::move(level));
    return levels;
}

std::vector<std::wstring> DriveRoots() {
    std::vector<std::wstring> roots;
    wchar_t buffer[512];
    DWORD length = GetLogicalDriveStringsW(512, buffer);
    for (const wchar_t* p = buffer; length && length < 512 && *p; p += wcslen(p) + 1) roots.emplace_back(p);
    return roots;
}

const TClassInfo& TFileListBox::StaticClassInfo() {
    using F = TFileListBox;
    static const TPropInfo props[] = {
        Prop<&F::Directory, &F::SetDirectory>(L"Directory", TypeString),
        Prop<&F::Mask, &F::SetMask>(L"Mask", TypeString),
    };
    static const TClassInfo info{L"TFileListBox", &TListBox::StaticClassInfo(), &Construct<TFileListBox>, props};
    return info;
}

TFileListBox::TFileListBox(TComponent* owner) : TListBox(owner), directory_(CurrentFolder()) { SetSorted(true); }

void TFileListBox::SetDirectory(const std::wstring& directory) {
    directory_ = directory;
    ReadDirectory();
}

void TFileListBox::SetMask(const std::wstring& mask) {
    mask_ = mask.empty() ? L"*.*" : mask;
    ReadDirectory();
}

std::wstring TFileListBox::FileName() const {
    int index = ItemIndex();
    return index >= 0 ? WithSlash(directory_) + items_.Get(index) : std::wstring();
}

void TFileListBox::SetFileName(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetDirectory(path);
        return;
    }
    size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return;
    SetDirectory(path.substr(0, slash + 1));
    if (int index = items_.IndexOf(path.substr(slash + 1)); index >= 0) SetItemIndex(index);
    OnChange(this);
}

void TFileListBox::Loaded() {
    TListBox::Loaded();
    ReadDirectory();
}

void TFileListBox::ReadDirectory() {
    if (InState(csLoading)) return;
    Items().BeginUpdate();
    Items().Clear();
    std::vector<std::wstring> names;
    for (const std::wstring& pattern : SplitAt(mask_, L';'))
        for (const std::wstring& name : FolderEntries(directory_, pattern, false))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    for (const std::wstring& name : names) Items().Add(name);
    Items().EndUpdate();
}

const TClassInfo& TDirectoryListBox::StaticClassInfo() {
    using D = TDirectoryListBox;
    static const TPropInfo props[] = {
        Prop<&D::Directory, &D::SetDirectory>(L"Directory", TypeString),
        Prop<&D::FileList, &D::SetFileList>(L"FileList", TypeFileListBox),
    };
    static const TClassInfo info{L"TDirectoryListBox", &TListBox::StaticClassInfo(), &Construct<TDirectoryListBox>,
                                 props};
    return info;
}

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TListBox(owner), directory_(CurrentFolder()) {}

void TDirectoryListBox::SetDirectory(const std::wstring& directory) {
    bool changed = !SameText(directory_, directory);
    directory_ = directory;
    ReadDirectory();
    if (fileList_) fileList_->SetDirectory(directory);
    if (changed && !InState(csLoading)) OnChange(this);
}

std::wstring TDirectoryListBox::LinePath(int index) const {
    if (index < 0 || index >= items_.Count()) return {};
    std::wstring path;
    for (size_t i = 0; i < levels_.size() && i <= static_cast<size_t>(index); ++i) path = WithSlash(path) + levels_[i];
    if (static_cast<size_t>(index) >= levels_.size()) path = WithSlash(path) + items_.Get(index).substr(levels_.size() * 2);
    return WithSlash(path);
}

void TDirectoryListBox::LineDoubleClicked(int index) {
    if (index >= 0) SetDirectory(LinePath(index));
}

void TDirectoryListBox::SetFileList(TFileListBox* list) {
    fileList_ = list;
    if (!list) return;
    list->FreeNotification(this);
    if (!InState(csLoading)) list->SetDirectory(directory_);
}

void TDirectoryListBox::Notification(TComponent* component, TOperation operation) {
    TListBox::Notification(component, operation);
    if (operation == TOperation::Remove && component == fileList_) fileList_ = nullptr;
}

void TDirectoryListBox::Loaded() {
    TListBox::Loaded();
    ReadDirectory();
    if (fileList_) fileList_->SetDirectory(directory_);
}

// The folder's path from its drive down, one line per level, then its subfolders.
void TDirectoryListBox::ReadDirectory() {
    if (InState(csLoading)) return;
    Items().BeginUpdate();
    Items().Clear();
    levels_ = PathLevels(directory_);
    int depth = 0;
    for (const std::wstring& level : levels_) {
        Items().Add(std::wstring(static_cast<size_t>(depth) * 2, L' ') + level + (depth == 0 ? L"\\" : L""));
        ++depth;
    }
    for (const std::wstring& name : FolderEntries(directory_, L"*", true))
        Items().Add(std::wstring(static_cast<size_t>(depth) * 2, L' ') + name);
    Items().EndUpdate();
    SetItemIndex(depth - 1);
}

const TClassInfo& TDriveComboBox::StaticClassInfo() {
    using D = TDriveComboBox;
    static const TPropInfo props[] = {
        Prop<&D::Drive, &D::SetDrive>(L"Drive", TypeChar),
        Prop<&D::DirList, &D::SetDirList>(L"DirList", TypeDirectoryListBox),
    };
    static const TClassInfo info{L"TDriveComboBox", &TComboBox::StaticClassInfo(), &Construct<TDriveComboBox>, props};
    return info;
}

TDriveComboBox::TDriveComboBox(TComponent* owner) : TComboBox(owner) {
    SetStyle(TComboBoxStyle::csDropDownList);
    drive_ = CurrentFolder()[0];
    ReadDrives();
}

void TDriveComboBox::ReadDrives() {
    Items().BeginUpdate();
    Items().Clear();
    for (const std::wstring& root : DriveRoots())
        Items().Add(std::wstring(1, static_cast<wchar_t>(towlower(root[0]))) + L":");
    Items().EndUpdate();
    for (int i = 0; i < Items().Count(); ++i)
        if (towupper(Items().Get(i)[0]) == towupper(drive_)) SetItemIndex(i);
}

void TDriveComboBox::SetDrive(wchar_t drive) {
    drive_ = static_cast<wchar_t>(towupper(drive));
    ReadDrives();
    if (dirList_ && !InState(csLoading)) dirList_->SetDirectory(std::wstring(1, drive_) + L":\\");
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
    dirList_ = list;
    if (list) list->FreeNotification(this);
}

void TDriveComboBox::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation == TOperation::Remove && component == dirList_) dirList_ = nullptr;
}

void TDriveComboBox::Loaded() {
    TComboBox::Loaded();
    ReadDrives();
}

LRESULT TDriveComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && ItemIndex() >= 0)
        SetDrive(Items().Get(ItemIndex())[0]);
    return TComboBox::WndProc(message, wParam, lParam);
}

const TClassInfo& TFilterComboBox::StaticClassInfo() {
    using F = TFilterComboBox;
    static const TPropInfo props[] = {
        Prop<&F::Filter, &F::SetFilter>(L"Filter", TypeString),
        Prop<&F::FileList, &F::SetFileList>(L"FileList", TypeFileListBox),
    };
    static const TClassInfo info{L"TFilterComboBox", &TComboBox::StaticClassInfo(), &Construct<TFilterComboBox>, props};
    return info;
}

TFilterComboBox::TFilterComboBox(TComponent* owner) : TComboBox(owner) {
    SetStyle(TComboBoxStyle::csDropDownList);
    SetFilter(L"All files (*.*)|*.*");
}

void TFilterComboBox::SetFilter(const std::wstring& filter) {
    filter_ = filter;
    masks_.clear();
    Items().BeginUpdate();
    Items().Clear();
    std::vector<std::wstring> parts = SplitAt(filter, L'|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        Items().Add(parts[i]);
        masks_.push_back(parts[i + 1]);
    }
    Items().EndUpdate();
    SetItemIndex(masks_.empty() ? -1 : 0);
    if (fileList_) fileList_->SetMask(Mask());
}

std::wstring TFilterComboBox::Mask() const {
    int index = ItemIndex();
    return index >= 0 && index < static_cast<int>(masks_.size()) ? masks_[static_cast<size_t>(index)] : L"*.*";
}

void TFilterComboBox::SetFileList(TFileListBox* list) {
    fileList_ = list;
    if (!list) return;
    list->FreeNotification(this);
    list->SetMask(Mask());
}

void TFilterComboBox::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation == TOperation::Remove && component == fileList_) fileList_ = nullptr;
}

LRESULT TFilterComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && fileList_) fileList_->SetMask(Mask());
    return TComboBox::WndProc(message, wParam, lParam);
}

}  // namespace kf
