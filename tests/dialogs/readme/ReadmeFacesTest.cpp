// Readme pages in the Noto Arabic faces, each shown by a setup's wizard
// under Wine and the setup ending with its own code. Wine's shaping of them
// ended the setup: in logical order, alef with hamza in Noto Naskh Arabic
// overflowed the stack (and the setup ended with 0, as if it had
// succeeded); in visual order, the basmala's marks in Noto Kufi Arabic
// corrupted the heap.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "tests/dialogs/driver/PackageDrive.h"
#include "tests/engine/PackageRun.h"

namespace kf::test {
namespace {

// The setup's own ends: its page's Close button, and the Close button of
// the welcome page its Back button leads to.
constexpr DWORD kClosed = 7, kClosedAfterBack = 8;

const std::wstring kIlla = L"\x0625\x0644\x0651\x0627", kAslan = L"\x0623\x0635\x0644\x0627\x064B";
const std::wstring kBasmala =
    L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0671\x0644\x0644\x0651\x064E\x0647\x0650 "
    L"\x0671\x0644\x0631\x0651\x064E\x062D\x0652\x0645\x064E\x0670\x0646\x0650 "
    L"\x0671\x0644\x0631\x0651\x064E\x062D\x0650\x064A\x0645\x0650";

// The prefix this program runs in is its own (see CMakeLists.txt; a second
// ctest run at the same time has it with a slot's number): the faces go
// into its font folder, where every process Wine starts in it finds them.
class ReadmeFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t prefix[MAX_PATH]{};
        GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
        if (std::wstring(prefix).find(L"wineprefix-readme-faces") == std::wstring::npos) return;
        wchar_t windows[MAX_PATH]{};
        GetWindowsDirectoryW(windows, MAX_PATH);
        // The program's ctest entries run at once: each copies a face beside
        // the font folder and moves it in whole, so that none finds another's
        // copy half written.
        const std::filesystem::path fonts = std::wstring(windows) + L"\\Fonts";
        for (const wchar_t* file : {L"NotoKufiArabic-Regular.ttf", L"NotoNaskhArabic-Regular.ttf",
                                    L"NotoSansArabic-Regular.ttf", L"NotoSans-Regular.ttf"}) {
            if (std::filesystem::exists(fonts / file)) continue;
            const std::filesystem::path copy = fonts.parent_path() / (file + std::to_wstring(GetCurrentProcessId()));
            std::filesystem::copy_file(std::wstring(KF_ARABIC_FONTS) + L"\\" + file, copy,
                                       std::filesystem::copy_options::overwrite_existing);
            if (!MoveFileExW(copy.c_str(), (fonts / file).c_str(), 0)) std::filesystem::remove(copy);
        }
        installed_ = true;
    }
    void SetUp() override {
        if (!installed_) GTEST_SKIP() << "runs only in its own prefix, wineprefix-readme-faces (ctest readme_tests)";
    }
    static inline bool installed_ = false;
};

// How a test leaves the readme: by its Close button (the wizard's Next),
// or by Back to the welcome page, whose Close button ends the setup.
enum class TLeave { Close, Back };

// The setup shows Html as its readme, saved as Shot beside the test
// program for a reviewer; its exit code once the page was shown and left.
DWORD ShowReadme(const std::wstring& html, const std::wstring& shot, TLeave leave = TLeave::Close) {
    TPackageRun run(L"readme-page");
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>" + WideToUtf8(html) + "</body></html>";
    WriteBytes(run.Package(L"readme.htm"), page);
    return Drive(run.Start(L""), [&](const TWizardDriver& user) {
        HWND readme = user.WaitForPage(L"Read me");
        user.OnlyChild(readme, L"THtmlViewer");
        user.Screenshot(readme, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + shot);
        if (leave == TLeave::Close) {
            user.Click(user.Child(readme, L"Button", L"&Close"));
        } else {
            user.Click(user.Child(readme, L"Button", L"< &Back"));
            user.Click(user.Child(user.WaitForPage(L"Welcome"), L"Button", L"&Close"));
        }
    });
}

// A rule that names Face (none where empty) for every form control: a
// control takes no face from the form or the body.
std::wstring StyleOfControls(const wchar_t* face) {
    return *face ? L"<style>input, textarea, select, button { font-family:'" + std::wstring(face) + L"' }</style>" : L"";
}

