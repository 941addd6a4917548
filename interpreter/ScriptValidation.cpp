#include "interpreter/ScriptValidation.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/ValidationRules.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kf {

namespace {

constexpr std::wstring_view kValidMessage = L"Script compiled successfully";

// The validation's own names and values, defined before the first line.
constexpr std::pair<std::wstring_view, std::wstring_view> kPredefinedNames[] = {
    {L"CHARSET_OVERRIDE", L""}, {L"VRYN_TIMEOUT", L"FALSE"}, {L"GPOPATH", L"FALSE"}, {L"SETUPPATH", L"FALSE"},
    {L"NATIVE_ENGINE", L"FALSE"}, {L"NATIVE_OLDLOG", L""}, {L"NATIVE_LOGGING", L""}, {L"NATIVE_ROLLBACK", L"TRUE"},
    {L"NATIVE_HARDLINK", L"TRUE"}, {L"NATIVE_ERROR", L"PROMPT"}, {L"NATIVE_OVERWRITE", L"PROMPT"},
    {L"NATIVE_OVERWRITE_OLDER", L"FALSE"}, {L"NATIVE_OVERRIDE_PERMISSIONS", L"FALSE"},
    {L"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS", L"FALSE"}, {L"NATIVE_PROGRESS", L"0"},
    {L"DELAYUNTIL_APPLYCHANGES", L"FALSE"}, {L"VRYN_COMPRESSCACHE", L""}, {L"VRYN_DISABLEROLLBACK", L""},
    {L"VRYN_DISABLEVISTARESTARTMANAGER", L""}, {L"IISHOST", L""}, {L"OVERRIDECACHE", L""}, {L"VRYNLOGO", L""},
    {L"TIME", L""}, {L"DATE", L""}, {L"DATESEPARATOR", L""}, {L"TIMESEPARATOR", L""}, {L"DATEFORMAT", L""},
    {L"TIMEFORMAT", L""}, {L"NEWINSTANCE", L""}, {L"SELECTED", L""}, {L"WINDOWHANDLE", L""}, {L"EXEDIR", L""},
    {L"EXEFILE", L""}, {L"UNINSTALLLINK", L""}, {L"ENGINECACHE", L""}, {L"COPYWEBLOCK", L""}, {L"ABORT", L""},
    {L"SILENT", L""}, {L"LOGGED", L""}, {L"CMDLINE", L""}, {L"REBOOTNOW", L""}, {L"SFXPATH", L""},
    {L"SFXFILE", L""}, {L"LASTERROR", L""}, {L"PROGRESSMODE", L""}, {L"CUSTOM_TASKBAR_PROGRESS_ENABLED", L""},
    {L"CUSTOM_TASKBAR_PROGRESS_PERCENT", L""}, {L"CUSTOM_TASKBAR_PROGRESS_MAX", L""}, {L"PROGRESSTEXT", L""},
    {L"PROGRESS", L""}, {L"LICENSE", L""}, {L"USERNAME", L""}, {L"USERCOMPANY", L""}, {L"REBOOTCOMPUTER", L""},
    {L"RUNAPP", L""}, {L"WIZARD", L""}, {L"FX", L""}, {L"FXGROUND", L""}, {L"FXTIME", L""}, {L"VERSION", L""},
    {L"TARGETDIR", L""}, {L"STARTMENU", L""}, {L"ADVERTISE", L""}, {L"ALLUSERS", L""}, {L"COMPLETE", L""},
    {L"MINIMUM", L""}, {L"PERSONALIZED", L""}, {L"GLASS", L""}, {L"MODIFY", L""}, {L"REPAIR", L""},
    {L"REMOVE", L""}, {L"DATADIR", L""}, {L"PRODUCTCODE", L""}, {L"REVISIONCODE", L""}, {L"ROOTDIR", L""},
    {L"MAINTENANCE", L""}, {L"NEWLINE", L""}, {L"NEEDSUPGRADE", L""}, {L"RECOMMENDEDUPGRADE", L""},
    {L"TITLE", L""}, {L"COMPANY", L""}, {L"TEMPDIR", L""}, {L"SUPPORTDIR", L""}, {L"MSIFILE", L""},
    {L"LANGUAGE", L""}, {L"ABORTONERROR", L""}, {L"ABORTEDONERROR", L""}, {L"SAVEDATA", L""},
    {L"ZR_VERSION", L""},
};

// A failed check: the offending line (or kUnbalancedBlocks) and why.
struct TFailure {
    long long Line;
    std::wstring Message;
};
using Check = std::optional<TFailure>;

// The four kinds of block that nest, and what pass 1 says when one closes
// in the wrong place.
enum BlockKind { kIf, kWhile, kRepeat, kForEach, kBlockKinds };

struct TBlockKind {
    std::wstring_view Opening;
    std::wstring_view Closing;
    std::wstring_view ClosedOutsideOthers;
    std::wstring_view ClosedOutsideOwn;
    std::wstring_view Insufficient;
};

constexpr TBlockKind kBlockKindsTable[kBlockKinds] = {
    {L"If", L"End", L"IF conditional closed outside of LOOP scope",
     L"IF conditional closed outside of IF conditional scope", L"Insufficient END statements"},
    {L"While", L"Wend", L"WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope",
     L"WHILE loop closed outside of WHILE loop scope", L"Insufficient WEND statements"},
    {L"Repeat", L"Until", L"REPEAT loop closed outside of CONDITIONAL or WHILE or FOR EACH loop scope",
     L"REPEAT loop closed outside of REPEAT loop scope", L"Insufficient UNTIL statements"},
    {L"For Each", L"Next", L"FOR EACH loop closed outside of CONDITIONAL or REPEAT or WHILE loop scope",
     L"FOR EACH loop closed outside of FOR EACH loop scope", L"Insufficient NEXT statements"},
};

// Pass 1: every block must close at the nesting depths of the other kinds
// at which it opened.
class TBlockStructure {
public:
    explicit TBlockStructure(TScriptRun& run) : run_(run) {}

