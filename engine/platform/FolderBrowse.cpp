#include "engine/platform/FolderBrowse.h"

#include "engine/platform/ComInit.h"
#include "engine/platform/Platform.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <atomic>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// Owned by Owner, so that the window it asks for stays disabled meanwhile.
bool PickWithFileDialog(const std::wstring& title, const std::wstring& startFolder, HWND owner, std::wstring& path) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
        return false;
    dialog->SetOptions(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST |
                       FOS_FORCESHOWHIDDEN);
    dialog->SetTitle(title.c_str());
    ComPtr<IShellItem> start;
    if (!startFolder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_PPV_ARGS(&start))))
        dialog->SetDefaultFolder(start.Get());
    ComPtr<IShellItem> chosen;
    wchar_t* name = nullptr;
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(&chosen)) ||
        FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name)))
        return false;
    path = name;
    CoTaskMemFree(name);
    return true;
}

PIDLIST_ABSOLUTE ParseFolder(const std::wstring& folder) {
    ComPtr<IShellFolder> desktop;
    PIDLIST_RELATIVE item = nullptr;
    if (folder.empty() || FAILED(SHGetDesktopFolder(&desktop)) ||
        FAILED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(folder.c_str()), nullptr, &item,
                                         nullptr)))
        return nullptr;
    return reinterpret_cast<PIDLIST_ABSOLUTE>(item);
}

bool PickWithFolderBrowser(const std::wstring& title, const std::wstring& startFolder, HWND owner,
                           std::wstring& path) {
    wchar_t displayName[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = ParseFolder(startFolder);
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    wchar_t folder[MAX_PATH] = L"";
    bool picked = chosen && SHGetPathFromIDListW(chosen, folder);
    CoTaskMemFree(chosen);
    CoTaskMemFree(const_cast<LPITEMIDLIST>(info.pidlRoot));
    if (picked) path = folder;
    return picked;
}

class TSystemFolderPicker : public IFolderPicker {
public:
    bool PickFolder(std::wstring_view title, std::wstring_view startFolder, HWND owner,
                    std::wstring& path) override {
        TComInit com;
        std::wstring caption(title), start(startFolder);
        if (IsPreVistaWindows()) return PickWithFolderBrowser(caption, start, owner, path);
        return PickWithFileDialog(caption, start, owner, path);
    }
};

std::atomic<IFolderPicker*> folderPickerOverride{nullptr};

}  // namespace

void SetFolderPicker(IFolderPicker* picker) { folderPickerOverride.store(picker); }

bool BrowseForFolder(std::wstring_view title, std::wstring_view startFolder, std::wstring& path, HWND owner) {
    static TSystemFolderPicker system;
    path.clear();
    IFolderPicker* picker = folderPickerOverride.load();
    return (picker ? picker : &system)->PickFolder(title, startFolder, owner, path);
}

}  // namespace kf
