#pragma once
// The built-in commands: one static table of names and handlers per command
// family, each in the family's own file. Every handler has the same
// signature; it reads its parameters through CommandParams.h and ends at the
// loop test by returning (or sets LeaveLoop for the exit part).
#include "interpreter/ScriptRun.h"

#include <span>
#include <string_view>

namespace kf {

using CommandHandler = void (*)(TScriptRun& run);

struct TCommandEntry {
    std::wstring_view Name;
    CommandHandler Handler;
};

std::span<const TCommandEntry> ControlFlowCommands();
std::span<const TCommandEntry> LoopCommands();
std::span<const TCommandEntry> VariableCommands();
std::span<const TCommandEntry> TextFileCommands();
std::span<const TCommandEntry> StringCommands();
std::span<const TCommandEntry> FilePropertyCommands();
std::span<const TCommandEntry> FileSystemCommands();
std::span<const TCommandEntry> DialogCommands();
std::span<const TCommandEntry> ProcessCommands();
std::span<const TCommandEntry> LaunchCommands();
std::span<const TCommandEntry> WebMediaCommands();
std::span<const TCommandEntry> ComponentCommands();
std::span<const TCommandEntry> ProductStateCommands();
std::span<const TCommandEntry> RegistryCommands();
std::span<const TCommandEntry> InstallCommands();
std::span<const TCommandEntry> ApplyChangesCommands();
std::span<const TCommandEntry> ArchiveCommands();
std::span<const TCommandEntry> SystemProcessCommands();
std::span<const TCommandEntry> RestartCommands();
std::span<const TCommandEntry> MessageCommands();
std::span<const TCommandEntry> TrayCommands();
std::span<const TCommandEntry> PromptCommands();
std::span<const TCommandEntry> SystemQueryCommands();
std::span<const TCommandEntry> XmlCommands();
std::span<const TCommandEntry> SystemServiceCommands();
std::span<const TCommandEntry> IisCommands();
std::span<const TCommandEntry> AccessControlCommands();
std::span<const TCommandEntry> AccountCommands();
std::span<const TCommandEntry> ScheduledTaskCommands();
std::span<const TCommandEntry> DotNetCommands();

}  // namespace kf
