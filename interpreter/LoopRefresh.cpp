#include "interpreter/LoopRefresh.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/ForceDirectories.h"
#include "engine/records/ProductCache.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunEnvironment.h"

#include <windows.h>

namespace kf {

namespace {

constexpr std::wstring_view kInitializationContext = L"Initialization";

// Every variable the duties of a pass read, and those they write (a
// script's write to one of these is undone at the next pass).
constexpr std::wstring_view kLoopVariables[] = {
    L"LOGGED",        L"SILENT",        L"TITLE",      L"VRYNLOGO", L"OVERRIDECACHE", L"DATESEPARATOR",
    L"TIMESEPARATOR", L"DATEFORMAT",    L"TIMEFORMAT", L"DATE",     L"TIME",          L"LANGUAGE",
    L"ALLUSERS",      L"UNINSTALLLINK", L"ENGINECACHE", L"VRYN_IsCancelled", L"ABORT"};

// True when the bootstrap ran again.
bool ApplyCacheOverride(TScriptRun& run) {
    std::wstring folder = GetScriptVariable(L"OVERRIDECACHE");
    if (folder.empty() || folder == run.LastOverrideCache) return false;
    if (folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> created;
    if (!ForceDirectoriesRecorded(folder, created)) {
        OverrideScriptVariable(L"OVERRIDECACHE", L"", L"Failed Cache Override");
        run.LastOverrideCache.clear();
        return false;
    }
    OverrideScriptVariable(L"OVERRIDECACHE", folder, L"Inject Override Command Line");
    InterpreterServices().BootStrap->RunBootStrap();
    run.LastOverrideCache = GetScriptVariable(L"OVERRIDECACHE");
    // The folders were only made to show that the root can be created.
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
    return true;
}

std::wstring LocaleText(LCTYPE type) {
    wchar_t buffer[128] = {};
    int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    return std::wstring(buffer, length > 0 ? length - 1 : 0);
}

// A picture of the Windows date and time functions: the separator
// placeholder becomes the quoted separator.
std::wstring WindowsPicture(const std::wstring& format, wchar_t placeholder, wchar_t separator) {
    std::wstring quoted = separator == L'\'' ? L"''" : L"'" + std::wstring(1, separator) + L"'";
    return ReplaceAll(format, std::wstring(1, placeholder), quoted);
}

// The system clock in whole seconds: "DATE" and "TIME" change no more often.
long long ClockSecond() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<long long>((static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) / 10000000);
}

void UpdateDateAndTime(TScriptRun& run) {
    run.DateTimeSecond = ClockSecond();
    const TDateTimeFormats& process = ProcessDateTimeFormats();
    std::wstring dateSeparator = GetScriptVariable(L"DATESEPARATOR");
    std::wstring timeSeparator = GetScriptVariable(L"TIMESEPARATOR");
    wchar_t date = (dateSeparator.empty() ? process.DateSeparator : dateSeparator).front();
    wchar_t time = (timeSeparator.empty() ? process.TimeSeparator : timeSeparator).front();
    SetScriptVariable(L"DATE", FormatScriptDate(GetScriptVariable(L"DATEFORMAT"), date), kInitializationContext);
    SetScriptVariable(L"TIME", FormatScriptTime(GetScriptVariable(L"TIMEFORMAT"), time), kInitializationContext);
}

void ReadUtf8List(const std::wstring& path, TTextList& list) {
    std::vector<std::wstring> lines = LoadUtf8Lines(path);
    list.Clear();
    for (std::wstring& line : lines) list.Add(std::move(line));
}

void LoadTranslations(const std::wstring& language) {
    const std::wstring& folder = Engine().SupportDir;
    TranslationLists& lists = Engine().Translations;
    ReadUtf8List(folder + L"translations.Map", lists.Map);
    ReadUtf8List(folder + L"translations." + language, lists.Texts);
    ReadUtf8List(folder + L"translations.Original", lists.Originals);
    ReadUtf8List(folder + Engine().Script.ScriptProductTitle + L".mtx", lists.Keys);
    std::wstring shared = folder + L"shared.translations." + language;
    if (GetFileAttributesW(shared.c_str()) != INVALID_FILE_ATTRIBUTES) LoadMessageTable(shared);
}

// A language whose files cannot be loaded empties "LANGUAGE"; it is not
// tried again until another one was loaded.
void FollowLanguage(TScriptRun& run) {
    try {
        run.CurrentLanguage = GetScriptVariable(L"LANGUAGE");
        if (!run.CurrentLanguage.empty() && run.CurrentLanguage != run.LoadedLanguage) {
            run.LoadedLanguage = run.CurrentLanguage;
            LoadTranslations(run.CurrentLanguage);
        }
    } catch (const std::exception&) {
        run.CurrentLanguage.clear();
    }
    SetScriptVariable(L"LANGUAGE", run.CurrentLanguage, kInitializationContext);
}

// "UNINSTALLLINK" and "ENGINECACHE": the product cache under the cache root,
// or in a patch build the installed product's uninstall program and its
// folder. Asking the system for them costs far more than a command, so they
// are asked again only when their inputs or the system may have changed.
void SetEngineCacheVariables(TScriptRun& run, bool variablesChanged) {
    const CompiledScriptValues& script = Engine().Script;
    if (!variablesChanged && !run.SystemMayHaveChanged && script.RevisionCode == run.EngineCacheRevision &&
        script.BuildMode == run.EngineCacheBuildMode)
        return;
    run.SystemMayHaveChanged = false;
    run.EngineCacheRevision = script.RevisionCode;
    run.EngineCacheBuildMode = script.BuildMode;
    if (script.BuildMode == kPatchBuild) {
        run.EngineCacheLink = InstalledUninstallProgram();
        run.EngineCacheFolder = run.EngineCacheLink.empty() ? std::wstring() : ExtractFilePath(run.EngineCacheLink);
    } else {
        run.EngineCacheFolder = ProductCacheFolderIn(IsAllUsersProduct());
        run.EngineCacheLink = run.EngineCacheFolder + ExtractFileName(ExecutablePath());
    }
    SetScriptVariable(L"UNINSTALLLINK", run.EngineCacheLink, kInitializationContext);
    SetScriptVariable(L"ENGINECACHE", run.EngineCacheFolder, kInitializationContext);
}

}  // namespace

const TDateTimeFormats& ProcessDateTimeFormats() {
    static const TDateTimeFormats formats = [] {
        TDateTimeFormats read{LocaleText(LOCALE_SSHORTDATE), LocaleText(LOCALE_STIMEFORMAT),
                              LocaleText(LOCALE_SDATE), LocaleText(LOCALE_STIME)};
        if (read.DateSeparator.empty()) read.DateSeparator = L"/";
        if (read.TimeSeparator.empty()) read.TimeSeparator = L":";
        read.ShortDate = ReplaceAll(read.ShortDate, read.DateSeparator, L"/");
        read.LongTime = ReplaceAll(read.LongTime, read.TimeSeparator, L":");
        return read;
    }();
    return formats;
}

std::wstring FormatScriptDate(const std::wstring& format, wchar_t separator) {
    if (format.empty()) return {};
    std::wstring picture = WindowsPicture(format, L'/', separator);
    wchar_t buffer[256] = {};
    int length = GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, picture.c_str(), buffer, 256);
    return std::wstring(buffer, length > 0 ? length - 1 : 0);
}

std::wstring FormatScriptTime(const std::wstring& format, wchar_t separator) {
    if (format.empty()) return {};
    std::wstring picture = WindowsPicture(format, L':', separator);
    wchar_t buffer[256] = {};
    int length = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, picture.c_str(), buffer, 256);
    return std::wstring(buffer, length > 0 ? length - 1 : 0);
}

bool RefreshLoopVariables(TScriptRun& run, bool variablesChanged) {
    bool rebooted = variablesChanged && ApplyCacheOverride(run);
    if (variablesChanged || ClockSecond() != run.DateTimeSecond) UpdateDateAndTime(run);
    if (variablesChanged) FollowLanguage(run);
    SetEngineCacheVariables(run, variablesChanged);
    return !rebooted;
}

void WatchLoopVariables() {
    for (std::wstring_view name : kLoopVariables) GlobalVariables().Watch(name);
}

}  // namespace kf