    Check Line(long long index, const std::wstring& command) {
        if (command == L"Wizard Loop") {
            ++opened_[kIf];
            wizard_ = true;
            return {};
        }
        if (command == L"End") {
            ++closed_[kIf];
            return wizard_ ? Check() : Close(kIf, index);
        }
        if (command == L"Break" || command == L"Continue") {
            if (AnyLoopOpen()) return {};
            return TFailure{index, command + L" not allowed outside of LOOP scope"};
        }
        if (command == L"For Each") return OpenForEach(index);
        for (int kind = 0; kind < kBlockKinds; ++kind) {
            if (command == kBlockKindsTable[kind].Opening) {
                Open(static_cast<BlockKind>(kind));
                return {};
            }
            if (command == kBlockKindsTable[kind].Closing) {
                ++closed_[kind];
                return Close(static_cast<BlockKind>(kind), index);
            }
        }
        return {};
    }

    // The count check after the pass.
    Check Counts() const {
        if (opened_[kIf] > closed_[kIf]) return TFailure{kUnbalancedBlocks, L"Insufficient END statements"};
        if (opened_[kIf] < closed_[kIf]) return TFailure{kUnbalancedBlocks, L"Too many END statements"};
        for (int kind = kWhile; kind < kBlockKinds; ++kind)
            if (opened_[kind] > closed_[kind])
                return TFailure{kUnbalancedBlocks, std::wstring(kBlockKindsTable[kind].Insufficient)};
        return {};
    }

private:
    using Depths = std::array<int, kBlockKinds>;

    bool AnyLoopOpen() const {
        for (int kind = kWhile; kind < kBlockKinds; ++kind)
            if (opened_[kind] != closed_[kind]) return true;
        return false;
    }

    void Open(BlockKind kind) {
        if (kind == kIf) wizard_ = false;
        ++opened_[kind];
        ++depth_[kind];
        stacks_[kind].push_back(depth_);
    }

    Check OpenForEach(long long index) {
        std::wstring variable = ValidationParam(run_, index, 1);
        auto same = [&](const std::wstring& name) { return SameText(name, variable); };
        if (std::any_of(loopVariables_.begin(), loopVariables_.end(), same))
            return TFailure{index, L"FOR EACH variable re-used inside nested FOR EACH loop"};
        loopVariables_.push_back(variable);
        Open(kForEach);
        return {};
    }

