#include "interpreter/PredefinedVariables.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/Appearance.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"
#include "interpreter/LoopRefresh.h"
#include "interpreter/RunEnvironment.h"

#include <uxtheme.h>

namespace kf {

namespace {

struct TSetupFacts {
    const TScriptRun& Run;
    const TScriptRunInputs& Inputs;
    std::wstring ExeFolder;  // with a trailing backslash
};

using ValueFunction = std::wstring (*)(const TSetupFacts& facts);

// A variable with a fixed value, or one computed when it is published.
struct TPredefinedVariable {
    std::wstring_view Name;
    std::wstring_view Value;
    ValueFunction Compute = nullptr;
    bool OnlyWhenMissing = false;  // a value loaded by the bootstrap stays
};

std::wstring RegisteredOwnerValue(const wchar_t* name) {
    REGSAM view = Is64BitWindows(false) ? KEY_WOW64_64KEY : 0;
    return ReadRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name, view)
        .value_or(L"");
}

std::wstring UserName(const TSetupFacts&) { return RegisteredOwnerValue(L"RegisteredOwner"); }

std::wstring UserCompany(const TSetupFacts&) {
    std::wstring company = RegisteredOwnerValue(L"RegisteredOrganization");
    return company.empty() ? L" " : company;
}

std::wstring ExeFile(const TSetupFacts&) { return ExecutablePath(); }
std::wstring ExeDir(const TSetupFacts& facts) { return facts.ExeFolder; }
std::wstring Version(const TSetupFacts&) { return Engine().Script.Uninstall.DisplayVersion; }
std::wstring Silent(const TSetupFacts&) { return BoolToText(IsSilent()); }
std::wstring Logged(const TSetupFacts&) { return Trace().FileName(); }
std::wstring CommandLine(const TSetupFacts& facts) { return facts.Inputs.CommandLineTail; }
std::wstring SfxPath(const TSetupFacts& facts) { return ExtractFilePath(facts.Inputs.SfxValue); }
std::wstring SfxFile(const TSetupFacts& facts) { return ExtractFileName(facts.Inputs.SfxValue); }
std::wstring GpoPath(const TSetupFacts& facts) { return ExtractFilePath(facts.Inputs.GpoValue); }

// A reference, expanded where it is used.
std::wstring SetupPath(const TSetupFacts&) {
    if (!GetScriptVariable(L"GPOPATH").empty()) return L"$GPOPATH$";
    if (!GetScriptVariable(L"SFXPATH").empty()) return L"$SFXPATH$";
    return L"$EXEDIR$";
}

std::wstring Glass(const TSetupFacts&) {
    return BoolToText(IsDesktopCompositionEnabled() || (!IsPreVistaWindows() && IsThemeActive()));
}

std::wstring Title(const TSetupFacts&) { return Engine().Script.ProductTitle; }
std::wstring Company(const TSetupFacts&) { return Engine().Script.Uninstall.Publisher; }

std::wstring Today(const TSetupFacts&) {
    const TDateTimeFormats& formats = ProcessDateTimeFormats();
    return FormatScriptDate(formats.ShortDate, formats.DateSeparator.front());
}

std::wstring Now(const TSetupFacts&) {
    const TDateTimeFormats& formats = ProcessDateTimeFormats();
    return FormatScriptTime(formats.LongTime, formats.TimeSeparator.front());
}

std::wstring DateSeparator(const TSetupFacts&) { return ProcessDateTimeFormats().DateSeparator.substr(0, 1); }
std::wstring TimeSeparator(const TSetupFacts&) { return ProcessDateTimeFormats().TimeSeparator.substr(0, 1); }
std::wstring DateFormat(const TSetupFacts&) { return ProcessDateTimeFormats().ShortDate; }
std::wstring TimeFormat(const TSetupFacts&) { return ProcessDateTimeFormats().LongTime; }
std::wstring TempDir(const TSetupFacts& facts) { return facts.Inputs.TempDir; }
std::wstring Dark(const TSetupFacts&) { return GetDarkModeText(); }
std::wstring Mica(const TSetupFacts&) { return GetMicaSupportText(); }
std::wstring SupportDir(const TSetupFacts&) { return Engine().SupportDir; }
std::wstring MsiFile(const TSetupFacts& facts) { return facts.Run.PackagePath; }

constexpr TPredefinedVariable kVariables[] = {
    {L"VRYN_TIMEOUT", L"10"},
    {L"VRYN_COMPRESS_INSTALLER_CACHE", L"FALSE"},
    {L"VRYN_DISABLE_ROLLBACK", L"FALSE"},
    {L"VRYN_DISABLE_VISTA_RESTART_MANAGER", L"FALSE"},
    {L"USERNAME", L"", UserName},
    {L"USERCOMPANY", L"", UserCompany},
    {L"CHARSET_OVERRIDE", L""},
    {L"NATIVE_ENGINE", L"FALSE", nullptr, true},
    {L"NATIVE_LOGGING", L""},
    {L"NATIVE_ROLLBACK", L"TRUE"},
    {L"NATIVE_HARDLINK", L"TRUE"},
    {L"NATIVE_ERROR", L"PROMPT"},
    {L"NATIVE_OVERWRITE", L"PROMPT"},
    {L"NATIVE_OVERWRITE_OLDER", L"FALSE"},
    {L"NATIVE_PROGRESS", L"0"},
    {L"DELAYUNTIL_APPLYCHANGES", L"FALSE"},
    {L"NATIVE_OVERRIDE_PERMISSIONS", L"FALSE"},
    {L"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS", L"FALSE"},
    {L"IISHOST", L"localhost"},
    {L"OVERRIDECACHE", L"", nullptr, true},
    {L"VRYNLOGO", L""},
    {L"SELECTED", L"0"},
    {L"WINDOWHANDLE", L"0"},
    {L"EXEFILE", L"", ExeFile},
    {L"EXEDIR", L"", ExeDir},
    {L"PROGRESSTEXT", L""},
    {L"PROGRESSMODE", L""},
    {L"CUSTOM_TASKBAR_PROGRESS_ENABLED", L"FALSE"},
    {L"CUSTOM_TASKBAR_PROGRESS_PERCENT", L"0"},
    {L"CUSTOM_TASKBAR_PROGRESS_MAX", L"100"},
    {L"ABORT", L"FALSE"},
    {L"PROGRESS", L"0"},
    {L"LASTERROR", L""},
    {L"LICENSE", L"FALSE"},
    {L"COPYWEBLOCK", L""},
    {L"REBOOTCOMPUTER", L"FALSE"},
    {L"RUNAPP", L"TRUE"},
    {L"WIZARD", L"NEXT"},
    {L"FX", L"SLIDE"},
    {L"FXGROUND", L"BACKGROUND"},
    {L"FXTIME", L"1000"},
    {L"VERSION", L"", Version},
    {L"SILENT", L"", Silent},
    {L"LOGGED", L"", Logged},
    {L"CMDLINE", L"", CommandLine},
    {L"REBOOTNOW", L"OK"},
    {L"SFXPATH", L"", SfxPath},
    {L"SFXFILE", L"", SfxFile},
    {L"GPOPATH", L"", GpoPath},
    {L"SETUPPATH", L"", SetupPath},
    {L"COMPLETE", L"TRUE"},
    {L"NEWLINE", L"\r\n"},
    {L"MINIMUM", L"FALSE"},
    {L"PERSONALIZED", L"FALSE"},
    {L"MODIFY", L"TRUE"},
    {L"GLASS", L"", Glass},
    {L"REPAIR", L"FALSE"},
    {L"REMOVE", L"FALSE"},
    {L"ROOTDIR", L"", ExeDir},
    {L"TITLE", L"", Title},
    {L"COMPANY", L"", Company},
    {L"ADVERTISE", L"FALSE"},
    {L"DATE", L"", Today},
    {L"TIME", L"", Now},
    {L"DATESEPARATOR", L"", DateSeparator},
    {L"TIMESEPARATOR", L"", TimeSeparator},
    {L"DATEFORMAT", L"", DateFormat},
    {L"TIMEFORMAT", L"", TimeFormat},
    {L"TEMPDIR", L"", TempDir},
    {L"ABORTONERROR", L"TRUE"},
    {L"ABORTEDONERROR", L"FALSE"},
    {L"SAVEDATA", L"FALSE"},
    {L"ZR_VERSION", L"32.23"},
    {L"DARK", L"", Dark},
    {L"MICA", L"", Mica},
    {L"SUPPORTDIR", L"", SupportDir},
    {L"MSIFILE", L"", MsiFile},
    {L"LANGUAGE", L""},
};

}  // namespace

void PublishPredefinedVariables(const TScriptRun& run, const TScriptRunInputs& inputs) {
    TSetupFacts facts{run, inputs, ExtractFilePath(ExecutablePath())};
    for (const TPredefinedVariable& variable : kVariables) {
        if (variable.OnlyWhenMissing && ScriptVariableExists(variable.Name)) continue;
        std::wstring value = variable.Compute ? variable.Compute(facts) : std::wstring(variable.Value);
        SetScriptVariable(variable.Name, value, L"Initialization");
    }
}

}  // namespace kf
