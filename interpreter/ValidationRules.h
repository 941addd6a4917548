#pragma once
// The per-command line rules of the script validation (required and
// defined variables, labels, expressions, install actions), shared by the
// validation passes.
#include "interpreter/ScriptRun.h"

#include <string>
#include <vector>

namespace kf {

// What one line rule sees of the script.
class TValidationLine {
public:
    TValidationLine(TScriptRun& run, std::vector<std::wstring>& loopVariables, long long index)
        : run_(run), loopVariables_(loopVariables), index_(index) {}

    // The raw parameter N of the line; an absent parameter is empty.
    std::wstring Param(int n) const;
    TScriptRun& Run() { return run_; }
    std::vector<std::wstring>& LoopVariables() { return loopVariables_; }
    long long Index() const { return index_; }

private:
    TScriptRun& run_;
    std::vector<std::wstring>& loopVariables_;
    long long index_;
};

// The raw parameter N of the 0-based line Index; empty when absent.
std::wstring ValidationParam(const TScriptRun& run, long long index, int n);

// Makes Name a defined variable (an empty value under the context
// "Compilation").
void DefineValidationName(std::wstring_view name);

// Applies the rules of the line's command; empty when the line passes,
// else the message of the first rule that fails.
std::wstring CheckLineRules(TValidationLine& line, const std::wstring& command);

}  // namespace kf
