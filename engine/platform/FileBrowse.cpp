#include "engine/platform/FileBrowse.h"

#include <commdlg.h>

#include <atomic>
#include <vector>

namespace kf {

namespace {

// Long enough for any path the dialog can give, long paths included.
constexpr size_t kPathRoom = 32768;

class TSystemFilePicker : public IFilePicker {
public:
    bool PickFile(const TFileBrowse& request, HWND owner, std::wstring& path) override {
        std::wstring filter = CommonDialogFilter(request.Filter);
        std::vector<wchar_t> file(kPathRoom, L'\0');
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = owner;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<DWORD>(file.size());
        dialog.lpstrInitialDir = request.InitialFolder.empty() ? nullptr : request.InitialFolder.c_str();
        dialog.lpstrTitle = request.Title.empty() ? nullptr : request.Title.c_str();
        dialog.lpstrDefExt = request.DefaultExtension.empty() ? nullptr : request.DefaultExtension.c_str();
        dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY |
                       (request.Save ? OFN_OVERWRITEPROMPT : 0);
        BOOL chosen = request.Save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        if (!chosen) return false;
        path = file.data();
        return true;
    }
};

std::atomic<IFilePicker*> pickerOverride{nullptr};

}  // namespace

void SetFilePicker(IFilePicker* picker) { pickerOverride.store(picker); }

std::wstring CommonDialogFilter(const std::wstring& filter) {
    std::wstring result = filter.empty() ? L"All files (*.*)|*.*" : filter;
    for (wchar_t& c : result)
        if (c == L'|') c = L'\0';
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

bool BrowseForFile(const TFileBrowse& request, HWND owner, std::wstring& path) {
    static TSystemFilePicker system;
    path.clear();
    IFilePicker* picker = pickerOverride.load();
    return (picker ? picker : &system)->PickFile(request, owner, path);
}

}  // namespace kf
