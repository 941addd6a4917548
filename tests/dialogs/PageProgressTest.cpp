#include <gtest/gtest.h>

#include <thread>

#include "PageFixture.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageProgress.h"
#include "engine/core/MessageTable.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "tests/MessagePumping.h"
#include "tests/engine/RecordingTaskbar.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Label.h"
#include "ui/Screenshot.h"
#include "workers/ArchiveRequests.h"
#include "workers/ArchiveThreads.h"
#include "workers/Watchdog.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"

using namespace kf;
using namespace kf::test;

namespace {

// A page shown without waiting, as the script shows its progress page.
class PageProgress : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        SetTaskbarButton(&taskbar);
        for (const wchar_t* name : {L"PROGRESSMODE", L"CUSTOM_TASKBAR_PROGRESS_ENABLED", L"PERCENT"})
            DeleteScriptVariable(name);
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        PrepareDialogPage(L"0");
        std::wstring action;
        ShowDialogPage(L"0", action, false);
        page = GetDialogPage(L"0");
        bar = dynamic_cast<TProgressBar*>(page->FindComponent(L"Bar"));
        percent = dynamic_cast<TProgressBar*>(page->FindComponent(L"Percent"));
        status = dynamic_cast<TStaticText*>(page->FindComponent(L"Status"));
    }
    void TearDown() override {
        WorkerBusy = false;
        HideDialogPage(L"temp");
        SetTaskbarButton(nullptr);
        PageTest::TearDown();
    }
    template <typename Done>
    bool PumpUntil(Done done) {
        return test::PumpMessagesUntil(done);
    }

public:
    // Called by the archive worker's window at half way.
    void ShowHalfWay();

protected:
    TRecordingTaskbar taskbar;
    TPoolTemplate* page = nullptr;
    TProgressBar* bar = nullptr;
    TProgressBar* percent = nullptr;
    TStaticText* status = nullptr;
};

}  // namespace

TEST_F(PageProgress, TheOnceASecondRefreshFollowsABusyWorker) {
    WorkerBusy = true;
    std::thread worker([] { ReportThreadProgress(L"Copying files", 30, 60, 0); });
    worker.join();
    OverrideScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"test");
    ASSERT_TRUE(PumpUntil([&] { return bar->Position() == 30; }));
    EXPECT_EQ(bar->Max(), 60);
    EXPECT_EQ(status->Text(), L"Copying files");
    EXPECT_EQ(GetScriptVariable(L"VRYN_thCancelled"), L"TRUE");
    EXPECT_EQ(taskbar.Values.back(), (std::pair<uint64_t, uint64_t>{30, 60}));

    // Without a busy worker a tick refreshes nothing.
    WorkerBusy = false;
    ReportThreadProgress(L"Idle", 10, 60, 0);
    page->Timer1Timer(nullptr);
    EXPECT_EQ(bar->Position(), 30);
    EXPECT_EQ(status->Text(), L"Copying files");
}

TEST_F(PageProgress, SixtyFourBitRangesAreScaledToTheControls) {
    OverrideScriptVariable(L"VRYN_thProgressText", L"big", L"test");
    OverrideScriptVariable(L"VRYN_thMax", L"6442450941", L"test");  // three times the 32-bit maximum
    OverrideScriptVariable(L"VRYN_thMin", L"0", L"test");
    OverrideScriptVariable(L"VRYN_thProgress", L"3221225470", L"test");
    UpdateDialogProgress(L"$VRYN$", true, 0, 0, 0);
    EXPECT_EQ(bar->Max(), 6442450941 / 1024);
    EXPECT_EQ(bar->Position(), 3221225470 / 1024);
    // A number that is no integer ends the reading: the rest keep the arguments.
    OverrideScriptVariable(L"VRYN_thMax", L"lots", L"test");
    UpdateDialogProgress(L"$VRYN$", false, 0, 500, 0);
    EXPECT_EQ(bar->Max(), 500);
    // A position past 32 bits or outside its range shows at the range's end;
    // a minimum past 32 bits scales the range as a whole.
    const struct {
        int64_t Position, Maximum, Minimum;
        int Shown, ShownMax, ShownMin;
    } cases[] = {
        {3221225470, 100, 0, 100, 100, 0},
        {-3221225470, 100, 0, 0, 100, 0},
        {0, 1024, -4294967296, 0, 1, -4194304},
    };
    for (const auto& c : cases) {
        UpdateDialogProgress(L"text", false, c.Position, c.Maximum, c.Minimum);
        EXPECT_EQ(bar->Position(), c.Shown) << c.Position;
        EXPECT_EQ(bar->Max(), c.ShownMax) << c.Position;
        EXPECT_EQ(bar->Min(), c.ShownMin) << c.Position;
    }
}

TEST_F(PageProgress, PercentControlsFollowTheirVariable) {
    OverrideScriptVariable(L"PERCENT", L"40", L"test");
    UpdateDialogProgress(L"text", false, 0, 100, 0);
    EXPECT_EQ(percent->Position(), 40);
    OverrideScriptVariable(L"PERCENT", L"abc", L"test");
    UpdateDialogProgress(L"text", false, 0, 100, 0);
    EXPECT_EQ(percent->Position(), 100);
    // A number past 32 bits is no wrapped percentage: it is held to 0 to 100.
    for (auto [text, shown] : {std::pair{L"4294967336", 100}, std::pair{L"-4294967256", 0}}) {
        OverrideScriptVariable(L"PERCENT", text, L"test");
        UpdateDialogProgress(L"text", false, 0, 100, 0);
        EXPECT_EQ(percent->Position(), shown) << text;
    }
}

