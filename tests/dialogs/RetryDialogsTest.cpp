// The retry and proxy questions, answered by window messages from a second
// thread while the test's thread runs the question, as a user would; a
// screenshot of each kind is saved beside the test program.
#include "dialogs/RetryDialogs.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "tests/dialogs/driver/WizardDriver.h"
#include "tests/engine/RecordingTaskbar.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace kf::test {
namespace {

const std::wstring kShotFolder = std::wstring(KF_BUILT_FIXTURES) + L"\\..";

class RetryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        SetTaskbarButton(&taskbar_);
        GlobalVariables().SetItem(L"PROGRESSMODE", L"NORMAL");
    }
    void TearDown() override {
        SetTaskbarButton(nullptr);
        SetSilent(false);
    }

    // Runs Question on this thread while Steps answer it from another.
    bool Answered(const std::function<bool()>& question, const std::function<void(const TWizardDriver&)>& steps) {
        std::thread user([&] {
            try {
                steps(TWizardDriver(GetCurrentProcessId()));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
        bool answer = question();
        user.join();
        return answer;
    }

    TRecordingTaskbar taskbar_;
};

HWND Button(const TWizardDriver& user, HWND form, std::wstring_view caption) {
    return user.Child(form, L"Button", caption);
}

// The moniker's download keeps no part to resume: the question offers the
// new copy only.
TEST_F(RetryDialogs, TheUsersChoiceComesBackAndTheProgressModeIsRestored) {
    EXPECT_TRUE(Answered([&] { return AskRetryDownload(nullptr); },
                         [](const TWizardDriver& user) {
                             HWND form = user.WaitForPage(L"Retry Download?");
                             EXPECT_EQ(GetScriptVariable(L"PROGRESSMODE"), L"PAUSE");
                             HWND resume = Button(user, form, L"Try to &resume the broken download?");
                             HWND newCopy = Button(user, form, L"Download a &new copy of the data instead?");
                             EXPECT_FALSE(IsWindowEnabled(resume));
                             EXPECT_EQ(SendMessageW(newCopy, BM_GETCHECK, 0, 0), BST_CHECKED);
                             user.Screenshot(form, kShotFolder + L"\\retry-download.png");
                             user.Click(Button(user, form, L"&OK"));
                         }));
    EXPECT_EQ(GetScriptVariable(L"PROGRESSMODE"), L"NORMAL");

    bool fresh = true;
    EXPECT_TRUE(Answered([&] { return AskRetryExtraction(nullptr, fresh); },
                         [](const TWizardDriver& user) {
                             HWND form = user.WaitForPage(L"Retry Extraction?");
                             user.Click(Button(user, form, L"Try to &extract the existing download data again."));
                             user.Screenshot(form, kShotFolder + L"\\retry-extraction.png");
                             user.Click(Button(user, form, L"&OK"));
                         }));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(GetScriptVariable(L"PROGRESSMODE"), L"NORMAL");

    EXPECT_FALSE(Answered([&] { return AskRetryExtraction(nullptr, fresh); },
                          [](const TWizardDriver& user) {
                              user.PressKey(user.WaitForPage(L"Retry Extraction?"), VK_ESCAPE);
                          }))
        << "Escape cancels";
}

// Nobody answers: after the (shortened) time the download starts again,
// and the extraction downloads afresh whatever was chosen.
TEST_F(RetryDialogs, AnUnansweredQuestionGoesOnByItself) {
    EXPECT_TRUE(AskRetryDownload(nullptr, 50));
    bool fresh = false;
    EXPECT_TRUE(Answered([&] { return AskRetryExtraction(nullptr, fresh, 3000); },
                         [](const TWizardDriver& user) {
                             HWND form = user.WaitForPage(L"Retry Extraction?");
                             user.Click(Button(user, form, L"Try to &extract the existing download data again."));
                         }));
    EXPECT_TRUE(fresh);
}

TEST_F(RetryDialogs, TheProxyQuestionShowsTheLastValuesAndMasksThePassword) {
    TProxySettings proxy{L"proxy.example", L"8080", L"alice", L"secret"};
    EXPECT_TRUE(Answered([&] { return AskProxyRetry(nullptr, proxy); },
                         [](const TWizardDriver& user) {
                             HWND form = user.WaitForPage(L"Retry Download?");
                             HWND server = user.Child(form, L"Edit", L"proxy.example");
                             HWND password = user.Child(form, L"Edit", L"secret");
                             EXPECT_TRUE(GetWindowLongPtrW(password, GWL_STYLE) & ES_PASSWORD);
                             EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), L'*');
                             user.Type(server, L"other.example");
                             user.Screenshot(form, kShotFolder + L"\\proxy.png");
                             user.Click(Button(user, form, L"&Yes"));
                         }));
    EXPECT_EQ(proxy.Server, L"other.example");
    EXPECT_EQ(proxy.Password, L"secret");

    EXPECT_FALSE(Answered([&] { return AskProxyRetry(nullptr, proxy); },
                          [](const TWizardDriver& user) {
                              HWND form = user.WaitForPage(L"Retry Download?");
                              user.Type(user.Child(form, L"Edit", L"other.example"), L"dropped.example");
                              user.Click(Button(user, form, L"&No"));
                          }));
    EXPECT_EQ(proxy.Server, L"other.example") << "No keeps the settings";
}

TEST_F(RetryDialogs, ASilentRunShowsNothingAndGivesUp) {
    SetSilent(true);
    bool choice = true;
    TProxySettings proxy{L"p", L"1", L"u", L"pw"};
    EXPECT_FALSE(AskRetryDownload(nullptr, 0));
    EXPECT_FALSE(AskRetryExtraction(nullptr, choice, 0));
    EXPECT_FALSE(AskProxyRetry(nullptr, proxy));
    EXPECT_EQ(proxy.Server, L"p");
}

}  // namespace
}  // namespace kf::test
