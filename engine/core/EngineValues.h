#pragma once
// The engine-wide values: what the section reader takes from the compiled
// script, the translation lists that LocalizeParameter reads, and the few
// start-up and run values the script lookups depend on. One instance for
// the process (Engine()); filled on the main thread during start-up and
// read-mostly afterwards.
#include "engine/core/TextList.h"

#include <string>

namespace kf {

inline constexpr int kWebBuild = 2;    // media fetched on demand
inline constexpr int kPatchBuild = 3;

// Values of the product's uninstall entry, in the compiled script's order.
struct UninstallTexts {
    std::wstring Publisher;
    std::wstring Contact;
    std::wstring HelpLink;
    std::wstring URLUpdateInfo;
    std::wstring Comments;
    std::wstring DisplayVersion;
};

// Everything of the compiled script besides the per-line lists of
// ScriptLists. Pair lists hold a name line followed by its value line.
struct CompiledScriptValues {
    std::wstring ProductCode;
    std::wstring ProductTitle;
    // The title as the start-up read it: it names the translation key file
    // (title + ".mtx"), whatever the bootstrap later puts in ProductTitle.
    std::wstring ScriptProductTitle;
    UninstallTexts Uninstall;
    int BuildMode = 0;
    std::wstring RevisionCode;
    bool LanguageDialog = false;
    std::wstring DefaultLanguage;
    long long NativeProgressTotal = 0;
    std::wstring BuildDate;

    TTextList PluginCommands;        // searched by name: first equal entry
    TTextList SetupValuePairs;       // name, value (scrambled)
    TTextList ComponentSizes;        // component name, size in bytes
    TTextList PayloadFiles;          // triples: block, folder\file, block\header\folder\ .
    TTextList CommandHeaders{true};  // header id, script line position
    TTextList BuildConstants;        // name without number signs, value
    TTextList SourceRefs;            // per line: source path*line number
    TTextList PayloadHeaders;        // groups of four: id, "NEWHEADER", stored path, ""
    TTextList IncludeRefs;           // per line: result variable*include depth
};

// Loaded by the command loop from the support folder when the language
// changes; empty until then.
struct TranslationLists {
    TTextList Map;        // "translations.Map"
    TTextList Keys;       // product title + ".mtx": the localisation keys
    TTextList Originals;  // "translations.Original": the untranslated texts
    TTextList Texts;      // "translations." + language: the translations
};

struct EngineValues {
    CompiledScriptValues Script;
    TranslationLists Translations;
    // The private support folder with its trailing backslash (main block).
    std::wstring SupportDir;
    // Set by the run set-up while it registers the headers of all install
    // lines: a missing command header then gives an empty text.
    bool HeaderLookupTolerant = false;
    // In a patch build: the revision code (cache folder name) of the
    // installed product that the patch applies to; set by the run set-up.
    std::wstring PatchedRevisionCode;
};

EngineValues& Engine();

// The folder of the files the run writes for another process to read (the
// package's property file, Windows Installer's log, an extraction request):
// the support folder, which only the run's user, and for an elevated run
// only its elevated programs, may change or read. EEngineError when the run
// has none: such a file never goes where the user's other programs reach.
std::wstring HandedFilesFolder();

}  // namespace kf
