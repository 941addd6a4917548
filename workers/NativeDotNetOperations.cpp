// "Register Assembly", "Generate Native Images" and "Run .NET Installer
// Class": an installed assembly handed to the framework's own tool, with the
// undo entry whose replay runs the tool's reversing call.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/DotNetTools.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/Wow64Scope.h"

namespace kf {

namespace {

// Items: assembly, framework version, code base (flag), type library.
TDotNetAssembly AssemblyOf(const TNativeItems& items) {
    return {Item(items, 0), Item(items, 1), IsTrueText(Item(items, 2)), Item(items, 3)};
}

// A failure (no such framework, a tool that did not start or ended with an
// exit code other than 0) goes through the error policy; the exit code is
// in the trace. False on an abort.
bool RunDotNetOperation(TNativeThread& thread, const TNativeItems& items, TDotNetAction action,
                        std::wstring_view record) {
    TForcedWow64Off redirection;
    TRegistryViewScope view;  // the framework of the setup's platform
    const TDotNetAssembly assembly = AssemblyOf(items);
    if (!thread.AddNativeProgress(assembly.File, 0)) return false;
    TDotNetToolCall call;
    bool abort = false;
    // The undo entry comes first: a run given up while the tool runs still
    // reverses what it did.
    WriteNativeLogEntry(record, ToCommaText(DotNetRecordFields(assembly)));
    const bool done =
        thread.RetryLoop(assembly.File, [&] { return DWORD(RunDotNetAction(action, assembly, false, call)); }, abort);
    if (!done) {
        RemoveLastNativeLogEntry();
        return !abort;
    }
    OperationLine(ExtractFileName(call.Program) + L" " + assembly.File);
    return true;
}

}  // namespace

bool NativeRegisterAssembly(TNativeThread& thread, const TNativeItems& items) {
    return RunDotNetOperation(thread, items, TDotNetAction::Register, L"Register Assembly");
}

bool NativeGenerateNativeImages(TNativeThread& thread, const TNativeItems& items) {
    return RunDotNetOperation(thread, items, TDotNetAction::NativeImage, L"Generate Native Images");
}

bool NativeRunInstallerClass(TNativeThread& thread, const TNativeItems& items) {
    return RunDotNetOperation(thread, items, TDotNetAction::InstallerClass, L"Run .NET Installer Class");
}

}  // namespace kf
