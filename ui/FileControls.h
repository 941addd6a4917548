#pragma once
// File-system lists: TFileListBox (the files of a folder matching a mask),
// TDirectoryListBox (a folder's path and subfolders), TDriveComboBox (the
// drives) and TFilterComboBox (the entries of a filter text). Linked lists
// follow each other: the drive sets the folder list, the folder list and
// the filter set the file list.
#include "ui/ListControls.h"

namespace kf {

// The names in Folder matching Pattern, of folders or of files, sorted;
// "." and ".." left out.
std::vector<std::wstring> FolderEntries(const std::wstring& folder, const std::wstring& pattern, bool folders);

// The folders of Path from the drive down: "C:", "Program Files", ...
std::vector<std::wstring> PathLevels(const std::wstring& path);

// The roots of the drives ("C:\\"), in the system's order.
std::vector<std::wstring> DriveRoots();

class TFileListBox : public TListBox {
    KF_CLASS_INFO
public:
    explicit TFileListBox(TComponent* owner);
    const std::wstring& Directory() const { return directory_; }
    void SetDirectory(const std::wstring& directory);
    // Masks separated by ";" ("*.txt;*.log").
    const std::wstring& Mask() const { return mask_; }
    void SetMask(const std::wstring& mask);
    // The chosen file's path; empty while none is chosen.
    std::wstring FileName() const;
    // A folder becomes the directory; a file's folder does, and the file is chosen.
    void SetFileName(const std::wstring& path);
    void Loaded() override;

private:
    void ReadDirectory();

    std::wstring directory_;
    std::wstring mask_ = L"*.*";
};

// OnChange follows the directory, which a double click on a line opens.
class TDirectoryListBox : public TListBox {
    KF_CLASS_INFO
public:
    explicit TDirectoryListBox(TComponent* owner);
    const std::wstring& Directory() const { return directory_; }
    void SetDirectory(const std::wstring& directory);
    // The folder that line Index stands for.
    std::wstring LinePath(int index) const;
    TFileListBox* FileList() const { return fileList_; }
    void SetFileList(TFileListBox* list);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // OnChange waits for the directory to change.
    void SelectionChanged() override {}
    void LineDoubleClicked(int index) override;

private:
    void ReadDirectory();

    std::wstring directory_;
    std::vector<std::wstring> levels_;  // the path's folders, from the drive down
    TFileListBox* fileList_ = nullptr;
};

class TDriveComboBox : public TComboBox {
    KF_CLASS_INFO
public:
    explicit TDriveComboBox(TComponent* owner);
    wchar_t Drive() const { return drive_; }
    void SetDrive(wchar_t drive);
    TDirectoryListBox* DirList() const { return dirList_; }
    void SetDirList(TDirectoryListBox* list);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadDrives();

    wchar_t drive_ = L'C';
    TDirectoryListBox* dirList_ = nullptr;
};

class TFilterComboBox : public TComboBox {
    KF_CLASS_INFO
public:
    explicit TFilterComboBox(TComponent* owner);
    // "Description|mask|Description|mask..."
    const std::wstring& Filter() const { return filter_; }
    void SetFilter(const std::wstring& filter);
    // The mask of the chosen entry.
    std::wstring Mask() const;
    TFileListBox* FileList() const { return fileList_; }
    void SetFileList(TFileListBox* list);
    void Notification(TComponent* component, TOperation operation) override;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::wstring filter_;
    std::vector<std::wstring> masks_;
    TFileListBox* fileList_ = nullptr;
};

}  // namespace kf
