#include "workers/SevenZipWrap.h"

#include "workers/ArchiveLibrary.h"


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

}  // namespace kf
