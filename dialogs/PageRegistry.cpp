#include "dialogs/PageRegistry.h"

#include <memory>
#include <vector>

#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRules.h"
#include "dialogs/ServiceForm.h"
#include "dialogs/Transition.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/Taskbar.h"
#include "ui/Application.h"
#include "workers/WorkerWatchdogs.h"

namespace kf {

namespace {

struct TPageSlot {
    std::wstring Name;  // upper-cased
    std::wstring FormFile;
    std::unique_ptr<TPoolTemplate> Page;
    std::wstring LoadError;  // why the form could not be built last time
};

struct TDialogRuntime {
    std::wstring DialogFolder;
    std::vector<TPageSlot> Pages;  // a page's index never changes
    std::wstring CurrentPageName;
    TPoolTemplate* ShownPage = nullptr;
};

TDialogRuntime& Runtime() {
    static TDialogRuntime runtime;
    return runtime;
}

TPageSlot* FindSlot(const std::wstring& name) {
    std::wstring key = UpperCase(name);
    for (TPageSlot& slot : Runtime().Pages)
        if (slot.Name == key) return &slot;
    return nullptr;
}

void FreePage(TPageSlot& slot) {
    if (!slot.Page) return;
    if (slot.Page->HandleAllocated()) ShowWindow(slot.Page->Handle(), SW_HIDE);
    if (Runtime().ShownPage == slot.Page.get()) Runtime().ShownPage = nullptr;
    if (ImageListPool().PendingForm == slot.Page.get()) ImageListPool().PendingForm = nullptr;
    slot.Page.reset();
    Application().ProcessMessages();
}

// Builds the page form of the slot and reads its rules; a form that cannot
// be built leaves the slot empty (false), a rules file that cannot be read
// raises after the form is kept.
bool LoadSlot(TPageSlot& slot) {
    TCurrentFolderFrame folder(ExtractFilePath(slot.FormFile));
    try {
        slot.Page = std::make_unique<TPoolTemplate>(slot.FormFile);
    } catch (const EEngineError& e) {
        slot.LoadError = e.Message();
        return false;
    } catch (const std::exception& e) {
        slot.LoadError = Utf8ToWide(e.what());
        return false;
    }
    slot.LoadError.clear();
    slot.Page->Rules = LoadPageRulesFile(slot.FormFile);
    return true;
}

bool IsOnScreen(const TPoolTemplate& page) {
    TPoolTemplate& form = const_cast<TPoolTemplate&>(page);
    return &page == Runtime().ShownPage || (form.HandleAllocated() && form.Handle() == ModelessPageWindow());
}

// Frees the first loaded page that is not on screen; false when none is.
bool FreeOtherPage(const TPageSlot& wanted) {
    for (TPageSlot& slot : Runtime().Pages) {
        if (&slot == &wanted || !slot.Page || IsOnScreen(*slot.Page)) continue;
        FreePage(slot);
        return true;
    }
    return false;
}

}  // namespace

const std::wstring& DialogFolder() { return Runtime().DialogFolder; }
const std::wstring& GetCurrentPageName() { return Runtime().CurrentPageName; }
void SetCurrentPageName(const std::wstring& name) { Runtime().CurrentPageName = name; }
TPoolTemplate* ShownPage() { return Runtime().ShownPage; }
void SetShownPage(TPoolTemplate* page) { Runtime().ShownPage = page; }

void InitDialogRuntime(const std::wstring& dialogFolder) {
    TDialogRuntime& runtime = Runtime();
    runtime.DialogFolder = IncludeTrailingBackslash(dialogFolder);
    runtime.Pages.clear();
    runtime.CurrentPageName.clear();
    runtime.ShownPage = nullptr;
    RecentreNextPage();
    ImageListPool();
    WorkerWatchdogs();
    OverrideScriptVariable(L"VRYN_IsCancelled", L"FALSE", L"ShowDesign");
}

void FreeDialogRuntime() {
    TDialogRuntime& runtime = Runtime();
    for (TPageSlot& slot : runtime.Pages) {
        if (slot.Page && slot.Page->HandleAllocated()) EnableFormTransitions(slot.Page->Handle());
        slot.Page.reset();
    }
    runtime.Pages.clear();
    runtime.ShownPage = nullptr;
    runtime.CurrentPageName.clear();
    FreeImageListPool();
    FreeWorkerWatchdogs();
    ClearTextCache();
}

bool PreloadDialogPage(const std::wstring& name, const std::wstring& formFile) {
    TPageSlot* slot = FindSlot(name);
    if (slot) {
        FreePage(*slot);
    } else {
        Runtime().Pages.push_back({UpperCase(name), L"", nullptr, L""});
        slot = &Runtime().Pages.back();
    }
    slot->FormFile = formFile;
    return LoadSlot(*slot);
}

intptr_t RegisterDialogPage(const std::wstring& name, const std::wstring& formFile) {
    if (!PreloadDialogPage(name, formFile)) return -1;
    return reinterpret_cast<intptr_t>(FindSlot(name)->Page->Handle());
}

namespace {

// The loaded page form of Name, its window made when MakeWindow; see
// GetDialogPage.
TPoolTemplate* LoadedPage(const std::wstring& name, bool retry, bool makeWindow) {
    TPageSlot* slot = FindSlot(name);
    if (!slot) return nullptr;
    if (slot->Page) {
        if (makeWindow) slot->Page->HandleNeeded();
        return slot->Page.get();
    }
    if (!FreeOtherPage(*slot)) return nullptr;
    if (retry) {
        if (TPoolTemplate* page = LoadedPage(name, false, makeWindow)) return page;
    }
    if (!LoadSlot(*slot)) return LoadedPage(name, true, makeWindow);
    return slot->Page.get();
}

TPoolTemplate& RequireLoadedPage(const std::wstring& name, bool makeWindow) {
    if (TPoolTemplate* page = LoadedPage(name, true, makeWindow)) return *page;
    std::wstring message = L"The dialog page \"" + name + L"\" cannot be loaded";
    if (const TPageSlot* slot = FindSlot(name)) {
        message += L" from \"" + ExtractFileName(slot->FormFile) + L"\"";
        if (!slot->LoadError.empty()) message += L": " + slot->LoadError;
    }
    throw EEngineError(message + L".");
}

}  // namespace

TPoolTemplate* GetDialogPage(const std::wstring& name, bool retry) { return LoadedPage(name, retry, true); }

TPoolTemplate& RequireDialogPage(const std::wstring& name) { return RequireLoadedPage(name, true); }

TPoolTemplate& RequirePageForm(const std::wstring& name) { return RequireLoadedPage(name, false); }

void UnloadDialogPage(const std::wstring& name) {
    if (TPageSlot* slot = FindSlot(name)) FreePage(*slot);
}

}  // namespace kf
