// "Prompt for Text", "Browse for Folder" and "Browse for File": a value
// asked of the user with a standard modal dialog, owned by the page shown
// without waiting; cancelling gives the empty text. A silent run asks
// nothing: the result variable keeps the value it had (a value given on the
// command line stays), and the trace says so.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FileBrowse.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/InputQuery.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

#include <functional>

namespace kf {

namespace {

// Asks with the taskbar button paused and stores the answer; in a silent
// run only traces that the variable was kept. The value itself stays out of
// the trace: a prompt may well ask for a password.
void AskUser(TScriptRun& run, int resultParameter, const std::function<std::wstring()>& ask) {
    std::wstring result = VariableName(Param(run, resultParameter));
    if (IsSilent()) {
        const TTextPart kept =
            GetScriptVariable(result).empty() ? TTextPart(L" stays empty") : TTextPart(L" keeps its value");
        AppendLogLine({L"      ", run.CurrentCommand, L" (silent): ", UpperCase(result), kept});
        return;
    }
    std::wstring answer;
    {
        TPromptProgressMode paused(false);
        answer = ask();
    }
    SetCommandResult(run, result, answer);
}

void PromptForText(TScriptRun& run) {
    std::wstring caption = ParamLocalized(run, 1, 1);
    std::wstring prompt = ParamLocalized(run, 3, 2);
    AskUser(run, 2, [&] {
        std::wstring text;
        return InputQuery(caption, prompt, run.ModelessPageWindow, text) ? text : std::wstring();
    });
}

void BrowseForFolderCommand(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    std::wstring instruction = ParamLocalized(run, 1, 1);
    std::wstring start = ParamPathOnce(run, 2);
    AskUser(run, 3, [&] {
        std::wstring folder;
        BrowseForFolder(instruction, start, folder, run.ModelessPageWindow);
        return folder.empty() ? folder : AddTrailingBackslash(folder);
    });
}

void BrowseForFileCommand(TScriptRun& run) {
    TRedirectionOffFrame redirectionOff;
    TFileBrowse request;
    request.Title = ParamLocalized(run, 1, 1);
    request.Save = ParamFlag(run, 3);
    request.DefaultExtension = ParamText(run, 5);
    request.InitialFolder = ParamPath(run, 6);
    request.Filter = ParamLocalized(run, 7, 2);
    AskUser(run, 4, [&] {
        std::wstring file;
        BrowseForFile(request, run.ModelessPageWindow, file);
        return file;
    });
}

constexpr TCommandEntry kPromptCommands[] = {
    {L"Prompt for Text", PromptForText},
    {L"Browse for Folder", BrowseForFolderCommand},
    {L"Browse for File", BrowseForFileCommand},
};

}  // namespace

std::span<const TCommandEntry> PromptCommands() { return kPromptCommands; }

}  // namespace kf
