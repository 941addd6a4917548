// The system side of pinning: the shell item's verbs through the shell's
// automation object, the verb texts from shell32's language resources, and
// Explorer's control panel.
#include "engine/core/PathText.h"
#include "engine/platform/Bstr.h"
#include "engine/platform/FileUtils.h"
#include "services/ShortcutPinning.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <wrl/client.h>

#include <atomic>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

VARIANT TextVariant(const TBstr& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text.Get();
    return value;
}

// Verbs of the shell item Shortcut (Shell.Application: NameSpace, ParseName).
ComPtr<FolderItemVerbs> ItemVerbs(const std::wstring& shortcut) {
    ComPtr<IShellDispatch> shell;
    if (FAILED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shell)))) return nullptr;
    TBstr folderText(ExcludeTrailingBackslash(ExtractFilePath(shortcut)));
    TBstr fileText(ExtractFileName(shortcut));
    ComPtr<Folder> folder;
    ComPtr<FolderItem> item;
    ComPtr<FolderItemVerbs> verbs;
    if (FAILED(shell->NameSpace(TextVariant(folderText), &folder)) || !folder ||
        FAILED(folder->ParseName(fileText.Get(), &item)) || !item || FAILED(item->Verbs(&verbs)))
        return nullptr;
    return verbs;
}

ComPtr<FolderItemVerb> VerbAt(FolderItemVerbs& verbs, size_t index) {
    VARIANT at;
    VariantInit(&at);
    at.vt = VT_I4;
    at.lVal = static_cast<LONG>(index);
    ComPtr<FolderItemVerb> verb;
    if (FAILED(verbs.Item(at, &verb))) return nullptr;
    return verb;
}

// The string of a language resource file, which is loaded as data only.
std::wstring ResourceText(const std::wstring& file, UINT id) {
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    wchar_t text[260] = {};
    LoadStringW(module, id, text, 260);
    FreeLibrary(module);
    return text;
}

// shell32's language files lie in the language folders of the system folder.
std::vector<std::wstring> LanguageFiles() {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    const std::wstring system = SystemFolder();
    HANDLE search = FindFirstFileW((system + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
        const std::wstring file = system + name + L"\\shell32.dll.mui";
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) files.push_back(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

class TSystemPinShell : public TPinShell {
public:
    TWindowsVersion Version() override { return GetWindowsVersion(); }

    std::vector<std::wstring> Verbs(const std::wstring& shortcut) override {
        std::vector<std::wstring> names;
        ComPtr<FolderItemVerbs> verbs = ItemVerbs(shortcut);
        long count = 0;
        if (!verbs || FAILED(verbs->get_Count(&count))) return names;
        for (long i = 0; i < count; ++i) {
            ComPtr<FolderItemVerb> verb = VerbAt(*verbs.Get(), size_t(i));
            TBstr name;
            names.push_back(verb && SUCCEEDED(verb->get_Name(name.Receive())) ? name.Text() : std::wstring());
        }
        return names;
    }

    bool InvokeVerb(const std::wstring& shortcut, size_t index) override {
        ComPtr<FolderItemVerbs> verbs = ItemVerbs(shortcut);
        ComPtr<FolderItemVerb> verb = verbs ? VerbAt(*verbs.Get(), index) : nullptr;
        return verb && SUCCEEDED(verb->DoIt());
    }

    std::vector<std::wstring> VerbTexts(UINT id, bool legacy) override {
        std::vector<std::wstring> texts;
        const std::vector<std::wstring> files = legacy ? std::vector<std::wstring>{SystemFolder() + L"shell32.dll"}
                                                       : LanguageFiles();
        for (const std::wstring& file : files) texts.push_back(ResourceText(file, id));
        return texts;
    }

    bool OpenControlPanel() override {
        const std::wstring explorer = WindowsFolder() + L"explorer.exe";
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_WAITFORINPUTIDLE;
        info.lpVerb = L"open";
        info.lpFile = explorer.c_str();
        info.lpParameters = L"/separate /root,::{21ec2020-3aea-1069-a2dd-08002b30309d}";
        info.nShow = SW_HIDE;
        if (!ShellExecuteExW(&info)) return false;
        if (info.hProcess) CloseHandle(info.hProcess);
        return true;
    }
};

TSystemPinShell systemShell;
std::atomic<TPinShell*> currentShell{&systemShell};

}  // namespace

TPinShell* SetPinShell(TPinShell* shell) { return currentShell.exchange(shell ? shell : &systemShell); }

TPinShell& CurrentPinShell() { return *currentShell.load(); }

}  // namespace kf
