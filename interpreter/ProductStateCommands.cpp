// The product's recorded state and identity: "Load Feature Selections" and
// "Save Feature Selections" (the state file at a path the script names) and
// "Transform Instance" (a new instance of an installed product).
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/GuidText.h"
#include "engine/records/StateFile.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/PatchPreparation.h"
#include "interpreter/WrittenFileRestart.h"
#include "workers/MsiDatabase.h"

namespace kf {

namespace {

// The file's states are merged into the defined components by name.
void LoadFeatureSelectionsCommand(TScriptRun& run) { LoadFeatureSelections(ParamText(run, 1), true, false); }

void SaveFeatureSelectionsCommand(TScriptRun& run) {
    const std::wstring path = ParamText(run, 1);
    RequireFullPath(run, path, L"file");
    RequireNamedParts(run, Param(run, 1), L"file");
    SaveFeatureSelections(path, true, true);
    if (const std::wstring why = KeepWrittenFileAtRestart(path); !why.empty()) throw EEngineError(why);
}

// A product installed already (or to be upgraded) is installed once more
// beside it under new codes; the bootstrap then decides afresh for them. A
// patch applies to the installed instance and keeps its codes.
void TransformInstance(TScriptRun& run) {
    if (!IsTrueText(GetScriptVariable(L"NEWINSTANCE")) || IsPatchPackagePresent(run)) return;
    CompiledScriptValues& script = Engine().Script;
    script.ProductCode = NewUpperGuid();
    script.RevisionCode = NewUpperGuid();
    // The package gets new component identifiers and these codes before it runs.
    MsiInstance().NewInstance = true;
    MsiInstance().ComponentIdsRenewed = false;
    InterpreterServices().BootStrap->RunBootStrap();
}

constexpr TCommandEntry kProductStateCommands[] = {
    {L"Load Feature Selections", LoadFeatureSelectionsCommand},
    {L"Save Feature Selections", SaveFeatureSelectionsCommand},
    {L"Transform Instance", TransformInstance},
};

}  // namespace

std::span<const TCommandEntry> ProductStateCommands() { return kProductStateCommands; }

}  // namespace kf