TEST_F(PageProgress, TheTaskbarButtonShowsTheModeAndTheScriptsOwnValue) {
    struct Case {
        const wchar_t* mode;
        TTaskbarProgress last;
    };
    const Case cases[] = {{L"MARQUEE", TTaskbarProgress::Indeterminate},
                          {L"marquee", TTaskbarProgress::Normal},
                          {L"ERROR", TTaskbarProgress::Error},
                          {L"PAUSE", TTaskbarProgress::Paused}};
    for (const Case& c : cases) {
        OverrideScriptVariable(L"PROGRESSMODE", c.mode, L"test");
        UpdateDialogProgress(L"text", false, 1, 4, 0);
        EXPECT_EQ(taskbar.States.back(), c.last) << testing::PrintToString(std::wstring(c.mode));
    }
    OverrideScriptVariable(L"PROGRESSMODE", L"", L"test");
    OverrideScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_ENABLED", L"true", L"test");
    OverrideScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_PERCENT", L"30", L"test");
    OverrideScriptVariable(L"CUSTOM_TASKBAR_PROGRESS_MAX", L"60", L"test");
    UpdateDialogProgress(L"text", false, 90, 100, 0);
    EXPECT_EQ(taskbar.Values.back(), (std::pair<uint64_t, uint64_t>{30, 60}));
    EXPECT_EQ(bar->Position(), 90);
}

TEST_F(PageProgress, TheCancelRequestIsReportedAlsoWhenNothingIsShown) {
    HideDialogPage(L"temp");
    OverrideScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"test");
    SetSilent(true);
    EXPECT_TRUE(UpdateDialogProgress(L"$VRYN$", true, 0, 0, 0));
    EXPECT_EQ(GetScriptVariable(L"VRYN_thCancelled"), L"TRUE");
    SetSilent(false);
    OverrideScriptVariable(L"VRYN_IsCancelled", L"FALSE", L"test");
    EXPECT_FALSE(UpdateDialogProgress(L"$VRYN$", true, 0, 0, 0));
    EXPECT_EQ(GetScriptVariable(L"VRYN_thCancelled"), L"FALSE");
}

// A page shown without waiting and later detached (a later display left
// it) takes clicks again once its progress is refreshed.
TEST_F(PageProgress, ARefreshGivesADetachedPageItsClickHandlersBack) {
    DetachDialogPage(L"0");
    auto* next = dynamic_cast<TButton*>(page->FindComponent(L"NextButton"));
    auto* heading = dynamic_cast<TLabel*>(page->FindComponent(L"Heading"));
    ASSERT_FALSE(next->OnClick);
    UpdateDialogProgress(L"Copying", false, 10, 100, 0);
    EXPECT_TRUE(heading->OnClick);
    SendMessageW(next->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(page->PageResult, kPageResultNext);
}

namespace {

// The archive worker's window: at a report well into the extraction the
// worker waits in its progress call while the page refreshes on its own.
struct TProgressHold {
    PageProgress* Test = nullptr;
    bool Shown = false;
};
TProgressHold progressHold;

long long ReportedPercent() {
    long long percent = 0;
    return TryTextToInt(GetScriptVariable(L"PROGRESS"), percent) ? percent : 0;
}

LRESULT CALLBACK HoldingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The extraction names its members; the test before it does not.
    if (message == WM_NULL && !progressHold.Shown && ReportedPercent() >= 60 &&
        !GetScriptVariable(L"PROGRESSTEXT").starts_with(L",")) {
        progressHold.Shown = true;
        progressHold.Test->ShowHalfWay();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void PageProgress::ShowHalfWay() {
    const int32_t reported = static_cast<int32_t>(ReportedPercent());
    const std::wstring text = GetScriptVariable(L"PROGRESSTEXT");
    EXPECT_TRUE(PumpUntil([&] { return bar->Position() == reported && status->Text() == text; })) << text;
    EXPECT_TRUE(text.ends_with(L".bin, " + IntToText(reported) + L"% complete")) << text;
    RedrawWindow(page->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveWindowScreenshot(page->Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\archive-progress-page.png");
}

// An extraction by the archive worker, as "Extract 7Zip Archive" runs it:
// the shown page's once-a-second refresh puts the member and its percentage
// on the page.
TEST_F(PageProgress, AnArchiveExtractionShowsItsProgressOnThePage) {
    TempDir work;
    CreateDirectoryW((work / L"tree").c_str(), nullptr);
    // Bytes that do not compress, so that the members take their share of the way.
    uint32_t state = 1;
    for (int i = 0; i < 8; ++i) {
        std::string bytes(256 * 1024, '\0');
        for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
        WriteBytes(work / (L"tree\\part" + IntToText(i) + L".bin"), bytes);
    }
    ArchiveList include = {work / L"tree\\*"};
    std::wstring error;
    ASSERT_TRUE(CreateArchiveFiles(work / L"parts.7z", L"", L"-mx=1", 0, 0, error, &include, nullptr)) << error;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HoldingWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KfHoldingArchiveProgress";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    progressHold = {this, false};
    OverrideScriptVariable(L"VRYN_IsCancelled", L"FALSE", L"test");
    DirectExtractInputs = {window, work / L"parts.7z", work / L"out", L"", true, true, false};
    WorkerBusy = true;
    TWatchdog watchdog(DirectExtractWorker, TWatchdogKind::Rearming);
    DirectExtractWorker.Start(std::make_shared<TDirectExtractMedia>());
    WaitForWorker(DirectExtractWorker, watchdog);
    DestroyWindow(window);
    EXPECT_TRUE(progressHold.Shown);
    EXPECT_TRUE(DirectExtractOutcome.Succeeded) << DirectExtractOutcome.ErrorText;
}