TEST_F(ReadmeFaces, EachPageIsShownAndTheSetupEndsWithItsOwnCode) {
    const std::wstring sentence = L"\x0647\x0630\x0627 " + kAslan + L" \x0648" + kIlla + L" \x0622\x0645\x0646\x0648\x0627";
    const std::wstring pages[] = {
        L"<p><font face=\"Noto Naskh Arabic\">" + kIlla + L"</font></p>",
        L"<p style=\"font-family:'Noto Naskh Arabic', serif\">" + sentence + L"</p>",
        L"<p style=\"font-family:'Noto Naskh Arabic'; font-size:20pt\">" + kAslan + L"</p>",
        L"<p style=\"font-family:'Noto Kufi Arabic'\">" + kBasmala + L"</p>",
        L"<p style=\"font-family:'Noto Naskh Arabic'\">" + kBasmala + L"</p>",
        L"<form style=\"font-family:'Noto Naskh Arabic'\"><input value=\"" + kAslan + L"\"></form>",
        // Alef with hamza as presentation forms, and alef and the mark side
        // by side, each alone and in a word; an image's alternative text.
        L"<p style=\"font-family:'Noto Naskh Arabic'\">\xFE83 \xFE87 \x0627\x0654 \xFE8D\x0655 \x0644\xFE87 "
        L"\x0633\x0627\x0654\x0644</p><p><font face=\"Noto Naskh Arabic\">\x0623</font></p>"
        L"<p style=\"font-family:'Noto Naskh Arabic'\"><img alt=\"\xFE83\x0644\x0627\x064B\" width=80 height=30></p>",
        // Syriac and Thaana, which no face here shapes, and a letter alone.
        L"<p>\x0712\x0720\x0721\x0710 \x078B\x07A8\x0788\x07AC\x0780\x07A8</p><p>\x0648</p>",
    };
    for (size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(WideToUtf8(pages[i]));
        EXPECT_EQ(ShowReadme(pages[i], L"readme-" + std::to_wstring(i + 1) + L".png"), kClosed);
    }
}

// Form control texts that Wine's own controls ended the setup on, each in
// every kind of control that hands page text to one (one-line and
// multi-line edits, a combo and a list box, buttons), in a form that names
// no face (the fallback's face shows the Arabic of the page's text) and in
// one in Noto Kufi Arabic.
TEST_F(ReadmeFaces, FormControlTextsAreShownAndTheSetupEndsWithItsOwnCode) {
    const std::wstring lamAlefMark = L"\x0644\x0627\x064B";
    const std::wstring texts[] = {
        kAslan,
        kBasmala,
        L"\xFEFB\x064B",
        L"\x202E\x0644\x0627 \x202E" + lamAlefMark,
        L"\x0628 " + lamAlefMark + L"\t",
        lamAlefMark + L"\xFFFF",
        lamAlefMark + L"x",
    };
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::wstring& text = texts[i];
        SCOPED_TRACE(WideToUtf8(text));
        const std::wstring controls = L"<input value=\"" + text + L"\" size=30><textarea>" + text +
                                      L"</textarea><select><option>" + text + L"<option>b</select><select size=3><option>" +
                                      text + L"<option>b</select><input type=submit value=\"" + text + L"\"><button>" +
                                      text + L"</button>";
        const std::wstring page = L"<form>" + controls + L"</form><form style=\"font-family:'Noto Kufi Arabic'\">" +
                                  controls + L"</form>";
        EXPECT_EQ(ShowReadme(page, L"readme-form-" + std::to_wstring(i + 1) + L".png"), kClosed);
    }
}

// Texts with a mark after a ligature the controls' face forms, where the
// viewer knew a mark after lam and four alefs only, or looked only at the
// mark that ends a piece: Kurdish lams before alef with a vowel, lam before
// the wasla alefs with a mark, and two words whose first holds the mark.
// Each text in every kind of control, in a page that names no face and in
// one of Noto Sans Arabic: Wine's edit ended the setup with 0xC0000005.
TEST_F(ReadmeFaces, MarksAfterLigaturesInFormControlsAreShown) {
    const std::vector<std::wstring> groups[] = {
        {L"\x0628\x0627\x06B5\x0627\x064E", L"\x06A9\x0627\x06B5\x0627\x0651", L"\x06B6\x0627\x064F",
         L"\x06B7\x0627\x0650", L"\x06B8\x0627\x064B"},
        {L"\x0644\x0671\x064E", L"\x0644\x0672\x0650", L"\x0644\x0673\x064F"},
        {L"\x0644\x0625\x0650 \x0644\x0622\x064C\x0651"},
        // Syriac or Thaana with its vowels before the Arabic, in a word of
        // its own and in the same word.
        {L"\x072B\x0720\x0733\x0721\x0733\x0710 \x0644\x0627\x064B"},
        {L"\x072B\x0720\x0733\x0644\x0627\x064B"},
        {L"\x078B\x07A8\x0788\x07AC \x0644\x0627\x064B"},
        {L"\x078B\x07A8\x0644\x0627\x064B"},
        // Ligatures of Noto Sans Arabic's own tables: lam-meem, beh-meem, meem-hah.
        {L"\x0644\x0645\x064E", L"\x0628\x0645\x064E", L"\x0645\x062D\x064E"},
    };
    for (const wchar_t* face : {L"", L"Noto Sans Arabic"}) {
        for (size_t i = 0; i < std::size(groups); ++i) {
            std::wstring page = StyleOfControls(face) + L"<form>";
            for (const std::wstring& text : groups[i])
                page += L"<input value=\"" + text + L"\"><input type=password value=\"" + text +
                        L"\"><input type=reset value=\"" + text + L"\"><textarea>" + text + L"</textarea><select><option>" + text +
                        L"</select><select size=2><option>" + text + L"</select><input type=submit value=\"" + text +
                        L"\"><button>" + text + L"</button>";
            page += L"</form>";
            SCOPED_TRACE(WideToUtf8(page));
            EXPECT_EQ(ShowReadme(page, L"readme-ligature-" + std::to_wstring(i + 1) + L".png"), kClosed);
        }
    }
}

