#include "interpreter/ValidationRules.h"

#include "engine/core/ConditionEvaluator.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <unordered_map>

namespace kf {

namespace {

constexpr std::wstring_view kVariableRequired = L"Variable required";
constexpr std::wstring_view kPathRequired = L"File or folder path required";
constexpr std::wstring_view kNotDefined = L"Variable not defined: ";

using RuleFunction = std::wstring (*)(TValidationLine& line, int n);

struct TLineRule {
    std::wstring_view Command;
    RuleFunction Rule;
    int N = 0;
};

// "$NAME$": a "$" first, and the only other "$" last.
bool IsReference(std::wstring_view text) {
    return text.size() >= 2 && text.front() == L'$' && text.find(L'$', 1) == text.size() - 1;
}

bool IsDefined(std::wstring_view name) { return ScriptVariableExists(name); }

bool NamesDefinedVariable(std::wstring_view text) {
    return IsReference(text) ? IsDefined(text.substr(1, text.size() - 2)) : IsDefined(text);
}

bool DefinedIfReference(std::wstring_view text) {
    return !IsReference(text) || IsDefined(text.substr(1, text.size() - 2));
}

std::wstring RequireAndDefine(std::wstring_view text) {
    if (text.empty()) return std::wstring(kVariableRequired);
    DefineValidationName(text);
    return {};
}

std::wstring RequiredDefined(TValidationLine& line, int n) { return RequireAndDefine(line.Param(n)); }

std::wstring DefinedWhenGiven(TValidationLine& line, int n) {
    DefineValidationName(line.Param(n));  // an empty name defines nothing
    return {};
}

std::wstring PathRequired(TValidationLine& line, int n) {
    return line.Param(n).empty() ? std::wstring(kPathRequired) : std::wstring();
}

std::wstring MustBeDefined(TValidationLine& line, int n) {
    std::wstring text = line.Param(n);
    return IsDefined(text) ? std::wstring() : std::wstring(kNotDefined) + text;
}

std::wstring InstallAction(TValidationLine& line, int) {
    line.Run().ActionLineStates[static_cast<size_t>(line.Index())] = L"FALSE";
    return {};
}

std::wstring MathematicsResult(TValidationLine& line, int) {
    std::wstring op = line.Param(3);
    if (op == L"13" || op == L"14") return DefinedWhenGiven(line, 4);
    return RequiredDefined(line, 4);
}

std::wstring SystemRestore(TValidationLine& line, int) {
    return IsTrueText(line.Param(1)) ? RequiredDefined(line, 3) : std::wstring();
}

std::wstring ParseStringParts(TValidationLine& line, int) {
    if (line.Param(3).empty() && line.Param(4).empty()) return std::wstring(kVariableRequired);
    DefinedWhenGiven(line, 3);
    return DefinedWhenGiven(line, 4);
}

std::wstring ExpressionSyntax(TValidationLine& line, int) {
    if (CheckConditionSyntax(line.Param(1))) return {};
    return L"Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct syntax.";
}

std::wstring RegistryResult(TValidationLine& line, int) {
    std::wstring text = line.Param(1);
    return RequireAndDefine(std::wstring_view(text).substr(0, text.find(L'|')));
}

std::wstring SetVariableName(TValidationLine& line, int) {
    std::wstring text = line.Param(1);
    return RequireAndDefine(std::wstring_view(text).substr(0, text.find(kKeepMarker)));
}

std::wstring Condition(TValidationLine& line, int) {
    std::wstring left = line.Param(1), right = line.Param(3);
    if (left.empty()) return std::wstring(kVariableRequired);
    if (line.Param(2) == L"5") return {};
    if (!DefinedIfReference(right)) return std::wstring(kNotDefined) + right;
    if (!NamesDefinedVariable(left)) return std::wstring(kNotDefined) + left;
    return {};
}

std::wstring DisplayDialog(TValidationLine& line, int) {
    if (line.Param(1).empty()) return L"Dialog name not specified";
    DefinedWhenGiven(line, 2);
    std::wstring condition = line.Param(4);
    if (!condition.empty() && !NamesDefinedVariable(condition)) return std::wstring(kNotDefined) + condition;
    return {};
}

std::wstring GoToLabel(TValidationLine& line, int) {
    const std::vector<std::wstring>& labels = line.Run().LabelIndex;
    std::wstring label = line.Param(1);
    if (std::find(labels.begin(), labels.end(), UpperCase(label)) != labels.end()) return {};
    return L"LABEL undefined: " + label;
}

std::wstring ForEachVariable(TValidationLine& line, int) {
    std::wstring name = line.Param(1);
    if (name.empty()) return std::wstring(kVariableRequired);
    if (IsDefined(UpperCase(name))) return L"FOR EACH variable previously defined outside FOR EACH loop";
    DefineValidationName(name);
    line.LoopVariables().push_back(name);
    return {};
}

// The loop variable lives from its "For Each" line to its "Next" line.
std::wstring NextEndsLoopVariable(TValidationLine& line, int) {
    std::vector<std::wstring>& names = line.LoopVariables();
    if (names.empty()) return {};
    DeleteScriptVariable(names.back());
    names.pop_back();
    return {};
}

std::wstring WebMediaBlock(TValidationLine& line, int) {
    std::wstring name = line.Param(1);
    if (!name.empty() && line.Param(2).empty()) return L"Web Media Block must have at least one download URL";
    if (!IsValidFileName(name)) return L"Web Media Block name must be a legal file name";
    return {};
}

std::wstring HaltCompilation(TValidationLine& line, int) {
    std::wstring reason = line.Param(1);
    std::wstring message = L"Aborted by Halt Compilation";
    if (!reason.empty()) message += L": " + NewlineTokensToCrlf(reason);
    return message;
}

std::wstring DeleteMode(TValidationLine& line, int) {
    if (!IsTrueText(line.Param(3)) && !IsTrueText(line.Param(4))) return L"At least one delete mode must be selected";
    return {};
}

std::wstring InstallTarget(TValidationLine& line, int) {
    if (!line.Param(3).empty()) return {};
    return L"A target folder must be specified for files that are being installed.\r"
           L"The value $TARGETDIR$ represents the destination folder chosen by the user.";
}

// Rows of one command apply in table order; the first message wins.
constexpr TLineRule kLineRules[] = {
    {L"Get Folder Location", RequiredDefined, 1},
    {L"Get INI File Settings", RequiredDefined, 1},
    {L"Get XML File Settings", RequiredDefined, 1},
    {L"Check File Version", RequiredDefined, 1},
    {L"Get System Settings", RequiredDefined, 1},
    {L"Get OS or SP Level", RequiredDefined, 1},
    {L"Find All Registry", RequiredDefined, 1},
    {L"Find All Computers", RequiredDefined, 1},
    {L"Does File/Folder Exist", RequiredDefined, 1},
    {L"Localization Variable", RequiredDefined, 1},
    {L"Get Temporary File", RequiredDefined, 1},
    {L"Generate System ID", RequiredDefined, 1},
    {L"Generate GUID", RequiredDefined, 1},
    {L"Get IIS Property", RequiredDefined, 1},
    {L"Get IIS Site List", RequiredDefined, 1},
    {L"Find All Hotfixes", RequiredDefined, 1},
    {L"Check Disk Space", RequiredDefined, 1},
    {L"Get String Position", RequiredDefined, 1},
    {L"Match Regular Expression", RequiredDefined, 1},
    {L"Format String", RequiredDefined, 1},
    {L"IIS Anonymous User", RequiredDefined, 1},
    {L"Is MSI Setup Installed", RequiredDefined, 2},
    {L"Is Native Setup Installed", RequiredDefined, 2},
    {L"Is Hotfix Installed", RequiredDefined, 2},
    {L"Is File Locked", RequiredDefined, 2},
    {L"Prompt for Text", RequiredDefined, 2},
    {L"Get File Version", RequiredDefined, 2},
    {L"Get Environment", RequiredDefined, 2},
    {L"Get String Length", RequiredDefined, 2},
    {L"Get IIS Site Index", RequiredDefined, 2},
    {L"Check Process", RequiredDefined, 2},
    {L"Check Computer", RequiredDefined, 2},
    {L"Get Component State", RequiredDefined, 2},
    {L"Get Component Space", RequiredDefined, 2},
    {L"Verify Code Signature", RequiredDefined, 3},
    {L"Evaluate XPath Query", RequiredDefined, 3},
    {L"Browse for Folder", RequiredDefined, 3},
    {L"Check Service", RequiredDefined, 3},
    {L"Browse for File", RequiredDefined, 4},
    {L"Find All Files", RequiredDefined, 4},
    {L"Mathematics", MathematicsResult},
    {L"System Restore", SystemRestore},
    {L"Read from Text File", RequiredDefined, 2},
    {L"Read from Text File", DefinedWhenGiven, 3},
    {L"Read from Binary File", PathRequired, 1},
    {L"Read from Binary File", RequiredDefined, 2},
    {L"Parse String", ParseStringParts},
    {L"Evaluate Expression", RequiredDefined, 2},
    {L"Evaluate Expression", ExpressionSyntax},
    {L"Read Registry", RegistryResult},
    {L"Check Registry", RegistryResult},
    {L"Set Variable", SetVariableName},
    {L"Apply Patch", DefinedWhenGiven, 1},
    {L"Run Light Mode Setup", DefinedWhenGiven, 2},
    {L"Terminate Process", DefinedWhenGiven, 2},
    {L"Apply Changes", DefinedWhenGiven, 2},
    {L"Extract 7Zip Archive", DefinedWhenGiven, 3},
    {L"Test 7Zip Archive", DefinedWhenGiven, 3},
    {L"List 7Zip Archive", DefinedWhenGiven, 3},
    {L"Register Library", DefinedWhenGiven, 3},
    {L"Delete 7Zip Archive", DefinedWhenGiven, 4},
    {L"Run Program", DefinedWhenGiven, 5},
    {L"Restart Applications", DefinedWhenGiven, 5},
    {L"MessageBox", DefinedWhenGiven, 5},
    {L"Remote Run Program", DefinedWhenGiven, 6},
    {L"Run Script", DefinedWhenGiven, 6},
    {L"Run Program As", DefinedWhenGiven, 8},
    {L"Compress 7Zip Archive", DefinedWhenGiven, 10},
    {L"Task Dialog", DefinedWhenGiven, 15},
    {L"Task Dialog", DefinedWhenGiven, 6},
    {L"Task Dialog", DefinedWhenGiven, 8},
    {L"Task Dialog", DefinedWhenGiven, 12},
    {L"Get File Size", PathRequired, 2},
    {L"Get File Size", DefinedWhenGiven, 1},
    {L"Set File Attributes", PathRequired, 1},
    {L"Set File Compression", PathRequired, 1},
    {L"Convert Path", MustBeDefined, 1},
    {L"Convert Case", MustBeDefined, 1},
    {L"Extract Path", MustBeDefined, 1},
    {L"Replace String", MustBeDefined, 1},
    {L"If", Condition},
    {L"Else If", Condition},
    {L"While", Condition},
    {L"Until", Condition},
    {L"Display Dialog", DisplayDialog},
    {L"GoTo Label", GoToLabel},
    {L"For Each", ForEachVariable},
    {L"Next", NextEndsLoopVariable},
    {L"Web Media Block", WebMediaBlock},
    {L"Halt Compilation", HaltCompilation},
    {L"Delete Files", DeleteMode},
    {L"Delete Files", InstallAction},
    {L"Install Files", InstallTarget},
    {L"Install Files", InstallAction},
    {L"Copy/Move Local Files", InstallAction},
    {L"Create Folder", InstallAction},
    {L"Create Shortcut", InstallAction},
    {L"Advertised Shortcut", InstallAction},
    {L"Edit INI File", InstallAction},
    {L"Install Assembly", InstallAction},
    {L"Set Environment", InstallAction},
    {L"Install Service", InstallAction},
    {L"Install ODBC Driver", InstallAction},
    {L"Create ODBC DSN", InstallAction},
    {L"Control Service", InstallAction},
    {L"Configure Service", InstallAction},
    {L"Configure Service Failure", InstallAction},
    {L"Write Registry", InstallAction},
    {L"Create File Type", InstallAction},
    {L"Advertised File Type", InstallAction},
};

using RuleIndex = std::unordered_map<std::wstring_view, std::vector<const TLineRule*>>;

const RuleIndex& RulesByCommand() {
    static const RuleIndex index = [] {
        RuleIndex built;
        for (const TLineRule& rule : kLineRules) built[rule.Command].push_back(&rule);
        return built;
    }();
    return index;
}

}  // namespace

std::wstring ValidationParam(const TScriptRun& run, long long index, int n) {
    try {
        return LookupScriptParameter(*run.Parameters, run.Lists->ParameterKeys.At(index), n);
    } catch (const EEngineError&) {
        return {};  // past the end of the parameter store: the parameter is absent
    }
}

std::wstring TValidationLine::Param(int n) const { return ValidationParam(run_, index_, n); }

void DefineValidationName(std::wstring_view name) { SetScriptVariable(UpperCase(name), L"", L"Compilation"); }

std::wstring CheckLineRules(TValidationLine& line, const std::wstring& command) {
    const RuleIndex& rules = RulesByCommand();
    auto found = rules.find(command);
    if (found == rules.end()) return {};
    for (const TLineRule* rule : found->second) {
        std::wstring message = rule->Rule(line, rule->N);
        if (!message.empty()) return message;
    }
    return {};
}

}  // namespace kf
