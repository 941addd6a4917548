#include "workers/ArchiveRequests.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/ShellLaunch.h"
#include "workers/ArchiveLibrary.h"
#include "workers/ArchivePresets.h"
#include "workers/OutOfProcessExtractRequest.h"
#include "workers/SevenZipWrap.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <set>

namespace kf {

namespace {

constexpr uint32_t kOutOfMemory = kArchiveErrorOutOfMemory;
constexpr wchar_t kHelperArgument[] = L"OutOfProcessExtract";

// Runs Body; an error raised in it becomes the error text and false.
template <class Body>
bool Guarded(std::wstring& errorText, Body&& body)
{
    try {
        return body();
    } catch (const EEngineError& error) {
        errorText = error.Message();
    } catch (const std::bad_alloc&) {
        errorText = L"Out of memory";
    } catch (const std::exception& error) {
        errorText = Utf8ToWide(error.what());
    }
    return false;
}

// Records a failed call's code as the error text; true on success.
bool Succeeded(BOOL result, std::wstring& errorText, uint32_t* code = nullptr)
{
    if (result)
        return true;
    const uint32_t failure = TheArchiveLibrary().GetLastArchiveError();
    errorText = FormatArchiveErrorCode(failure);
    if (code)
        *code = failure;
    return false;
}

std::mutex runnerLock;
OutOfProcessRunner& Runner()
{
    static OutOfProcessRunner runner;
    return runner;
}

long RunHelper(const std::wstring& requestPath)
{
    std::unique_lock guard(runnerLock);
    const OutOfProcessRunner runner = Runner();
    guard.unlock();
    if (runner)
        return runner(requestPath);
    return ShellExecuteAndWait(CommandLineParam(0), std::wstring(kHelperArgument) + L" \"" + requestPath + L"\"",
                               false, true);
}

// In the run's private folder: the helper extracts what the request names
// with the run's rights and writes its answer there.
std::wstring NewRequestPath()
{
    return HandedFilesFolder() + NewUpperGuid();
}

// Both request files are deleted whatever happens.
struct RequestFiles {
    std::wstring Path = NewRequestPath();
    ~RequestFiles() { DeleteExtractRequest(Path); }
};

bool ExtractOutOfProcess(const ExtractRequestFile& request, std::wstring& errorText)
{
    errorText.clear();
    RequestFiles files;
    WriteExtractRequest(files.Path, request);
    if (RunHelper(files.Path) != 0)
        errorText = FormatArchiveErrorCode(kArchiveErrorHelperFailed);
    else
        errorText = ReadExtractResult(files.Path);
    return errorText.empty();
}

struct ExtractCall {
    const std::wstring& Archive;
    const std::wstring& Password;
    const std::wstring& Target;
    bool ExtractOption;
    bool OverwriteAll;
    const ArchiveList& Members;
    ArchiveProgressCallback Progress;
    ArchiveOverwriteCallback Overwrite;
    ArchiveQueryCallback Query;
    ArchivePasswordCallback PasswordCallback;

