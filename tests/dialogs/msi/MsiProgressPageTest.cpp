// The road of a Windows Installer run through a page shown without waiting:
// the installer's progress on the page's bar (a screenshot part-way), and
// the page's cancel reaching the installer, which rolls its work back.
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MainThreadCalls.h"
#include "tests/MessagePumping.h"
#include "tests/dialogs/PageFixture.h"
#include "ui/ComCtrls.h"
#include "ui/Screenshot.h"
#include "workers/MsiExternalUi.h"
#include "workers/MsiInstaller.h"
#include "workers/MsiThread.h"

#include <msi.h>

#include <functional>

namespace kf::test {
namespace {

constexpr wchar_t kProduct[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E11}";

// The real installer; after the first message for which When holds, the
// worker hands Hold to the main thread and goes on after it ran. The
// answer to the message after that is kept.
class THoldingInstaller : public IMsiInstaller {
public:
    using TWhen = std::function<bool(UINT type, const std::wstring& message)>;
    THoldingInstaller(IMsiInstaller& real, TWhen when, std::function<void()> hold) : real_(real) {
        current = this;
        when_ = std::move(when);
        hold_ = std::move(hold);
        held_ = false;
        AnswerAfterHold = -1;
    }
    int QueryProductState(const std::wstring& code) override { return real_.QueryProductState(code); }
    void EnableLog(DWORD mode, const std::wstring& file) override { real_.EnableLog(mode, file); }
    void UseExternalUi(DWORD filter) override {
        real_.UseExternalUi(filter);
        MsiSetExternalUIW(Holding, filter, reinterpret_cast<void*>(&MsiProgressCallback));
    }
    UINT InstallProduct(const std::wstring& package, const std::wstring& line) override {
        return real_.InstallProduct(package, line);
    }
    UINT ApplyPatch(const std::wstring& patch, const std::wstring& line) override { return real_.ApplyPatch(patch, line); }
    void AddPatchSource(const std::wstring& code, const std::wstring& user, const std::wstring& folder) override {
        real_.AddPatchSource(code, user, folder);
    }
    UINT RemoveInSession(const std::wstring& package, const std::vector<TMsiSessionProperty>& properties,
                         const std::function<bool(UINT)>& again, bool& rebootNeeded) override {
        return real_.RemoveInSession(package, properties, again, rebootNeeded);
    }
    static inline INT AnswerAfterHold = -1;

private:
    static INT CALLBACK Holding(LPVOID context, UINT type, LPCWSTR message) {
        const INT answer = MsiUIHandler(context, type, message);
        if (current->held_ && AnswerAfterHold == -1) AnswerAfterHold = answer;
        if (!current->held_ && current->when_(type & 0xFF000000u, message ? message : L"")) {
            current->held_ = true;
            RunOnMainThread(current->hold_);
        }
        return answer;
    }
    static inline THoldingInstaller* current = nullptr;
    IMsiInstaller& real_;
    TWhen when_;
    std::function<void()> hold_;
    bool held_ = false;
};

class MsiProgressPage : public PageTest {
protected:
    std::wstring previousSupport;
    void SetUp() override {
        PageTest::SetUp();
        Engine().Script.ProductCode = kProduct;
        for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"})
            GlobalVariables().SetItem(name, L"FALSE");
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        PrepareDialogPage(L"0");
        std::wstring action;
        ShowDialogPage(L"0", action, false);
        page = GetDialogPage(L"0");
        bar = dynamic_cast<TProgressBar*>(page->FindComponent(L"Bar"));
        CreateDirectoryW((folder / L"setup").c_str(), nullptr);
        request.PackagePath = folder / L"setup\\setup.msi";
        CopyFileW(BuiltFixture(L"package.msi").c_str(), request.PackagePath.c_str(), FALSE);
        request.ProductCode = kProduct;
        request.DataDir = folder / L"setup\\data\\";
        request.Variables = ToCommaText({L"TITLE", L"Kite"});
        request.PageWindow = page->Handle();
        // The run hands the installer its property file in its support folder.
        CreateDirectoryW((folder / L"support").c_str(), nullptr);
        previousSupport = std::exchange(Engine().SupportDir, (folder / L"support") + L"\\");
    }
    void TearDown() override {
        Engine().SupportDir = previousSupport;
        HideDialogPage(L"temp");
        GlobalVariables().SetItem(L"VRYN_IsCancelled", L"FALSE");
        GlobalVariables().SetItem(L"VRYN_thCancelled", L"FALSE");
        PageTest::TearDown();
    }
    int Run(THoldingInstaller::TWhen when, std::function<void()> hold) {
        THoldingInstaller holding(MsiInstaller(), std::move(when), std::move(hold));
        IMsiInstaller* previous = SetMsiInstaller(&holding);
        std::wstring error;
        const int code = RunMsiThreadAndWait(request, error);
        SetMsiInstaller(previous);
        return code;
    }
    TPoolTemplate* page = nullptr;
    TProgressBar* bar = nullptr;
    TMsiRunRequest request;
};

TEST_F(MsiProgressPage, TheBarFollowsTheInstallerPartWay) {
    long long position = 0, maximum = 0;
    // Once a report has moved the position part-way.
    auto partWay = [](UINT type, const std::wstring&) {
        const TMsiProgressState& progress = MsiUi().Progress;
        return type == INSTALLMESSAGE_PROGRESS && progress.Position > 0 && progress.Position < progress.Total;
    };
    const int code = Run(partWay, [&] {
        // What the installer reported last, as the page shows it after its refresh.
        TryTextToInt(GlobalVariables().GetItem(L"VRYN_thProgress"), position);
        TryTextToInt(GlobalVariables().GetItem(L"VRYN_thMax"), maximum);
        EXPECT_TRUE(test::PumpMessagesUntil([&] { return bar->Position() == position && bar->Max() == maximum; }));
        RedrawWindow(page->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveWindowScreenshot(page->Handle(), BuiltFixture(L"..\\msi-progress-page.png"));
    });
    EXPECT_EQ(code, kMsiRunSucceeded);
    EXPECT_GT(position, 0);
    EXPECT_LT(position, maximum);
    EXPECT_EQ(MsiQueryProductStateW(kProduct), INSTALLSTATE_DEFAULT);
    request.Install = false;
    std::wstring error;
    EXPECT_EQ(RunMsiThreadAndWait(request, error), kMsiRunSucceeded) << error;
}

// The page's cancel (as its cancel control sets it) reaches the installer
// through the once-a-second refresh: its next message is answered with a
// cancel, and Windows Installer rolls back what it placed. (Wine's installer
// goes on after a cancel answer: there the run completes, and is reported
// as the success it then is.)
TEST_F(MsiProgressPage, ThePagesCancelReachesTheInstaller) {
    auto installFiles = [](UINT type, const std::wstring& message) {
        return type == INSTALLMESSAGE_ACTIONSTART && message.find(L"InstallFiles") != std::wstring::npos;
    };
    const int code = Run(installFiles, [&] {
        GlobalVariables().SetItem(L"VRYN_IsCancelled", L"TRUE");
        EXPECT_TRUE(test::PumpMessagesUntil([] { return GlobalVariables().GetItem(L"VRYN_thCancelled") == L"TRUE"; }));
    });
    EXPECT_EQ(THoldingInstaller::AnswerAfterHold, IDCANCEL);
    const bool installed = MsiQueryProductStateW(kProduct) == INSTALLSTATE_DEFAULT;
    EXPECT_EQ(code, installed ? kMsiRunSucceeded : kMsiRunCancelledFailed) << "never success for a rolled-back run";
    if (!installed) return;
    GlobalVariables().SetItem(L"VRYN_thCancelled", L"FALSE");
    GlobalVariables().SetItem(L"VRYN_IsCancelled", L"FALSE");
    request.Install = false;
    std::wstring error;
    EXPECT_EQ(RunMsiThreadAndWait(request, error), kMsiRunSucceeded) << error;
}

}  // namespace
}  // namespace kf::test
