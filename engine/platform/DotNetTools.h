#pragma once
// The .NET Framework's own tools that a setup runs on an assembly: regasm
// (COM registration), ngen (native images) and InstallUtil (the assembly's
// installer classes), each taken by full path from the folder of the
// framework version the script names, never found through the search path,
// and each with the call that reverses it.
#include <string>
#include <vector>

namespace kf {

enum class TDotNetAction { Register, NativeImage, InstallerClass };

struct TDotNetAssembly {
    std::wstring File;
    // "1.1", "2.0" or "4"; empty: the newest installed.
    std::wstring Framework;
    // Register only: the assembly's own folder as its code base, and a type
    // library to export and register (empty: none).
    bool CodeBase = false;
    std::wstring TypeLibrary;
};

// The fields of the undo record, and the assembly read back from them.
std::vector<std::wstring> DotNetRecordFields(const TDotNetAssembly& assembly);
TDotNetAssembly DotNetAssemblyFromFields(const std::vector<std::wstring>& fields);

struct TDotNetToolCall {
    std::wstring Program, Parameters, Folder;
};

// The tool's call that does (Undo false) or reverses the action. 0, or the
// system error code of why there is none: ERROR_INVALID_PARAMETER for a
// framework version this engine does not know, ERROR_PRODUCT_VERSION when
// that framework is not installed, ERROR_INVALID_NAME for a path with a
// quotation mark.
unsigned long BuildDotNetToolCall(TDotNetAction action, const TDotNetAssembly& assembly, bool undo,
                                  TDotNetToolCall& call);

// Runs a tool hidden and waits: its exit code, -1 when it did not start.
long RunDotNetTool(const TDotNetToolCall& call);
// Builds the call and runs it hidden, waiting, with the tool's exit code
// in the trace: 0, or the system error code of the failure (as above;
// ERROR_FILE_NOT_FOUND when the tool did not start, ERROR_FUNCTION_FAILED
// for an exit code other than 0).
unsigned long RunDotNetAction(TDotNetAction action, const TDotNetAssembly& assembly, bool undo,
                              TDotNetToolCall& call);

// What the tools reach of the system; tests record the calls instead.
class IDotNetTools {
public:
    virtual ~IDotNetTools() = default;
    // The framework folder of GetDotNetFrameworkFolder's index, with a
    // trailing backslash; empty when that framework is not installed.
    virtual std::wstring FrameworkFolder(int index) = 0;
    virtual long Run(const TDotNetToolCall& call) = 0;
};
// Null restores the system's; returns the previous one.
IDotNetTools* SetDotNetTools(IDotNetTools* tools);

}  // namespace kf
