#include "interpreter/ScriptRun.h"

namespace kf {

TScriptRun& ScriptRun() {
    static TScriptRun run;
    return run;
}

void ResetScriptRun(const ScriptLists& lists, const ListSet& parameters, const std::wstring& packagePath) {
    TScriptRun& run = ScriptRun();
    run = TScriptRun();
    run.Lists = &lists;
    run.Parameters = &parameters;
    run.PackagePath = packagePath;
}

}  // namespace kf
