// The .NET commands. "Register Assembly", "Generate Native Images" and "Run
// .NET Installer Class" hand an installed assembly to the framework's own
// tool through the native engine (at once, or queued until "Apply
// Changes"), which records how to reverse it. "Remove Assemblies" takes the
// setup package's assemblies out of the global assembly cache with the
// assembly-cache utilities, or through the cache itself.
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/NativeQueuedActions.h"
#include "workers/GacTool.h"
#include "workers/NativeQueue.h"
#include "workers/Wow64Scope.h"

namespace kf {

namespace {

// The assembly is registered now and unregistered by the removal: a part
// of its path that came out empty would name another one.
void RunDotNetToolCommand(TScriptRun& run) {
    RequireNamedParts(run, Param(run, 1), L"assembly");
    NativeQueue().PreArguments.clear();
    // A failed or cancelled native run ends the script as "Terminate Install" does.
    if (!RunNativeCommand(run)) run.LeaveLoop = true;
}

std::wstring LegacyGacTool() { return WindowsFolder() + L"Microsoft.NET\\Framework\\v1.1.4322\\gacutil.exe"; }

// The utilities are tried in turn until one removes every assembly (exit
// code 0); where none does (the engine carries none, and an old
// framework's is rarely there) the system's assembly cache removes them
// itself. An uninstall goes on to its "Apply Changes" whatever the
// assembly cache said, and each failure is noted in the trace.
void RunRemoveAssemblies(TScriptRun& run) {
    TWow64Off redirection;
    const std::vector<TMsiAssembly> assemblies = ReadMsiAssemblies(run.PackagePath);
    if (assemblies.empty()) return;
    for (auto tool : {ExtractPrimaryGacTool, ExtractFallbackGacTool, LegacyGacTool}) {
        try {
            const std::wstring program = tool();
            const long exitCode = RemoveAssembliesWithGacTool(assemblies, program);
            if (exitCode == 0) return;
            TraceCommandNote(run, {program, L" ended with exit code ", IntToText(exitCode)});
        } catch (const EEngineError& error) {
            TraceCommandNote(run, error.Message());
        }
    }
    for (const std::wstring& kept : RemoveAssembliesFromCache(assemblies))
        TraceCommandNote(run, {L"the assembly cache kept ", kept});
}

constexpr TCommandEntry kDotNetCommands[] = {
    {L"Register Assembly", RunDotNetToolCommand},
    {L"Generate Native Images", RunDotNetToolCommand},
    {L"Run .NET Installer Class", RunDotNetToolCommand},
    {L"Remove Assemblies", RunRemoveAssemblies},
};

}  // namespace

std::span<const TCommandEntry> DotNetCommands() { return kDotNetCommands; }

}  // namespace kf
