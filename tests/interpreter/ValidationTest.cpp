#include "engine/core/EngineError.h"
#include "interpreter/ScriptValidation.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

struct TValidated {
    int Result;
    std::wstring Message;
};

TValidated Validate(const std::vector<TLine>& lines) {
    static ScriptLists lists;
    static ListSet parameters;
    lists = BuildScript(lines);
    parameters = {&lists.ParameterStore};
    ResetScriptRun(lists, parameters, L"");
    TValidated validated;
    validated.Result = TryCompileScript(ScriptRun(), validated.Message);
    return validated;
}

const TLine kEnd{L"End", {}};
const TLine kWend{L"Wend", {}};
const TLine kNext{L"Next", {}};
TLine If(const wchar_t* variable) { return {L"If", {variable, L"0", L"1", L"FALSE"}}; }
TLine While(const wchar_t* variable) { return {L"While", {variable, L"0", L"1", L"FALSE"}}; }
TLine ForEach(const wchar_t* variable) { return {L"For Each", {variable, L"a"}}; }
TLine Page(const wchar_t* name) { return {L"Display Dialog", {name, L"", L"TRUE", L"", L"", L""}}; }
TLine Commented(TLine line) {
    line.Commented = true;
    return line;
}

struct TValidationCase {
    const char* Name;
    std::vector<TLine> Lines;
    int Result;
    std::wstring Message;
};

const std::wstring kValid = L"Script compiled successfully";
const std::wstring kNotInWizard = L"Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP";

