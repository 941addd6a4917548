#pragma once
// What the main block calls of the parts built elsewhere: the archive
// requests (the payload and extraction mode), the splash and start-up window,
// the page registry's preload and the script run. The setup executable's
// entry binds the real ones; tests bind fakes.
#include "engine/core/CompiledScript.h"
#include "engine/core/TextList.h"

#include <windows.h>

#include <functional>
#include <string>

namespace kf {

// The first argument that makes the process an out-of-process extractor.
inline constexpr std::wstring_view kExtractionModeArgument = L"OutOfProcessExtract";

// Extracts every member of Archive into TargetFolder, overwriting: true on
// success, else false with the error text.
using PayloadExtractor =
    std::function<bool(const std::wstring& archive, const std::wstring& targetFolder, std::wstring& errorText)>;
// Extraction mode on the request file at RequestPath; the result is the
// process exit code.
using ExtractionModeRunner = std::function<int(const std::wstring& requestPath)>;

// The splash and the start-up window, shown while the payload is extracted
// (on a second thread, while they are shown) and the pages are
// preloaded.
class IStartupWindows {
public:
    virtual ~IStartupWindows() = default;
    // Makes both at their places, the start-up window's own window included,
    // without showing them (the splash only when ExeFolder holds "setup.bmp").
    virtual void Prepare(const std::wstring& exeFolder, const std::wstring& supportDir) = 0;
    // Writes the start-up window's logo into SupportDir when it shows one.
    // Called on the extraction's thread before the payload, whose own logo
    // replaces it; it touches no window.
    virtual void WriteLogo(const std::wstring& supportDir) = 0;
    // Shows both (the splash only when ExeFolder holds "setup.bmp"), made
    // first unless Prepare made them.
    virtual void Show(const std::wstring& exeFolder, const std::wstring& supportDir) = 0;
    // The start-up window, owner of the start-up error boxes; null when none.
    virtual HWND Window() const = 0;
    virtual void ReloadLogo(const std::wstring& pngFile) = 0;
    // Minimum 0, maximum Count, position 1, painted.
    virtual void SetProgressRange(int count) = 0;
    // Position + 1; paints the start-up window and a visible splash.
    virtual void StepProgress() = 0;
    // Hides and frees the start-up window and a visible splash.
    virtual void Close() = 0;
};

// The dialog page runtime as far as the preload needs it.
class IDialogPreloader {
public:
    virtual ~IDialogPreloader() = default;
    virtual void InitDialogRuntime(const std::wstring& dialogFolder) = 0;
    // -1 when the page's form could not be built, else its window handle,
    // or 0 when the window is left for the page's first showing; a missing
    // side file raises.
    virtual intptr_t RegisterDialogPage(const std::wstring& pageName, const std::wstring& formFile) = 0;
    // Frees every page and the runtime's forms; nothing when none is left.
    virtual void FreeDialogRuntime() = 0;
};

// The script-run step: the interpreter and the end-of-run steps after it.
class IScriptRunner {
public:
    virtual ~IScriptRunner() = default;
    virtual void RunSetupScript(ScriptLists& lists, const ListSet& listSet, const std::wstring& packagePath) = 0;
};

struct TStartupServices {
    PayloadExtractor ExtractPayload;
    ExtractionModeRunner RunExtractionMode;
    IStartupWindows* Windows = nullptr;  // none: nothing is shown
    IDialogPreloader* Preloader = nullptr;
    IScriptRunner* Runner = nullptr;
};

}  // namespace kf
