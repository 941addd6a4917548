// The product's components (features) as the script sees them: "Define
// Component", "Delete Component", the state, space, choice and visibility
// of one component. Parameter 1 names the component, translated while a
// language is loaded and then expanded.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/records/ComponentTable.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

namespace kf {

namespace {

std::wstring ComponentName(const TScriptRun& run) { return ParamLocalized(run, 1, 1); }

// The size the build recorded under the untranslated name is carried over
// to the translated one. A name that already has a size pair keeps it: a
// second pair would never be found.
void CarrySizeToTranslatedName(const TScriptRun& run, const std::wstring& name) {
    TComponentTable& table = Components();
    long long size = table.GetComponentSize(ParamText(run, 1));
    if (size == 0 || table.HasComponentSize(name)) return;
    table.Sizes.push_back(name);
    table.Sizes.push_back(IntToText(size));
}

void DefineComponent(TScriptRun& run) {
    std::wstring name = ComponentName(run);
    if (!run.CurrentLanguage.empty()) CarrySizeToTranslatedName(run, name);
    Components().DefineComponent(name, ParamLocalized(run, 3, 2), ParamFlag(run, 2));
}

void DeleteComponent(TScriptRun& run) { Components().DeleteComponent(ComponentName(run)); }

void SetComponentState(TScriptRun& run) { Components().SetComponentState(ComponentName(run), ParamFlag(run, 2)); }

void SetComponentChoice(TScriptRun& run) { Components().SetComponentChoice(ComponentName(run), ParamFlag(run, 2)); }

void SetComponentVisibility(TScriptRun& run) {
    Components().SetComponentVisibility(ComponentName(run), ParamFlag(run, 2));
}

// A size that is no whole number of bytes ("12 MB") changes nothing.
void SetComponentSpace(TScriptRun& run) {
    long long size = 0;
    if (TryTextToInt(ParamText(run, 2), size)) Components().SetComponentSize(ComponentName(run), size);
}

// The queries do nothing at all when their result parameter is empty.
void GetComponentState(TScriptRun& run) {
    std::wstring result = VariableName(Param(run, 2));
    if (result.empty()) return;
    SetCommandResult(run, result, BoolToText(Components().GetComponentState(ComponentName(run))));
}

// No name: the space of the whole selection.
void GetComponentSpace(TScriptRun& run) {
    std::wstring result = VariableName(Param(run, 2));
    if (result.empty()) return;
    std::wstring name = ComponentName(run);
    const TComponentTable& table = Components();
    SetCommandResult(run, result, IntToText(name.empty() ? table.GetRequiredSpace() : table.GetComponentSize(name)));
}

constexpr TCommandEntry kComponentCommands[] = {
    {L"Define Component", DefineComponent},
    {L"Delete Component", DeleteComponent},
    {L"Get Component State", GetComponentState},
    {L"Set Component State", SetComponentState},
    {L"Get Component Space", GetComponentSpace},
    {L"Set Component Space", SetComponentSpace},
    {L"Set Component Choice", SetComponentChoice},
    {L"Set Component Visibility", SetComponentVisibility},
};

}  // namespace

std::span<const TCommandEntry> ComponentCommands() { return kComponentCommands; }

}  // namespace kf
