// "MessageBalloon" with a text the shell's balloon cannot hold: the engine
// draws the balloon itself, for the script's time.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/ServiceForm.h"
#include "tests/MessagePumping.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/ui/RecordingTrayShell.h"

namespace kf::test {
namespace {

class BalloonCommandTest : public testing::Test {
protected:
    BalloonCommandTest() {
        BalloonManager().SecondLength = 5;
        ImageListPool().TrayEx().FindAnchor = [](HWND, UINT) { return TBalloonAnchor{}; };
        ImageListPool().TrayEx().FadeEffect = false;
    }
    ~BalloonCommandTest() override {
        FreeImageListPool();
        BalloonManager().SecondLength = 1000;
    }
    bool ShellBalloonShown() const {
        for (const auto& call : shell.Calls)
            if (call.Data.uFlags & NIF_INFO) return true;
        return false;
    }
    TRecordingTrayShell shell;
    TScriptRunner runner;
};

TEST_F(BalloonCommandTest, ALongTextShowsInTheEnginesBalloonForTheScriptsTime) {
    const std::wstring text(300, L'w');
    runner.RunLines({{L"MessageBalloon", {L"Copied", text, L"1", L"10"}}});
    EXPECT_FALSE(ShellBalloonShown());
    ASSERT_NE(BalloonManager().Window(), nullptr);
    EXPECT_EQ(ImageListPool().TrayEx().InfoText, text);
    EXPECT_EQ(ImageListPool().TrayEx().InfoFlags, TSxTrayIconInfoFlags::niifWarning);
    EXPECT_TRUE(PumpMessagesUntil([] { return !BalloonManager().Window(); })) << "ten short seconds later";
}

TEST_F(BalloonCommandTest, ATextTheShellHoldsShowsInTheShellsBalloon) {
    runner.RunLines({{L"MessageBalloon", {L"Copied", std::wstring(255, L'w'), L"0", L"10"}}});
    EXPECT_TRUE(ShellBalloonShown());
    EXPECT_EQ(BalloonManager().Window(), nullptr);
}

}  // namespace
}  // namespace kf::test