    // The depths of the other kinds must be those recorded when the block opened.
    Check Close(BlockKind kind, long long index) {
        --depth_[kind];
        std::vector<Depths>& stack = stacks_[kind];
        if (stack.empty()) return TFailure{index, std::wstring(kBlockKindsTable[kind].ClosedOutsideOwn)};
        for (int other = 0; other < kBlockKinds; ++other)
            if (other != kind && stack.back()[other] != depth_[other])
                return TFailure{index, std::wstring(kBlockKindsTable[kind].ClosedOutsideOthers)};
        stack.pop_back();
        if (kind == kForEach) loopVariables_.pop_back();
        return {};
    }

    TScriptRun& run_;
    int opened_[kBlockKinds] = {};
    int closed_[kBlockKinds] = {};
    Depths depth_ = {};
    std::vector<Depths> stacks_[kBlockKinds];
    std::vector<std::wstring> loopVariables_;
    bool wizard_ = false;
};

Check CheckBlockStructure(TScriptRun& run) {
    TBlockStructure structure(run);
    for (long long i = 0; i < run.LineCount(); ++i) {
        if (run.IsCommentedOut(i + 1)) continue;
        if (Check failure = structure.Line(i, run.CommandAt(i + 1))) return failure;
    }
    return structure.Counts();
}

// Pass 2, commented-out lines included.
Check CheckLabels(TScriptRun& run) {
    for (long long i = 0; i < run.LineCount(); ++i) {
        if (run.CommandAt(i + 1) != L"Label") continue;
        std::wstring label = ValidationParam(run, i, 1);
        std::wstring upper = UpperCase(label);
        if (std::find(run.LabelIndex.begin(), run.LabelIndex.end(), upper) != run.LabelIndex.end())
            return TFailure{i, L"LABEL re-defined: " + label};
        run.LabelIndex.push_back(upper);
    }
    return {};
}

// Pass 3: variables that "Set Variable" keeps for the state file count as
// defined for the whole script.
void DefineKeptVariables(TScriptRun& run) {
    for (long long i = 0; i < run.LineCount(); ++i) {
        if (run.CommandAt(i + 1) != L"Set Variable") continue;
        std::wstring name = ValidationParam(run, i, 1);
        size_t marker = name.find(kKeepMarker);
        if (marker == std::wstring::npos || name.substr(marker + kKeepMarker.size()) != L"TRUE") continue;
        name.resize(marker);
        if (!ScriptVariableExists(UpperCase(name))) DefineValidationName(name);
    }
}

// Pass 4: the rules of each command, in line order.
Check CheckLineRules(TScriptRun& run) {
    std::vector<std::wstring> loopVariables;
    for (long long i = 0; i < run.LineCount(); ++i) {
        run.ActionLineStates.push_back(L"SKIP");
        if (run.IsCommentedOut(i + 1)) continue;
        TValidationLine line(run, loopVariables, i);
        std::wstring message = CheckLineRules(line, run.CommandAt(i + 1));
        if (!message.empty()) return TFailure{i, message};
    }
    return {};
}

// Pass 5: a wizard loop holds nothing but dialogs.
Check CheckWizardLoops(TScriptRun& run) {
    bool inWizard = false;
    for (long long i = 0; i < run.LineCount(); ++i) {
        if (run.IsCommentedOut(i + 1)) continue;
        const std::wstring& command = run.CommandAt(i + 1);
        if (command == L"Wizard Loop") {
            inWizard = true;
        } else if (inWizard && command == L"End") {
            inWizard = false;
        } else if (inWizard && command != L"Display Dialog" && command != L"Comment" && command != L"Ignore") {
            return TFailure{i, L"Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP"};
        }
    }
    return {};
}

void PrepareValidation(TScriptRun& run) {
    ClearAllVariables();
    for (const auto& [name, value] : kPredefinedNames) SetScriptVariable(name, value, L"Compilation");
    run.LabelIndex.clear();
    run.ActionLineStates.clear();
}

Check Validate(TScriptRun& run) {
    if (Check failure = CheckBlockStructure(run)) return failure;
    if (Check failure = CheckLabels(run)) return failure;
    DefineKeptVariables(run);
    if (Check failure = CheckLineRules(run)) return failure;
    return CheckWizardLoops(run);
}

}  // namespace

int TryCompileScript(TScriptRun& run, std::wstring& message) {
    PrepareValidation(run);
    Check failure = Validate(run);
    message = failure ? failure->Message : std::wstring(kValidMessage);
    return failure ? static_cast<int>(failure->Line) : kScriptValid;
}

}  // namespace kf