const TValidationCase kCases[] = {
    {"empty script", {}, kScriptValid, kValid},
    {"End without If", {kEnd}, 0, L"IF conditional closed outside of IF conditional scope"},
    {"If without End", {If(L"TITLE")}, kUnbalancedBlocks, L"Insufficient END statements"},
    {"Wend closes across an If",
     {While(L"TITLE"), If(L"TITLE"), kWend, kEnd},
     2,
     L"WHILE loop closed outside of CONDITIONAL or REPEAT or FOR EACH loop scope"},
    {"End closes across a While", {If(L"TITLE"), While(L"TITLE"), kEnd, kWend}, 2,
     L"IF conditional closed outside of LOOP scope"},
    {"an End in a wizard is not compared", {{L"Wizard Loop", {}}, Page(L"p"), kEnd, kEnd}, kUnbalancedBlocks,
     L"Too many END statements"},
    {"Repeat without Until", {{L"Repeat", {}}}, kUnbalancedBlocks, L"Insufficient UNTIL statements"},
    {"Break outside a loop", {{L"Break", {}}}, 0, L"Break not allowed outside of LOOP scope"},
    {"Continue outside a loop", {{L"Continue", {}}}, 0, L"Continue not allowed outside of LOOP scope"},
    {"Break in an If in a While", {While(L"TITLE"), If(L"TITLE"), {L"Break", {}}, kEnd, kWend}, kScriptValid,
     kValid},
    {"labels differ only in case",
     {{L"Label", {L"done"}}, Commented({L"Label", {L"DONE"}})},
     1,
     L"LABEL re-defined: DONE"},
    {"GoTo a commented-out label", {{L"GoTo Label", {L"there"}}, Commented({L"Label", {L"There"}})}, kScriptValid,
     kValid},
    {"GoTo a missing label", {{L"GoTo Label", {L"nowhere"}}}, 0, L"LABEL undefined: nowhere"},
    {"a variable defined only later",
     {{L"Convert Path", {L"LATER", L"FALSE"}}, {L"Set Variable", {L"LATER", L"x"}}},
     0,
     L"Variable not defined: LATER"},
    {"a kept variable counts from the start",
     {{L"Convert Path", {L"KEPT", L"FALSE"}}, {L"Set Variable", {L"KEPT$VRYN$VRYN$TRUE", L"x"}}},
     kScriptValid,
     kValid},
    {"If with an expression", {{L"If", {L"$NOWHERE$ = \"1\"", L"5", L"$ALSO$", L"FALSE"}}, kEnd}, kScriptValid,
     kValid},
    {"If on an undefined variable", {If(L"NOWHERE"), kEnd}, 0, L"Variable not defined: NOWHERE"},
    {"If whose operand is an undefined reference",
     {{L"If", {L"$TITLE$", L"0", L"$NOWHERE$", L"FALSE"}}, kEnd},
     0,
     L"Variable not defined: $NOWHERE$"},
    {"For Each re-uses the variable of its outer loop",
     {ForEach(L"item"), ForEach(L"ITEM"), kNext, kNext},
     1,
     L"FOR EACH variable re-used inside nested FOR EACH loop"},
    {"two loops in a row over one variable", {ForEach(L"item"), kNext, ForEach(L"item"), kNext}, kScriptValid, kValid},
    {"For Each over a predefined name", {ForEach(L"TARGETDIR"), kNext}, 0,
     L"FOR EACH variable previously defined outside FOR EACH loop"},
    {"a message box in a wizard",
     {{L"Wizard Loop", {}}, Page(L"p"), {L"MessageBox", {L"t", L"m", L"0", L"0", L""}}, kEnd},
     2,
     kNotInWizard},
    {"comments in a wizard",
     {{L"Wizard Loop", {}}, {L"Comment", {L"x"}}, {L"Ignore", {}}, Page(L"p"), kEnd},
     kScriptValid,
     kValid},
    {"commented-out Halt Compilation", {Commented({L"Halt Compilation", {L"stop"}})}, kScriptValid, kValid},
    {"Halt Compilation", {{L"Halt Compilation", {L"first$NEWLINE$second"}}}, 0,
     L"Aborted by Halt Compilation: first\r\nsecond"},
    {"Web Media Block without a name", {{L"Web Media Block", {L"", L""}}}, kScriptValid, kValid},
    {"Web Media Block with an illegal name", {{L"Web Media Block", {L"a/b", L"http://x"}}}, 0,
     L"Web Media Block name must be a legal file name"},
    {"Web Media Block without URL", {{L"Web Media Block", {L"a/b", L""}}}, 0,
     L"Web Media Block must have at least one download URL"},
    {"a required result variable", {{L"Mathematics", {L"1", L"2", L"0", L""}}}, 0, L"Variable required"},
    {"the generator seed needs no result", {{L"Mathematics", {L"1", L"2", L"13", L""}}}, kScriptValid, kValid},
    {"an expression with a syntax error",
     {{L"Evaluate Expression", {L"$A$ == \"1\"", L"RESULT"}}},
     0,
     L"Syntax error in expression. Please review the help topic \"Evaluate Expression\" for the correct syntax."},
    {"the registry result is the part before the bar", {{L"Read Registry", {L"|HKLM"}}}, 0, L"Variable required"},
    {"a dialog without name", {Page(L"")}, 0, L"Dialog name not specified"},
    {"files without a target folder", {{L"Install Files", {L"C:\\src\\*.*", L"", L""}}}, 0,
     L"A target folder must be specified for files that are being installed.\r"
     L"The value $TARGETDIR$ represents the destination folder chosen by the user."},
    {"a deletion without mode", {{L"Delete Files", {L"x", L"y", L"FALSE", L"no"}}}, 0,
     L"At least one delete mode must be selected"},
    {"a path that is required", {{L"Read from Binary File", {L"", L"R", L"0", L"1"}}}, 0,
     L"File or folder path required"},
};

TEST(Validation, MessagesOfThePart) {
    for (const TValidationCase& c : kCases) {
        TValidated validated = Validate(c.Lines);
        EXPECT_EQ(validated.Result, c.Result) << c.Name;
        EXPECT_EQ(validated.Message, c.Message) << c.Name;
    }
}

TEST(Validation, ActionLineStatesAndLabels) {
    Validate({{L"Set Variable", {L"A", L"1"}},
              {L"Install Files", {L"C:\\src", L"", L"$TARGETDIR$"}},
              Commented({L"Write Registry", {L"x"}}),
              {L"Label", {L"Here"}},
              {L"Write Registry", {L"x"}}});
    EXPECT_EQ(ScriptRun().ActionLineStates, (std::vector<std::wstring>{L"SKIP", L"FALSE", L"SKIP", L"SKIP", L"FALSE"}));
    EXPECT_EQ(ScriptRun().LabelIndex, (std::vector<std::wstring>{L"HERE"}));
}

TEST(Validation, IntegerOperandsBeyond32BitsRaise) {
    EXPECT_THROW(Validate({{L"Evaluate Expression", {L"\"3000000000\" = \"1\"", L"R"}}}), EConvertError);
}

}  // namespace
}  // namespace kf::test