// The faces a page may name for its controls' Arabic, and none.
constexpr const wchar_t* kArabicFaces[] = {L"", L"Noto Naskh Arabic", L"Noto Kufi Arabic", L"Noto Sans Arabic"};

// Lam-alef with a mark, alone, in two words and after Syriac or Thaana
// with its vowels, in every kind of control in each face a page may name:
// whatever the face's shaping showed, Wine's edit raised access violations
// as it placed such a mark (which its window callbacks swallowed) until
// one fell outside them and ended the setup after Back (in Noto Naskh
// Arabic, after Syriac or Thaana).
TEST_F(ReadmeFaces, EditsInEachFaceShowMarksAndAreLeftByBack) {
    const std::wstring texts[] = {
        L"\x072B\x0720\x0733\x0721\x0733\x0710 \x0644\x0627\x064B",
        L"\x078B\x07A8\x0788\x07AC \x0644\x0627\x064B",
        L"\x0644\x0627\x064B",
        L"\x0644\x0625\x0650 \x0644\x0622\x064C\x0651",
    };
    for (const wchar_t* face : kArabicFaces) {
        std::wstring page = StyleOfControls(face) + L"<form>";
        for (const std::wstring& text : texts)
            page += L"<input value=\"" + text + L"\"><input type=password value=\"" + text +
                    L"\"><input type=submit value=\"" + text + L"\"><textarea>" + text + L"</textarea><select><option>" +
                    text + L"</select><select size=2><option>" + text + L"</select><button>" + text + L"</button>";
        page += L"</form>";
        SCOPED_TRACE(WideToUtf8(page));
        EXPECT_EQ(ShowReadme(page, L"readme-edits.png", TLeave::Back), kClosedAfterBack);
    }
}

// One word of 200 lam-alefs with fathatan in a multi-line edit: Wine's
// edit ended the setup as it wrapped it, in every face.
TEST_F(ReadmeFaces, ALongWordWithMarksInATextAreaIsShown) {
    std::wstring word;
    for (int i = 0; i < 200; ++i) word += L"\x0644\x0627\x064B";
    for (const wchar_t* face : kArabicFaces) {
        SCOPED_TRACE(WideToUtf8(face));
        EXPECT_EQ(ShowReadme(StyleOfControls(face) + L"<form><textarea>" + word + L"</textarea></form>",
                             L"readme-long-word.png", TLeave::Back),
                  kClosedAfterBack);
    }
}

// A drop-down whose window takes another height than the viewer asked
// for, as Wine's combo box takes the height of its face (Noto Naskh
// Arabic's, taller than the page's, for lam-alef with fathatan) or of its
// text whatever the style asks: each paint moved it, the move asked for
// another paint, and after Back the welcome page never came while the
// setup spun. Each page is left by Back and by Next (its Close button).
TEST_F(ReadmeFaces, APageOfADropDownIsLeftByBackAndByNext) {
    const std::wstring lamAlefMark = L"\x0644\x0627\x064B";
    const std::wstring pages[] = {
        L"<select><option>" + lamAlefMark + L"</select>",
        L"<select style=\"font-family:'Noto Naskh Arabic'\"><option>" + lamAlefMark + L"</select>",
        L"<select><option>\x078B\x07A8\x0788\x07AC\x0780\x07A8</select>",  // Thaana with its vowels
        L"<select style=\"height:40px\"><option>b</select>",
    };
    for (size_t i = 0; i < std::size(pages); ++i) {
        for (const TLeave leave : {TLeave::Back, TLeave::Close}) {
            SCOPED_TRACE(WideToUtf8(pages[i]) + (leave == TLeave::Back ? " left by Back" : " left by Next"));
            EXPECT_EQ(ShowReadme(pages[i], L"readme-drop-down-" + std::to_wstring(i + 1) + L".png", leave),
                      leave == TLeave::Back ? kClosedAfterBack : kClosed);
        }
    }
}

}  // namespace
}  // namespace kf::test
