// Windows Installer's messages: the progress fields, the running position,
// the boxes (and a silent run's answers) and the cancel.
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MessageBoxSeam.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "workers/MsiExternalUi.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr UINT kProgress = 0x0A000000;

TEST(MsiProgress, ParsesTheFields) {
    struct TCase {
        const wchar_t* Text;
        int64_t Fields[4];
    } cases[] = {
        {L"1: 0 2: 1000 3: 0 4: 0 ", {0, 1000, 0, 0}},
        {L"1: 2 2: 250 ", {2, 250, 0, 0}},
        {L"1: 3 2: 18446744073709551611 ", {3, -5, 0, 0}},  // beyond 63 bits: as the installer's signed field
        {L"1: 1 x: 5", {1, 0, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"5: 1", {0, 0, 0, 0}},
        {L"4: 7 1: 8", {7, 8, 0, 0}},  // the label's digit is checked, not used
    };
    for (const TCase& c : cases) {
        const TMsiProgressFields parsed = ParseProgressFields(c.Text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(parsed.Field[i], c.Fields[i]) << c.Text << " field " << i + 1;
    }
}

TEST(MsiProgress, RunningPosition) {
    struct TStep {
        const wchar_t* Message;
        int64_t Position, Total;
    };
    const TStep forward[] = {{L"1: 0 2: 1000 3: 0 4: 0", 0, 1000}, {L"1: 2 2: 250", 250, 1000},
                             {L"1: 3 2: 18446744073709551516", 250, 1100}, {L"", 250, 1100},
                             {L"1: 0 2: -40", 0, 1100}};
    TMsiProgressState state;
    for (const TStep& step : forward) {
        state.ApplyProgress(step.Message);
        EXPECT_EQ(state.Position, step.Position) << step.Message;
        EXPECT_EQ(state.Total, step.Total) << step.Message;
    }
    state.ApplyProgress(L"1: 0 2: 500 3: 1");  // rollback counts backwards
    state.ApplyProgress(L"1: 2 2: 100");
    EXPECT_EQ(state.Position, -100);
    state.ApplyProgress(L"1: 1 2: 30 3: 1");  // each action-data message moves 30
    state.ApplyActionData(L"file.txt");
    EXPECT_EQ(state.Position, -70);
    EXPECT_EQ(state.ActionText, L"file.txt");
    state.ApplyActionStart(L"12:00:01: InstallFiles. Copying new files");
    EXPECT_EQ(state.ActionText, L"Copying new files");
    state.ApplyActionStart(L"no dot here");
    EXPECT_EQ(state.ActionText, L"no dot here");
}

class MsiMessages : public ::testing::Test {
protected:
    MsiMessages() { previous_ = SetMessageBoxSeam(&boxes); }
    ~MsiMessages() override {
        SetMessageBoxSeam(previous_);
        kf::MsiUi().SuppressBoxes = false;
        GlobalVariables().SetItem(L"VRYN_thCancelled", L"FALSE");
    }
    TRecordingMessageBoxes boxes;

private:
    IMessageBoxSeam* previous_;
};

TEST_F(MsiMessages, BoxesAndSilentAnswers) {
    kf::MsiUi().Caption = L"Kite Setup";
    struct TCase {
        UINT Type;
        int Shown, Silent;
        const wchar_t* Heading;
    } cases[] = {
        {0x00000000, IDOK, 0, L"Fatal Error\r\r"}, {0x01000000 | MB_RETRYCANCEL, IDRETRY, 1, L"Error\r\r"},
        {0x02000000, IDOK, 1, L"Warning\r\r"},     {0x03000000 | MB_YESNO, IDYES, 1, L""},
        {0x07000000, IDOK, 1, L"Out of Disk Space\r\r"}, {0x04000000, 1, 1, nullptr},
        {0x06000000, 0, 0, nullptr},                {0x0B000000, 1, 1, nullptr},
        {0x1F000000, 0, 0, nullptr},
    };
    for (const TCase& c : cases) {
        boxes.Shown.clear();
        boxes.Answer = c.Shown;
        kf::MsiUi().SuppressBoxes = false;
        EXPECT_EQ(HandleMsiMessage(c.Type, L"the message", nullptr), c.Shown) << std::hex << c.Type;
        if (c.Heading) {
            ASSERT_EQ(boxes.Shown.size(), 1u) << std::hex << c.Type;
            EXPECT_EQ(boxes.Shown[0].Text, std::wstring(c.Heading) + L"the message");
            EXPECT_EQ(boxes.Shown[0].Caption, L"Kite Setup");
            EXPECT_EQ(boxes.Shown[0].Style & 0xF, c.Type & 0xF) << "the installer's buttons";
        } else {
            EXPECT_TRUE(boxes.Shown.empty());
        }
        boxes.Shown.clear();
        kf::MsiUi().SuppressBoxes = true;
        EXPECT_EQ(HandleMsiMessage(c.Type, L"the message", nullptr), c.Silent) << std::hex << c.Type;
        EXPECT_TRUE(boxes.Shown.empty());
    }
    kf::MsiUi().SuppressBoxes = false;
    HandleMsiMessage(0x01000000, L"Disk full.", nullptr);
    EXPECT_EQ(kf::MsiUi().LastErrorMessage, L"Disk full.");
}

TEST_F(MsiMessages, FilesInUseAnswers) {
    const std::pair<int, int> answers[] = {{IDYES, 1}, {IDNO, 5}, {IDCANCEL, 2}};
    for (auto [answer, result] : answers) {
        boxes.Answer = answer;
        EXPECT_EQ(HandleMsiMessage(0x19000000, L"app.exe", nullptr), result);
        EXPECT_EQ(HandleFilesInUse(L"Close these:", {L"App", L"1234", L"", L"Other"}), result);
    }
    EXPECT_EQ(boxes.Shown.back().Text, L"Files in Use\r\rClose these:\rApp\rOther");
    EXPECT_EQ(boxes.Shown.back().Style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING));
    kf::MsiUi().SuppressBoxes = true;
    EXPECT_EQ(HandleFilesInUse(L"Close these:", {}), 1);
}

TEST_F(MsiMessages, ProgressIsPublishedAndACancelStopsTheNextMessage) {
    HandleMsiMessage(kProgress, L"1: 0 2: 1000 3: 0 4: 0", MsiProgressCallback);
    EXPECT_EQ(HandleMsiMessage(kProgress, L"1: 2 2: 250", MsiProgressCallback), 1);
    EXPECT_EQ(GlobalVariables().GetItem(L"VRYN_thProgress"), L"250");
    EXPECT_EQ(GlobalVariables().GetItem(L"VRYN_thMax"), L"1000");
    EXPECT_EQ(GlobalVariables().GetItem(L"VRYN_thMin"), L"0");
    for (const wchar_t* cancelled : {L"TRUE", L"false", L""}) {
        GlobalVariables().SetItem(L"VRYN_thCancelled", cancelled);
        EXPECT_EQ(HandleMsiMessage(0x04000000, L"info", MsiProgressCallback), IDCANCEL) << cancelled;
    }
}

}  // namespace
}  // namespace kf::test
