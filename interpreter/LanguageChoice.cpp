#include "interpreter/LanguageChoice.h"

#include "engine/core/EngineValues.h"
#include "engine/core/LanguageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/UiLanguage.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/PatchPreparation.h"
#include "interpreter/RunEnd.h"
#include "interpreter/RunStateSave.h"

#include <algorithm>

namespace kf {

namespace {

// The "translations.<language>" files of the support folder, in folder
// order; sets the default language when its file is among them.
std::vector<std::wstring> TranslationFiles(TScriptRun& run) {
    const std::wstring& folder = Engine().SupportDir;
    std::vector<std::wstring> files = FindFilesByMask(folder + L"translations.*", false);
    const std::wstring defaultFile = folder + L"translations." + Engine().Script.DefaultLanguage;
    std::vector<std::wstring> kept;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (SameText(*it, folder + L"translations.Map") || SameText(*it, folder + L"translations.Original")) continue;
        if (it->find(L"shared") != std::wstring::npos) continue;
        if (SameText(*it, defaultFile)) run.CurrentLanguage = Engine().Script.DefaultLanguage;
        kept.insert(kept.begin(), *it);
    }
    return kept;
}

// The user's language, else the last entry of the default language, else
// the first.
size_t Preselection(const std::vector<std::wstring>& names) {
    std::wstring preferred = LcidToLanguageName(ResolveUiLanguage(LanguageMode()));
    auto same = [](const std::wstring& wanted) { return [&wanted](const std::wstring& n) { return SameText(n, wanted); }; };
    auto user = std::find_if(names.begin(), names.end(), same(preferred));
    if (user != names.end()) return static_cast<size_t>(user - names.begin());
    auto fallback = std::find_if(names.rbegin(), names.rend(), same(Engine().Script.DefaultLanguage));
    return fallback != names.rend() ? static_cast<size_t>(names.rend() - fallback - 1) : 0;
}

// The language an installed product was set up in: the first line of its
// ".lan" file in the product cache. The name chooses the translations that
// replace the script's parameters: one in a folder others could change is
// not read.
void ReadKeptLanguage(TScriptRun& run) {
    const std::wstring folder = RunProductCacheFolder(run.PackagePath);
    const std::wstring file = folder + ExtractFileBaseName(run.PackagePath) + L".lan";
    if (!IsExistingFile(file) || !MayUseFolder(folder, TFolderOwner::Run)) return;
    std::vector<std::wstring> lines = LoadUtf8Lines(file);
    run.CurrentLanguage = lines.empty() ? std::wstring() : lines.front();
}

}  // namespace

bool ChooseRunLanguage(TScriptRun& run) {
    run.CurrentLanguage.clear();
    run.LoadedLanguage = L"ZILCH";
    SetScriptVariable(L"LANGUAGE", L"", L"Initialization");
    if (!IsExistingFile(Engine().SupportDir + Engine().Script.ScriptProductTitle + L".mtx")) return true;
    std::vector<std::wstring> files = TranslationFiles(run);
    if (files.empty()) return true;
    const bool maintenance = IsTrueText(GetScriptVariable(L"MAINTENANCE")) || IsPatchPackagePresent(run);
    if (Engine().Script.LanguageDialog && !maintenance) {
        std::vector<std::wstring> names;
        for (const std::wstring& file : files) names.push_back(ExtractFileExtNoDot(file));
        size_t selected = Preselection(names);
        if (!IsSilent() && !InterpreterServices().Host->ChooseLanguage(names, selected)) {
            ExitScript(run);
            return false;
        }
        run.CurrentLanguage = names.at(selected);
    }
    if (maintenance) ReadKeptLanguage(run);
    SetScriptVariable(L"LANGUAGE", run.CurrentLanguage, L"Initialization");
    return true;
}

}  // namespace kf
