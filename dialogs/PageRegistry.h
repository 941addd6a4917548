#pragma once
// The dialog runtime's front: it starts and ends the runtime and keeps every
// wizard page in a registry keyed by page name (names without regard to
// case), hands out the live page form for a name and reloads a page whose
// form is not loaded. The main block registers one page for every
// "Display Dialog" line under the line's 0-based index.
#include <cstdint>
#include <string>

namespace kf {

class TPoolTemplate;

// The dialog folder (the support folder) with a trailing backslash.
const std::wstring& DialogFolder();

void InitDialogRuntime(const std::wstring& dialogFolder);
void FreeDialogRuntime();

// Creates the page form of FormFile under Name (replacing an earlier page of
// that name, which keeps its index and now reloads from the new file) and
// reads its rules from FormFile + ".zovf". The page's window handle, or -1
// when the form could not be built; a missing rules file raises.
intptr_t RegisterDialogPage(const std::wstring& name, const std::wstring& formFile);
// The same without making the page's window: true when the form was built.
// The setup's preload builds every page and reads its rules before the
// script runs (a broken page is reported then), and leaves each window for
// the page's first use, so that the first page waits for its own window only.
bool PreloadDialogPage(const std::wstring& name, const std::wstring& formFile);

// The loaded page form of Name, its window made; an unloaded one is reloaded
// after freeing a page that is not on screen. Null for an unknown name or
// when no page can be freed (or the reload keeps failing).
TPoolTemplate* GetDialogPage(const std::wstring& name, bool retry = true);
// GetDialogPage, or an EEngineError that names the page's form file and
// why it could not be built.
TPoolTemplate& RequireDialogPage(const std::wstring& name);
// RequireDialogPage without making a window the page does not have yet: a
// page is prepared and then shown with a window made anew, so its first
// showing makes its window once, after the preparation.
TPoolTemplate& RequirePageForm(const std::wstring& name);

// The page being shown (empty when none); set and cleared by page display.
const std::wstring& GetCurrentPageName();
void SetCurrentPageName(const std::wstring& name);

// The page form shown last, never freed to make room for a reload.
TPoolTemplate* ShownPage();
void SetShownPage(TPoolTemplate* page);

// Test support: frees the form of a page (as a reload would) so that the
// next GetDialogPage loads it again.
void UnloadDialogPage(const std::wstring& name);

}  // namespace kf
