#include "workers/SevenZipWrap.h"

#include "engine/PathText.h"
#include "engine/RegistryAccess.h"
#include "workers/ArchiveLibrary.h"

#include <shlobj.h>

#include <mutex>

namespace kf {

namespace {

struct Answers {
    std::mutex Lock;
    std::wstring PendingPassword;
    bool OverwriteAll = false;

    ~Answers() { ClearPassword(); }
    void ClearPassword()
    {
        SecureZeroMemory(PendingPassword.data(), PendingPassword.size() * sizeof(wchar_t));
        PendingPassword.clear();
    }
};

Answers& TheAnswers()
{
    static Answers answers;
    return answers;
}

std::wstring ReplaceFirstFileMask(std::wstring entry)
{
    const size_t mask = entry.find(L"*.*");
    if (mask != std::wstring::npos)
        entry.replace(mask, 3, L"*");
    return entry;
}

}  // namespace

TargetFilesRecord::TargetFilesRecord(const std::vector<std::wstring>* list, Entries kind)
{
    if (!list)
        return;
    texts_.reserve(list->size());
    for (const std::wstring& entry : *list)
        texts_.push_back(kind == Entries::FileMasks ? ReplaceFirstFileMask(entry) : entry);
    for (std::wstring& text : texts_)
        pointers_.push_back(text.data());
    record_ = {pointers_.empty() ? nullptr : pointers_.data(), static_cast<int32_t>(pointers_.size())};
}

BOOL ZOV_API DefaultArchiveProgress(const wchar_t*, int64_t, int64_t) { return TRUE; }

int32_t ZOV_API DefaultArchiveQuery(int32_t, int32_t) { return 1; }

int32_t ZOV_API DefaultArchiveOverwrite(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t)
{
    Answers& answers = TheAnswers();
    std::lock_guard guard(answers.Lock);
    return answers.OverwriteAll ? kOverwriteAll : kOverwriteSkip;
}

BOOL ZOV_API DefaultArchivePassword(wchar_t* buffer)
{
    Answers& answers = TheAnswers();
    std::lock_guard guard(answers.Lock);
    const std::wstring& pending = answers.PendingPassword;
    if (!buffer || pending.empty() || pending.size() >= kArchivePasswordChars)
        return FALSE;
    pending.copy(buffer, pending.size());
    buffer[pending.size()] = L'\0';
    answers.ClearPassword();
    return TRUE;
}

void SetPendingArchivePassword(std::wstring_view password)
{
    Answers& answers = TheAnswers();
    std::lock_guard guard(answers.Lock);
    answers.ClearPassword();
    answers.PendingPassword = password;
}

void SetOverwriteAllAnswer(bool overwriteAll)
{
    Answers& answers = TheAnswers();
    std::lock_guard guard(answers.Lock);
    answers.OverwriteAll = overwriteAll;
}

std::wstring FormatArchiveErrorCode(uint32_t code) { return L"#" + std::to_wstring(code); }

std::wstring GetCsidlFolder(int csidl)
{
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &items))) {
        wchar_t path[MAX_PATH] = L"";
        const bool found = SHGetPathFromIDListW(items, path);
        CoTaskMemFree(items);
        if (found && *path)
            return IncludeTrailingBackslash(path);
    }
    if (csidl != CSIDL_PROGRAM_FILES && csidl != CSIDL_PROGRAM_FILES_COMMON)
        return L"";
    const auto value = ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                        csidl == CSIDL_PROGRAM_FILES ? L"ProgramFilesDir" : L"CommonFilesDir");
    return value ? IncludeTrailingBackslash(*value) : L"";
}

// Only the NT family runs this engine: its local application data folder,
// else the roaming one, else "Application Data" beside the desktop folder.
std::wstring GetLocalAppDataFolder()
{
    for (int csidl : {CSIDL_LOCAL_APPDATA, CSIDL_APPDATA}) {
        std::wstring folder = GetCsidlFolder(csidl);
        if (!folder.empty())
            return folder;
    }
    const std::wstring desktop = GetCsidlFolder(CSIDL_DESKTOP);
    return desktop.empty() ? L"" : ExtractFilePath(ExcludeTrailingBackslash(desktop)) + L"Application Data\\";
}

void PrepareArchiveLibraryFolder()
{
    const std::wstring data = GetLocalAppDataFolder();
    if (data.empty())
        return;
    const std::wstring folder = data + L"DAVAV\\";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    DeleteFileW((folder + L"7z.dll").c_str());
    TheArchiveLibrary().Set7zipDllDirectory(folder.c_str());
}

}  // namespace kf
