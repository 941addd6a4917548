#include "engine/core/ConditionEvaluator.h"

#include "engine/core/EngineError.h"

#include <gtest/gtest.h>

using namespace kf;

TEST(ConditionEvaluator, AnswersTheConditionTable) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"("a" = "a")", L"TRUE"},
        {LR"("a" = "A")", L"FALSE"},
        {LR"("a" <> "A")", L"TRUE"},
        {LR"("10" > "9")", L"TRUE"},
        {LR"("10" > "9x")", L"FALSE"},
        {LR"("007" = "7")", L"TRUE"},
        {LR"("-5" < "+3")", L"TRUE"},
        {LR"("" = "")", L"TRUE"},
        {LR"(" 5" = "5")", L"FALSE"},
        {LR"("-" = "-")", L"TRUE"},
        {LR"("-" < "0")", L"TRUE"},
        {LR"("ab" < "abc")", L"TRUE"},
        {LR"("b" >= "abc")", L"TRUE"},
        {LR"("2" <= "2")", L"TRUE"},
        {LR"("-2147483648" < "2147483647")", L"TRUE"},
        {LR"("a"="a")", L"TRUE"},
        {LR"(  "a"   =   "a"   )", L"TRUE"},
        {LR"("a"	=	"a")", L"ERROR"},
        // Words apply strictly from left to right: (true or true) and false.
        {LR"("1" = "1" or "2" = "2" and "3" = "4")", L"FALSE"},
        {LR"("1" = "2" and "2" = "2" or "3" = "3")", L"TRUE"},
        {LR"("1" = "1" AND "2" = "2")", L"ERROR"},
        {LR"(("1" = "1") and ("2" = "2"))", L"TRUE"},
        {LR"(("1" = "1") and("2" = "2"))", L"ERROR"},
        {LR"(("1" = "2") or (("3" = "3") and ("4" = "4")))", L"TRUE"},
        {LR"("a" == "a")", L"ERROR"},
        {LR"("a" = a)", L"ERROR"},
        {LR"("a" "a")", L"ERROR"},
        {L"", L"ERROR"},
        {L"   ", L"ERROR"},
        {LR"(("a" = "a")", L"ERROR"},
        {LR"("a" = "a"))", L"ERROR"},
        {LR"("a" = "b") or ("c" = "c")", L"TRUE"},
        {LR"("a" = "b") and ("c" = "c")", L"FALSE"},
        {LR"("say ""hi""" = "say "hi")", L"ERROR"},
        {LR"("say ""hi""" = "say ""hi""")", L"TRUE"},
        {LR"("a""b" = "a"b")", L"ERROR"},
        {LR"("a" = "a)", L"ERROR"},
        {LR"("a = "a")", L"ERROR"},
    };
    for (auto [condition, answer] : cases) EXPECT_EQ(EvaluateCondition(condition), answer) << condition;
}

TEST(ConditionEvaluator, IntegersBeyond32BitsRaise) {
    for (const wchar_t* condition : {LR"("2147483648" > "1")", LR"("1" = "-2147483649")",
                                     LR"("99999999999999999999999" = "1")"})
        EXPECT_THROW(EvaluateCondition(condition), EConvertError) << condition;
    // Only a pair of integer texts is converted.
    EXPECT_EQ(EvaluateCondition(LR"("2147483648" > "x")"), L"FALSE");
    EXPECT_EQ(EvaluateCondition(LR"("00000000000000000007" = "7")"), L"TRUE");
}

TEST(ConditionEvaluator, SyntaxCheckReadsReferencesAsOperands) {
    EXPECT_TRUE(CheckConditionSyntax(LR"($SIZE$ > "100")"));
    EXPECT_TRUE(CheckConditionSyntax(LR"(($A$ = "1") or ($B$ <> $C$))"));
    EXPECT_FALSE(CheckConditionSyntax(LR"($SIZE$ > 100)"));
    EXPECT_FALSE(CheckConditionSyntax(LR"($SIZE$ > "10$0")"));
}
