#include "interpreter/LoopRefresh.h"

#include "engine/EngineError.h"
#include "engine/EngineValues.h"
#include "engine/ForceDirectories.h"
#include "engine/MessageTable.h"
#include "engine/PathText.h"
#include "engine/ProductCache.h"
#include "engine/TextFile.h"
#include "engine/ScriptVariables.h"
#include "engine/Text.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunEnvironment.h"

#include <windows.h>

namespace kf {

namespace {

constexpr std::wstring_view kInitializationContext = L"Initialization";

void ApplyCacheOverride(TScriptRun& run) {
    std::wstring folder = GetScriptVariable(L"OVERRIDECACHE");
    if (folder.empty() || folder == run.LastOverrideCache) return;
    if (folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> created;
    if (!ForceDirectoriesRecorded(folder, created)) {
        OverrideScriptVariable(L"OVERRIDECACHE", L"", L"Failed Cache Override");
        run.LastOverrideCache.clear();
        return;
    }
    OverrideScriptVariable(L"OVERRIDECACHE", folder, L"Inject Override Command Line");
    InterpreterServices().BootStrap->RunBootStrap();
    run.LastOverrideCache = GetScriptVariable(L"OVERRIDECACHE");
    // The folders were only made to show that the root can be created.
    for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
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

void UpdateDateAndTime() {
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
void SetEngineCacheVariables(TScriptRun& run) {
    const CompiledScriptValues& script = Engine().Script;
    std::wstring inputs = GetScriptVariable(L"OVERRIDECACHE") + L"|" + GetScriptVariable(L"ALLUSERS") + L"|" +
                          GetScriptVariable(L"TITLE") + L"|" + script.ProductCode + L"|" + script.RevisionCode +
                          L"|" + IntToText(script.BuildMode);
    if (run.SystemMayHaveChanged || inputs != run.EngineCacheInputs) {
        run.EngineCacheInputs = inputs;
        run.SystemMayHaveChanged = false;
        if (script.BuildMode == kPatchBuild) {
            run.EngineCacheLink = InstalledUninstallProgram();
            run.EngineCacheFolder = run.EngineCacheLink.empty() ? std::wstring() : ExtractFilePath(run.EngineCacheLink);
        } else {
            run.EngineCacheFolder = ProductCacheFolderIn(IsTrueText(GetScriptVariable(L"ALLUSERS")));
            run.EngineCacheLink = run.EngineCacheFolder + ExtractFileName(ExecutablePath());
        }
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

void RefreshLoopVariables(TScriptRun& run) {
    ApplyCacheOverride(run);
    UpdateDateAndTime();
    FollowLanguage(run);
    SetEngineCacheVariables(run);
}

}  // namespace kf
