// "Prompt for Text", "Browse for Folder" and "Browse for File" in short
// scripts, with the three dialogs replaced by answering fakes.
#include "engine/core/ScriptVariables.h"
#include "engine/platform/FileBrowse.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/InputQuery.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kf::test {
namespace {

using Texts = std::vector<std::wstring>;

// Each dialog answers with Answer, or is cancelled when there is none, and
// keeps what it was asked.
class TAnsweringDialogs : public IInputBox, public IFolderPicker, public IFilePicker {
public:
    std::optional<std::wstring> Answer;
    Texts Asked;
    TFileBrowse FileRequest;

    bool Query(const std::wstring& caption, const std::wstring& prompt, HWND, std::wstring& value) override {
        Asked.push_back(caption + L"|" + prompt + L"|" + value);
        return Give(value);
    }
    bool PickFolder(std::wstring_view title, std::wstring_view start, HWND, std::wstring& path) override {
        Asked.push_back(std::wstring(title) + L"|" + std::wstring(start));
        return Give(path);
    }
    bool PickFile(const TFileBrowse& request, HWND, std::wstring& path) override {
        FileRequest = request;
        Asked.push_back(request.Title);
        return Give(path);
    }

private:
    bool Give(std::wstring& out) {
        if (Answer) out = *Answer;
        return Answer.has_value();
    }
};

class PromptCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetInputBox(&dialogs);
        SetFolderPicker(&dialogs);
        SetFilePicker(&dialogs);
    }
    void TearDown() override {
        SetInputBox(nullptr);
        SetFolderPicker(nullptr);
        SetFilePicker(nullptr);
    }
    TAnsweringDialogs dialogs;
    TScriptRunner runner;
};

const std::vector<TLine> kPrompts = {
    {L"Set Variable", {L"WHAT", L"name"}},
    {L"Prompt for Text", {L"Your $WHAT$", L"$TYPED$", L"Type your $WHAT$:"}},
    {L"Browse for Folder", {L"Pick a folder", L"$SUPPORTDIR$", L"FOLDER"}},
    {L"Browse for File", {L"Pick a file", L"", L"TRUE", L"FILE", L"txt", L"C:\\\\Data", L""}},
};

// The answer is stored (a folder with its trailing backslash); a cancelled
// dialog stores the empty text, creating the variable.
TEST_F(PromptCommandsTest, AnswersAndCancels) {
    struct TCase {
        std::optional<std::wstring> Answer;
        const wchar_t *Typed, *Folder, *File;
    } cases[] = {
        {L"C:\\Data", L"C:\\Data", L"C:\\Data\\", L"C:\\Data"},
        {L"C:\\", L"C:\\", L"C:\\", L"C:\\"},
        {std::nullopt, L"", L"", L""},
    };
    for (const TCase& c : cases) {
        dialogs.Answer = c.Answer;
        dialogs.Asked.clear();
        runner.RunLines(kPrompts);
        EXPECT_EQ(TScriptRunner::Var(L"TYPED"), c.Typed);
        EXPECT_EQ(TScriptRunner::Var(L"FOLDER"), c.Folder);
        EXPECT_EQ(TScriptRunner::Var(L"FILE"), c.File);
        EXPECT_EQ(dialogs.Asked, (Texts{L"Your name|Type your name:|", L"Pick a folder|" + runner.SupportDir,
                                        L"Pick a file"}));
    }
    EXPECT_TRUE(dialogs.FileRequest.Save);
    EXPECT_EQ(dialogs.FileRequest.DefaultExtension, L"txt");
    EXPECT_EQ(dialogs.FileRequest.InitialFolder, L"C:\\Data");
    EXPECT_EQ(dialogs.FileRequest.Filter, L"");
}

// Nothing is asked in a silent run: each variable keeps its value (one
// given on the command line too), and the trace says so without the value.
TEST_F(PromptCommandsTest, SilentRunsAskNothing) {
    dialogs.Answer = L"typed";
    CommandLineOverridesEx = {L"TYPED", L"from the command line"};
    SetSilent(true);
    runner.RunLines(kPrompts);
    EXPECT_TRUE(dialogs.Asked.empty());
    EXPECT_EQ(TScriptRunner::Var(L"TYPED"), L"from the command line");
    EXPECT_EQ(TScriptRunner::Var(L"FOLDER"), L"<absent>");
    Texts trace = runner.TraceLines();
    for (const wchar_t* line : {L"      Prompt for Text (silent): TYPED keeps its value",
                                L"      Browse for Folder (silent): FOLDER stays empty"})
        EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end()) << line;
    for (const std::wstring& line : trace) EXPECT_EQ(line.find(L"from the command line"), std::wstring::npos);
}

TEST(FileBrowse, TheFilterReachesTheCommonDialogAsNulSeparatedPairs) {
    using namespace std::string_literals;
    EXPECT_EQ(CommonDialogFilter(L""), L"All files (*.*)\0*.*\0\0"s);
    EXPECT_EQ(CommonDialogFilter(L"Text|*.txt;*.log|Any|*"), L"Text\0*.txt;*.log\0Any\0*\0\0"s);
}

}  // namespace
}  // namespace kf::test
