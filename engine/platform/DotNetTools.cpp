#include "engine/platform/DotNetTools.h"

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/ShellLaunch.h"

#include <windows.h>

#include <atomic>

namespace kf {

namespace {

// GetDotNetFrameworkFolder's index of a version text; -1 for none known.
int FrameworkIndex(const std::wstring& version) {
    if (version.empty()) return 3;
    if (version == L"1.1") return 0;
    if (version == L"2.0") return 1;
    if (version == L"4" || version == L"4.0") return 2;
    return -1;
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

std::wstring RegisterParameters(const TDotNetAssembly& assembly, bool undo) {
    std::wstring parameters = undo ? L"/unregister " + Quoted(assembly.File) : Quoted(assembly.File);
    if (assembly.CodeBase && !undo) parameters += L" /codebase";
    if (!assembly.TypeLibrary.empty()) parameters += L" /tlb:" + Quoted(assembly.TypeLibrary);
    return parameters + L" /silent";
}

// ngen of 1.1 knows neither "install" nor "uninstall".
std::wstring NativeImageParameters(const TDotNetAssembly& assembly, bool undo, bool version11) {
    if (version11) return (undo ? L"/delete " : L"") + Quoted(assembly.File);
    return (undo ? L"uninstall " : L"install ") + Quoted(assembly.File) + L" /nologo /silent";
}

// An empty log file name keeps InstallUtil from writing its log beside the assembly.
std::wstring InstallerClassParameters(const TDotNetAssembly& assembly, bool undo) {
    return (undo ? L"/u " : L"") + std::wstring(L"/LogFile= /LogToConsole=false ") + Quoted(assembly.File);
}

class TSystemDotNetTools : public IDotNetTools {
public:
    std::wstring FrameworkFolder(int index) override { return GetDotNetFrameworkFolder(index); }
    long Run(const TDotNetToolCall& call) override {
        return ShellExecuteInFolderAndWait(call.Program, call.Parameters, call.Folder, false, true);
    }
};

TSystemDotNetTools systemTools;
std::atomic<IDotNetTools*> currentTools{&systemTools};

}  // namespace

std::vector<std::wstring> DotNetRecordFields(const TDotNetAssembly& assembly) {
    return {assembly.File, assembly.Framework, BoolToText(assembly.CodeBase), assembly.TypeLibrary};
}

TDotNetAssembly DotNetAssemblyFromFields(const std::vector<std::wstring>& fields) {
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::wstring(); };
    return {field(0), field(1), IsTrueText(field(2)), field(3)};
}

unsigned long BuildDotNetToolCall(TDotNetAction action, const TDotNetAssembly& assembly, bool undo,
                                  TDotNetToolCall& call) {
    const int index = FrameworkIndex(assembly.Framework);
    if (index < 0) return ERROR_INVALID_PARAMETER;
    if ((assembly.File + assembly.TypeLibrary).find(L'"') != std::wstring::npos) return ERROR_INVALID_NAME;
    const std::wstring folder = currentTools.load()->FrameworkFolder(index);
    if (folder.empty()) return ERROR_PRODUCT_VERSION;
    call.Folder = ExtractFilePath(assembly.File);
    switch (action) {
        case TDotNetAction::Register:
            call.Program = folder + L"RegAsm.exe";
            call.Parameters = RegisterParameters(assembly, undo);
            break;
        case TDotNetAction::NativeImage:
            call.Program = folder + L"ngen.exe";
            call.Parameters = NativeImageParameters(assembly, undo, folder.ends_with(L"\\v1.1.4322\\"));
            break;
        case TDotNetAction::InstallerClass:
            call.Program = folder + L"InstallUtil.exe";
            call.Parameters = InstallerClassParameters(assembly, undo);
            break;
    }
    return 0;
}

long RunDotNetTool(const TDotNetToolCall& call) { return currentTools.load()->Run(call); }

unsigned long RunDotNetAction(TDotNetAction action, const TDotNetAssembly& assembly, bool undo,
                              TDotNetToolCall& call) {
    if (unsigned long error = BuildDotNetToolCall(action, assembly, undo, call)) return error;
    const long exitCode = RunDotNetTool(call);
    AppendLogLine({L"        ", call.Program, L" ", call.Parameters, L": exit code ", IntToText(exitCode)});
    if (exitCode == -1) return ERROR_FILE_NOT_FOUND;
    return exitCode == 0 ? 0 : ERROR_FUNCTION_FAILED;
}

IDotNetTools* SetDotNetTools(IDotNetTools* tools) { return currentTools.exchange(tools ? tools : &systemTools); }

}  // namespace kf
