#pragma once
// The state of the script run: where the interpreter is in the script, the
// control-flow flags the command loop and the handlers share, and the
// interpreter's process-wide lists. One instance for the process
// (ScriptRun()); the run set-up resets it, and only the main thread touches
// it (the plug-in worker reads the owner window before it starts).
#include "engine/core/CompiledScript.h"
#include "engine/core/TextList.h"
#include "engine/core/UniqueHandle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

// The web media block that the following install lines belong to.
struct TWebMediaDeclaration {
    std::vector<std::wstring> MirrorUrls;
    std::wstring ArchivePath;
    std::wstring ArchivePassword;
};

struct TDownloadSettings {
    std::wstring ProxyServer;
    std::wstring ProxyPort;
    std::wstring ProxyUser;
    std::wstring ProxyPassword;
    bool ResumeDownload = true;
    std::wstring DownloadEnginePath;
    std::wstring DownloadEngineParameter;
};

// The text file that "Read from Text File" keeps open between lines: its
// UTF-8 content decoded once, and how far the script has read.
struct TReadTextFile {
    std::wstring Name;  // empty: no file open
    std::vector<std::wstring> Lines;
    size_t Next = 0;
    bool AtEnd() const { return Next >= Lines.size(); }
};

struct TScriptRun {
    // The compiled script of the run (owned by the caller of ExecuteScript).
    const ScriptLists* Lists = nullptr;
    const ListSet* Parameters = nullptr;
    std::wstring PackagePath;
    // The run's command line after the program name, and the self-extractor
    // given with "/m=": what a restart command registers to run again.
    std::wstring CommandLineTail;
    std::wstring SfxValue;

    // 1-based number of the current line; 0 before the first fetch.
    long long ProgramCounter = 0;
    std::wstring CurrentCommand;
    bool SkipToBranch = false;
    bool SkipToEnd = false;
    bool EndFromSkip = false;
    // The "Else If" about to run was reached by a skip: it is evaluated.
    // Reached in normal flow, an earlier branch has run and it skips to End.
    bool ElseIfFromSkip = false;
    int OpenBranchCount = 0;
    bool WizardMode = false;
    bool WizardLeaving = false;
    int WizardDirection = 0;
    int IncludeLevel = 0;
    std::wstring IncludeResultVariable;
    // Set by a handler that ends the loop ("Terminate Install" and the like):
    // the exit part runs instead of the next pass.
    bool LeaveLoop = false;
    // Set by "Next" and "Continue" of a For Each loop: the "For Each" line
    // about to run takes the next item instead of starting over.
    bool ForEachResume = false;

    uint32_t LastPumpTick = 0;
    std::wstring LastProgressText;
    long long LastProgressValue = 0;
    TWebMediaDeclaration WebMedia;
    TDownloadSettings Download;
    TReadTextFile ReadText;

    // Upper-cased label names, each followed by the 0-based index of its line.
    std::vector<std::wstring> LabelIndex;
    // One entry "While", "Repeat" or "For Each" per open loop.
    std::vector<std::wstring> LoopStack;
    // Three entries per open For Each loop: its line number, the items as
    // comma text, the index of the next item.
    std::vector<std::wstring> ForEachStack;
    // Saved control-flow states of the including scripts, 8 lines each.
    std::vector<std::wstring> IncludeStack;
    // One entry per script line: "SKIP", or for install actions "FALSE"
    // until the line has run and "TRUE" afterwards.
    std::vector<std::wstring> ActionLineStates;

    std::wstring LastOverrideCache;
    // The variable store's watched version after the loop last renewed what
    // it derives from variables; the maximum until the first pass did.
    uint64_t LoopVariablesVersion = UINT64_MAX;
    // The second (of the system clock) that "DATE" and "TIME" show.
    long long DateTimeSecond = -1;
    // The engine cache variables as last computed, and the script values
    // they were computed from. A command that may change the system (the
    // registry, folders) makes them stale; commands that only work on
    // variables, pages and texts do not.
    std::wstring EngineCacheLink;
    std::wstring EngineCacheFolder;
    std::wstring EngineCacheRevision;
    int EngineCacheBuildMode = 0;
    bool SystemMayHaveChanged = true;
    std::wstring CurrentLanguage;
    std::wstring LoadedLanguage = L"ZILCH";
    HWND ModelessPageWindow = nullptr;
    // The page last shown by "Display Dialog", and the page left prepared
    // on screen that the next "Display Dialog" detaches first.
    std::wstring ShownPageKey;
    std::wstring RememberedPageKey;
    std::wstring SetupSourceMarker;
    // The copy of the Windows Installer package this run edited and ran.
    std::wstring EditedPackage;

    // The process exit code "Terminate with Exit Code" set (0 unless it ran);
    // the run ends with 11 instead when a runtime error ended it at 0.
    int ExitCode = 0;
    // Another run of the product held the single-instance lock: the process
    // ends with 0 without running a line.
    bool SingleInstanceHeld = false;

    // The single-instance lock: the named object exists as long as a
    // handle to it is open, so a killed run leaves no lock behind.
    UniqueHandle InstanceLock;

    // The pseudo-random generator of "Mathematics".
    int32_t RandomMultiplier = 0;
    int32_t RandomIncrement = 0;
    int32_t RandomState = 0;

    long long LineCount() const { return static_cast<long long>(Lists->CommandNames.Count()); }
    // Command name and flag of the 1-based line N.
    const std::wstring& CommandAt(long long line) const { return Lists->CommandNames.At(line - 1); }
    bool IsCommentedOut(long long line) const { return Lists->LineFlags.At(line - 1) == L"C"; }
};

// The process-wide run state.
TScriptRun& ScriptRun();
// Back to the state of a new run for the given script.
void ResetScriptRun(const ScriptLists& lists, const ListSet& parameters, const std::wstring& packagePath);

}  // namespace kf