    // The defaults read the pending answers: they are stored for each call.
    BOOL operator()() const
    {
        if (!PasswordCallback)
            SetPendingArchivePassword(Password);
        if (!Overwrite)
            SetOverwriteAllAnswer(OverwriteAll);
        TargetFilesRecord record(&Members);
        return TheArchiveLibrary().ExtractArchive(
            Archive.c_str(), 1, Target.c_str(), record.Get(), ExtractOption ? kPathModeFull : kPathModeFlat,
            Password.c_str(), PasswordCallback ? PasswordCallback : DefaultArchivePassword,
            Progress ? Progress : DefaultArchiveProgress, Query ? Query : DefaultArchiveQuery,
            Overwrite ? Overwrite : DefaultArchiveOverwrite);
    }
};

bool ExtractWithRetries(const ExtractCall& call, std::wstring& errorText)
{
    if (Succeeded(call(), errorText))
        return true;
    if (errorText != FormatArchiveErrorCode(kOutOfMemory))
        return false;
    TrimWorkingSet();
    if (Succeeded(call(), errorText)) {
        errorText.clear();
        return true;
    }
    if (errorText != FormatArchiveErrorCode(kOutOfMemory) || IsOutOfProcessExtractHelper())
        return false;
    return ExtractOutOfProcess({call.Archive, call.Password, call.Target, call.ExtractOption, call.OverwriteAll,
                                call.Members},
                               errorText);
}

BOOL CallCreate(const std::wstring& archive, const std::wstring& password, const std::wstring& switches,
                int32_t mode, int32_t update, const TargetFilesRecord& include, const TargetFilesRecord& exclude,
                ArchiveProgressCallback progress, ArchiveQueryCallback query)
{
    return TheArchiveLibrary().CreateArchive(archive.c_str(), mode, include.Get(), exclude.Get(), update,
                                             switches.c_str(), password.c_str(),
                                             progress ? progress : DefaultArchiveProgress,
                                             query ? query : DefaultArchiveQuery, 0);
}

// The presets tried after an out-of-memory failure of preset Level.
std::vector<std::wstring> SmallerPresets(int level)
{
    return {IntToText(level - 1), IntToText(level - 2), L"1"};
}

}  // namespace

void RemoveDuplicateEntries(ArchiveList* list)
{
    if (!list)
        return;
    std::set<std::wstring> seen;
    for (size_t i = list->size(); i-- > 0;)
        if (!seen.insert(LowerCase((*list)[i])).second)
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
}

void TrimWorkingSet()
{
    UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId()));
    if (process)  // only a hint to the system: a failure changes nothing
        SetProcessWorkingSetSize(process.Get(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

bool IsOutOfProcessExtractHelper()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool helper = arguments && count > 1 && std::wstring_view(arguments[1]) == kHelperArgument;
    LocalFree(arguments);
    return helper;
}

void UseOutOfProcessRunner(OutOfProcessRunner runner)
{
    std::lock_guard guard(runnerLock);
    Runner() = std::move(runner);
}

int PerformOutOfProcessExtract(const std::wstring& requestPath)
{
    ExtractRequestFile request;
    if (!ReadExtractRequest(requestPath, request))
        return 1;
    if (GetFileAttributesW(request.Archive.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 2;
    std::wstring errorText;
    ExtractArchiveFiles(request.Archive, request.Password, request.TargetFolder, request.ExtractOption,
                        request.OverwriteAll, errorText, request.Members.empty() ? nullptr : &request.Members);
    SecureZeroMemory(request.Password.data(), request.Password.size() * sizeof(wchar_t));
    WriteExtractResult(requestPath, errorText);
    return 0;
}

bool CreateArchiveFiles(const std::wstring& archive, const std::wstring& password, const std::wstring& switches,
                        int32_t mode, int32_t update, std::wstring& errorText, ArchiveList* include,
                        ArchiveList* exclude, ArchiveProgressCallback progress, ArchiveQueryCallback query)
{
    errorText.clear();
    RemoveDuplicateEntries(exclude);
    RemoveDuplicateEntries(include);
    TrimWorkingSet();
    return Guarded(errorText, [&] {
        const TargetFilesRecord includeRecord(include, TargetFilesRecord::Entries::FileMasks);
        const TargetFilesRecord excludeRecord(exclude, TargetFilesRecord::Entries::FileMasks);
        const SwitchPreset preset = FindSwitchPreset(switches, ProcessorCount());
        uint32_t code = 0;
        auto attempt = [&](const std::wstring& switchText) {
            return Succeeded(CallCreate(archive, password, switchText, mode, update, includeRecord, excludeRecord,
                                        progress, query),
                             errorText, &code);
        };
        bool created = attempt(switches);
        if (!created && code == kOutOfMemory && preset.Level != 0)
            for (const std::wstring& smaller : SmallerPresets(preset.Level)) {
                created = attempt(ArchiveCompressionSwitches(smaller, preset.HeaderEncryption));
                if (created || code != kOutOfMemory)
                    break;
            }
        if (created)
            errorText.clear();
        return created;
    });
}

bool CreateArchiveFilesEntry(const std::wstring& archive, const std::wstring& password,
                             const std::wstring& switches, int32_t mode, int32_t update, std::wstring& errorText,
                             ArchiveList* include, ArchiveList* exclude, ArchiveProgressCallback progress,
                             ArchiveQueryCallback query)
{
    return CreateArchiveFiles(archive, password, switches, mode, update, errorText, include, exclude, progress,
                              query);
}

bool ExtractArchiveFiles(const std::wstring& archive, const std::wstring& password, const std::wstring& targetFolder,
                         bool extractOption, bool overwriteAll, std::wstring& errorText, const ArchiveList* members,
                         ArchiveProgressCallback progress, ArchiveOverwriteCallback overwrite,
                         ArchiveQueryCallback query, ArchivePasswordCallback passwordCallback)
{
    const std::wstring target = IncludeTrailingBackslash(targetFolder);
    errorText.clear();
    return Guarded(errorText, [&] {
        ArchiveList listed;
        if (!members) {
            if (!ListArchiveContents(archive, password, errorText, listed, passwordCallback))
                return false;
            members = &listed;
        }
        return ExtractWithRetries({archive, password, target, extractOption, overwriteAll, *members, progress,
                                   overwrite, query, passwordCallback},
                                  errorText);
    });
}

bool TestArchiveFile(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                     ArchiveProgressCallback progress, ArchivePasswordCallback passwordCallback)
{
    errorText.clear();
    return Guarded(errorText, [&] {
        if (!passwordCallback)
            SetPendingArchivePassword(password);
        return Succeeded(TheArchiveLibrary().TestArchive(archive.c_str(), 0, 0, 0, 0, password.c_str(),
                                                         passwordCallback ? passwordCallback : DefaultArchivePassword,
                                                         progress ? progress : DefaultArchiveProgress),
                         errorText);
    });
}

bool ListArchiveContents(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                         ArchiveList& names, ArchivePasswordCallback passwordCallback)
{
    names.clear();
    errorText.clear();
    return Guarded(errorText, [&] {
        if (!passwordCallback)
            SetPendingArchivePassword(password);
        TArchiveListItem* items = nullptr;
        int32_t count = 0;
        const ArchiveLibrary& library = TheArchiveLibrary();
        HANDLE listing = library.OpenListArchive(archive.c_str(), 0,
                                                 passwordCallback ? passwordCallback : DefaultArchivePassword, 0, 0,
                                                 0, password.c_str(), &items, &count);
        if (!listing)
            return Succeeded(FALSE, errorText);
        const auto close = [&library](HANDLE held) { library.CloseListArchive(held); };
        const std::unique_ptr<void, decltype(close)> closing(listing, close);
        names.reserve(static_cast<size_t>(std::max(count, int32_t{0})));
        for (int32_t i = 0; i < count; ++i)
            names.emplace_back(items[i].Name ? items[i].Name : L"");
        return true;
    });
}

bool DeleteArchiveFiles(const std::wstring& archive, const std::wstring& password, std::wstring& errorText,
                        const ArchiveList* members, ArchiveProgressCallback progress, ArchiveQueryCallback query)
{
    errorText.clear();
    return Guarded(errorText, [&] {
        const TargetFilesRecord record(members, TargetFilesRecord::Entries::FileMasks);
        return Succeeded(TheArchiveLibrary().DeleteFromArchive(archive.c_str(), 1, record.Get(), 0, 0, 0,
                                                               password.c_str(), nullptr,
                                                               progress ? progress : DefaultArchiveProgress,
                                                               query ? query : DefaultArchiveQuery),
                         errorText);
    });
}

}  // namespace kf
