#include "workers/CopyMediaThread.h"

#include <algorithm>
#include <vector>

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/FileCompression.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/CacheCopy.h"
#include "workers/WorkerSlots.h"

namespace kf {

// One file to bring: its listed path and whether that path is the short
// (8.3) form, taken when the long names of its folder are unreachable.
struct TMediaFile {
    std::wstring Path;
    bool ShortName = false;
};

TCopyMediaInputs CopyMediaInputs;
TCopyMediaOutcome CopyMediaOutcome;

namespace {

void Report(std::wstring_view text, int32_t percent) { ReportThreadProgress(text, percent, 100, 0); }

// A build that keeps its sources leaves them in place.
bool KeepsSources() {
    return UpperCase(GetBuildConstant(L"CACHESOURCES")) == L"TRUE" && Engine().Script.BuildMode == kWebBuild;
}

// Source's folder below Base ("" or "sub\"); the path itself when it does
// not lie below Base.
std::wstring RelativeFolder(const std::wstring& path, const std::wstring& base) {
    const std::wstring folder = ExtractFilePath(path);
    if (folder.size() < base.size() || !SameText(std::wstring_view(folder).substr(0, base.size()), base)) return folder;
    return folder.substr(base.size());
}

// The setup file itself into "COPYWEBLOCK", when that names a folder.
void CopySetupFile() {
    const std::wstring copies = GetScriptVariable(L"COPYWEBLOCK");
    if (copies.empty()) return;
    const std::wstring setup =
        ExpandToLongPath(IncludeTrailingBackslash(GetScriptVariable(L"SFXPATH")) + GetScriptVariable(L"SFXFILE"));
    CacheCopyFile(setup, IncludeTrailingBackslash(copies) + ExtractFileName(setup));
}

// The files of Folder and its subfolders: as listed, or, when any of them
// cannot be reached by its listed name, the whole folder by short names.
std::vector<TMediaFile> ListMediaFiles(std::wstring_view folder) {
    const std::wstring mask = IncludeTrailingBackslash(folder) + L"*.*";
    std::vector<TMediaFile> files;
    const std::vector<std::wstring> listed = FindFilesByMaskW(mask, true);
    if (std::all_of(listed.begin(), listed.end(), [](const std::wstring& path) { return IsExistingFile(path); })) {
        for (const std::wstring& path : listed) files.push_back({path, false});
        return files;
    }
    for (const std::wstring& path : ListFilesWithShortNames(mask, true)) files.push_back({path, true});
    return files;
}

}  // namespace

TCopyMedia::TCopyMedia() : TWorkerThread(CopyMediaWorker, CopyMediaInputs.NotifyWindow), inputs_(CopyMediaInputs) {
    inputs_.Source = IncludeTrailingBackslash(inputs_.Source);
    inputs_.Target = IncludeTrailingBackslash(inputs_.Target);
}

void TCopyMedia::Execute() {
    Report(kProgressKeepText, 0);
    if (!IsExistingFolder(inputs_.Source + L"offline") && !IsExistingFolder(inputs_.Source + L"mergemod"))
        inputs_.Source = ExtractFilePath(ExcludeTrailingBackslash(inputs_.Source));
    outcome_.Succeeded = CopyAll();
    if (outcome_.Succeeded) CopySetupFile();
}

// Offline files first, then merge modules; false at a terminate request or
// at the first file that does not arrive.
bool TCopyMedia::CopyAll() {
    std::vector<TMediaFile> files = ListMediaFiles(inputs_.Source + L"offline");
    const size_t offlineCount = files.size();
    for (TMediaFile& file : ListMediaFiles(inputs_.Source + L"mergemod")) files.push_back(std::move(file));
    for (size_t i = 0; i < files.size(); ++i) {
        const bool offline = i < offlineCount;
        const int32_t percent = static_cast<int32_t>(std::min<size_t>(i * 100 / files.size() + 1, 100));
        Report(kProgressKeepText, percent);
        if (Terminated()) return false;
        const std::wstring from = inputs_.Source + (offline ? L"offline\\" : L"mergemod\\");
        if (!BringFile(files[i], from, offline ? inputs_.Target + L"offline\\" : inputs_.Target, percent)) return false;
        if (inputs_.NotifyWindow) SendMessageW(inputs_.NotifyWindow, WM_NULL, 0, 0);
    }
    return true;
}

// One file from below From to the same place below TargetBase.
bool TCopyMedia::BringFile(const TMediaFile& file, const std::wstring& from, const std::wstring& targetBase,
                           int32_t percent) const {
    const std::wstring folder = targetBase + RelativeFolder(file.Path, from);
    ForceDirectoriesLongPath(folder);
    const std::wstring name = ExtractFileName(file.Path);
    Report(name + L", " + IntToText(percent) + MessageText(kMsgPercentComplete), percent);
    const std::wstring target = folder + name;
    if (IsExistingFile(target)) return true;
    auto used = [&](const std::wstring& path) { return file.ShortName ? ExtendedLengthPath(path) : path; };
    SetFileAttributesW(used(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Copied, never linked: a link would be the media file itself, under
    // the media's list, which whoever may change the media (another account,
    // the user's processes that an elevated setup does not trust) could
    // change in the cache too, for every later run that takes it from there.
    bool arrived;
    if (KeepsSources())
        arrived = CopyFileW(ExtendedLengthPath(file.Path).c_str(), ExtendedLengthPath(target).c_str(), FALSE);
    else
        arrived = MoveFileW(used(file.Path).c_str(), used(target).c_str()) ||
                  CopyFileW(used(file.Path).c_str(), used(target).c_str(), FALSE);
    if (arrived && inputs_.Compress) SetNtfsCompression(used(target), true);
    return arrived && (IsExistingFile(target) || FileExistsLongPath(target));
}

}  // namespace kf
