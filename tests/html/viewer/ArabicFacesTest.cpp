// Arabic in the faces whose shaping under Wine wrote outside its buffers
// and ended the viewer. Each page is shown by a child run of this program,
// so that a crash fails its test instead of ending the test program. The
// faces are Debian's Noto faces that scripts/setup.sh keeps in the
// dependency cache; the child registers them for its own process, and its
// fallback takes the face under test for every Arabic character, whatever
// else the machine has installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>
#include <string>
#include <utility>

#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "html/CanvasText.h"
#include "html/ControlText.h"
#include "html/FontFallback.h"
#include "html/HtmlDevice.h"
#include "html/HtmlPrinter.h"
#include "tests/html/ShownViewer.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr wchar_t kPageVariable[] = L"KF_ARABIC_PAGE", kFaceVariable[] = L"KF_ARABIC_FALLBACK";

// Six words of the basmala with their marks.
const std::wstring kBasmala =
    L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0671\x0644\x0644\x0651\x064E\x0647\x0650 "
    L"\x0671\x0644\x0631\x0651\x064E\x062D\x0652\x0645\x064E\x0670\x0646\x0650 "
    L"\x0671\x0644\x0631\x0651\x064E\x062D\x0650\x064A\x0645\x0650 \x0630\x064E\x0670\x0644\x0650\x0643\x064E "
    L"\x0644\x064E\x0627";

std::wstring Variable(const wchar_t* name) {
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
    return value;
}

bool IsArabic(wchar_t ch) { return (ch >= 0x0600 && ch <= 0x06FF) || (ch >= 0xFB50 && ch <= 0xFEFF); }

// The fallback's faces: Face for every Arabic character, none for others.
class TArabicFallback : public IFallbackFaces {
public:
    explicit TArabicFallback(std::wstring face) : face_(std::move(face)) {}
    std::wstring FaceWith(HDC, wchar_t ch) override { return IsArabic(ch) ? face_ : std::wstring(); }
    bool Has(HDC, const std::wstring& face, wchar_t ch) override { return face == face_ && IsArabic(ch); }

private:
    std::wstring face_;
};

// The face GDI gives for Face at the size of a page's text.
std::wstring FaceGiven(HDC dc, const wchar_t* face) {
    const TGdiObject<HFONT> font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face));
    TSelectObject selected(dc, font.Get());
    wchar_t given[LF_FACESIZE]{};
    GetTextFaceW(dc, LF_FACESIZE, given);
    return given;
}

// A child run of this program's test Test (DISABLED_ShowsThePage by
// default) with the page and the fallback face; Error where it did not start.
struct TChild {
    UniqueHandle Process;
    DWORD Error = 0;
};
TChild StartChild(const std::wstring& page, const std::wstring& face,
                  const std::wstring& test = L"ArabicFacesChild.DISABLED_ShowsThePage") {
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine =
        L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
    SetEnvironmentVariableW(kPageVariable, page.c_str());
    SetEnvironmentVariableW(kFaceVariable, face.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                        &startup, &process);
    const DWORD error = GetLastError();
    SetEnvironmentVariableW(kPageVariable, nullptr);
    SetEnvironmentVariableW(kFaceVariable, nullptr);
    if (!started) return {UniqueHandle(), error};
    CloseHandle(process.hThread);
    return {UniqueHandle(process.hProcess)};
}

// The child's exit code (a crash's exception code where it crashed).
DWORD ExitCodeOf(const TChild& child) {
    if (!child.Process) return child.Error;
    // Showing a page takes a second or two; only a hang reaches the bound.
    if (WaitForSingleObject(child.Process.Get(), 4 * kFaultBoundMs) != WAIT_OBJECT_0) {
        TerminateProcess(child.Process.Get(), WAIT_TIMEOUT);
        return WAIT_TIMEOUT;
    }
    DWORD code = 0;
    GetExitCodeProcess(child.Process.Get(), &code);
    return code;
}

DWORD RunChild(const std::wstring& page, const std::wstring& face,
               const std::wstring& test = L"ArabicFacesChild.DISABLED_ShowsThePage") {
    return ExitCodeOf(StartChild(page, face, test));
}

// The Noto faces registered for this process, and KF_ARABIC_FALLBACK the
// fallback's face for Arabic.
class ArabicFacesChild : public ShownViewer {
protected:
    void SetUp() override {
        const std::wstring fonts = KF_ARABIC_FONTS;
        for (const wchar_t* file : {L"NotoKufiArabic-Regular.ttf", L"NotoNaskhArabic-Regular.ttf",
                                    L"NotoSansArabic-Regular.ttf", L"NotoSans-Regular.ttf"})
            ASSERT_GT(AddFontResourceExW((fonts + L"\\" + file).c_str(), FR_PRIVATE, nullptr), 0) << WideToUtf8(file);
        ASSERT_GT(AddFontResourceExW(KF_FACE_WITHOUT_PERSIAN, FR_PRIVATE, nullptr), 0);
        SetFallbackFaces(&fallback_);
    }
    void TearDown() override {
        SetFallbackFaces(nullptr);
        ShownViewer::TearDown();
    }

private:
    TArabicFallback fallback_{Variable(kFaceVariable)};
};

}  // namespace

// The page of KF_ARABIC_PAGE shown and painted.
TEST_F(ArabicFacesChild, DISABLED_ShowsThePage) {
    {
        // The page's face lacks Arabic, and the fallback's face is the one registered.
        const auto probe = Filled(10, 10, clWhite);
        HDC dc = probe->Canvas().Handle();
        ASSERT_EQ(FaceGiven(dc, L"Noto Sans"), L"Noto Sans");
        const TGdiObject<HFONT> page(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Noto Sans"));
        TSelectObject selected(dc, page.Get());
        ASSERT_EQ(FallbackFace(dc, 0x0628), Variable(kFaceVariable));
        ASSERT_EQ(FaceGiven(dc, Variable(kFaceVariable).c_str()), Variable(kFaceVariable));
    }
    ShowFile(L"page.htm", WideToUtf8(Variable(kPageVariable)), 600, 200);
    // The page shows ink.
    EXPECT_LT(CountPixels(*Picture(), clWhite), 600 * 200);
}

// The page of KF_ARABIC_PAGE printed to a metafile printer, whose first
// page is played onto a bitmap.
TEST_F(ArabicFacesChild, DISABLED_PrintsThePage) {
    WriteBytes(folder / L"page.htm", WideToUtf8(Variable(kPageVariable)));
    viewer.LoadFromFile(folder / L"page.htm");
    TMetaFilePrinter printer(120, 80);
    ASSERT_GE(viewer.Print(&printer), 1);
    const std::unique_ptr<TBitmap> page = printer.PageBitmap(0);
    EXPECT_LT(CountPixels(*page, clWhite), page->Width() * page->Height());
}

// The basmala in the face of KF_ARABIC_PAGE drawn by each of the viewer's
// helpers for text outside its sections, pixel for pixel as the sections'
// device draws it: each letter in the face that has it, right-to-left text
// shaped by the viewer.
TEST_F(ArabicFacesChild, DISABLED_DrawsTextOutsideSectionsAsTheSectionsDo) {
    const std::wstring text = kBasmala;
    const RECT rect{4, 4, 500, 40};
    const auto drawn = [&](const std::function<void(TCanvas&)>& draw) {
        auto bitmap = Filled(rect.right, rect.bottom, clWhite);
        TCanvas& canvas = bitmap->Canvas();
        canvas.Font().SetName(Variable(kPageVariable));
        canvas.Font().SetHeight(-16);
        canvas.Font().SetColor(clBlack);
        canvas.Brush().Style = TBrushStyle::Clear;
        draw(canvas);
        GdiFlush();
        return bitmap;
    };
    const auto sections = drawn([&](TCanvas& canvas) {
        TSelectObject font(canvas.Handle(), canvas.Font().Handle());
        ThtGdiDevice(canvas).DrawRuns(4, 4, text, 0, &rect, {});
    });
    ASSERT_LT(CountPixels(*sections, clWhite), rect.right * rect.bottom);
    const std::pair<const char*, std::function<void(TCanvas&)>> helpers[] = {
        {"clipped", [&](TCanvas& canvas) { ClippedTextOut(canvas, rect, 4, 4, text); }},
        {"wrapped", [&](TCanvas& canvas) { DrawWrappedText(canvas, rect, text); }},
    };
    for (const auto& [name, draw] : helpers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DifferingPixels(*drawn(draw), *sections), 0);
    }
}

// The text of KF_ARABIC_PAGE in a paragraph of Noto Naskh Arabic without
// the Persian letters (the fallback's face Noto Naskh Arabic) shows as in a
// paragraph of Noto Naskh Arabic itself, pixel for pixel: the two faces
// are one but for the letters, so a word drawn in two faces, each part
// shaped alone, shows unjoined letters where the other page joins them.
TEST_F(ArabicFacesChild, DISABLED_ShowsAsInNotoNaskhArabic) {
    const auto shown = [&](const std::wstring& face) {
        ShowViewer(WideToUtf8(L"<body bgcolor=white text=black><p style=\"font-family:'" + face +
                              L"'; font-size:20pt\">" + Variable(kPageVariable) + L"</p></body>"),
                   400, 80);
        return Picture();
    };
    const auto withoutPersian = shown(L"Kf Naskh Without Persian"), naskh = shown(L"Noto Naskh Arabic");
    ASSERT_LT(CountPixels(*naskh, clWhite), naskh->Width() * naskh->Height());
    EXPECT_EQ(DifferingPixels(*withoutPersian, *naskh), 0);
}

// The basmala in a paragraph of the face KF_ARABIC_FALLBACK, in a page that
// names no character set, shows as in the same page with a META naming
// UTF-8, and not as in DejaVu Sans: its fonts asked for Western letters,
// and Wine gave DejaVu Sans for either Arabic face.
TEST_F(ArabicFacesChild, DISABLED_ShowsTheFaceThePageNamesWithoutACharset) {
    const auto shown = [&](const std::wstring& head, const std::wstring& face) {
        ShowViewer(WideToUtf8(head + L"<body bgcolor=white text=black><p style=\"font-family:'" + face +
                              L"'; font-size:20pt\">" + kBasmala + L"</p></body>"),
                   500, 80);
        return Picture();
    };
    const std::wstring face = Variable(kFaceVariable);
    const auto withoutCharset = shown(L"", face), utf8 = shown(L"<meta charset=\"utf-8\">", face),
               dejaVu = shown(L"<meta charset=\"utf-8\">", L"DejaVu Sans");
    ASSERT_LT(CountPixels(*utf8, clWhite), utf8->Width() * utf8->Height());
    EXPECT_EQ(DifferingPixels(*withoutCharset, *utf8), 0);
    EXPECT_GT(DifferingPixels(*dejaVu, *utf8), 0);
}

// The face and text a form control hands Wine's control, with Noto Naskh
// Arabic or Noto Kufi Arabic the fallback's face: the first face that has
// every letter and forms no ligature a mark follows anywhere in the text,
// as the face's own shaping says (Noto Kufi Arabic and Noto Sans Arabic
// join lam-alef, a Kurdish lam with alef and lam with alef wasla, Noto
// Naskh Arabic joins none of them before fathatan; Noto Sans has no
// Arabic). Where no face does, the first that has the letters, else the
// page's, with the marks apart; text with marks never goes to Noto Kufi
// Arabic, whose marks ended Wine's controls in the basmala, but to another
// face or to a Latin face whose missing letters Wine shows. Off Wine
// nothing changes.
TEST_F(ArabicFacesChild, DISABLED_ChoosesTheFacesOfFormControls) {
    const std::wstring kufi = L"Noto Kufi Arabic", naskh = L"Noto Naskh Arabic", sans = L"Noto Sans",
                       sansArabic = L"Noto Sans Arabic";
    const bool naskhFallback = Variable(kFaceVariable) == naskh;
    const std::wstring lamAlefMark = L"\x0644\x0627\x064B";
    struct TShown {
        std::wstring face;
        bool apart = false;
    };
    // What is shown with each fallback's face, Noto Naskh Arabic's and Noto Kufi Arabic's.
    const struct {
        std::wstring page, text;
        TShown withNaskh, withKufi;
        bool underWine = true;
    } cases[] = {
        {kufi, lamAlefMark, {naskh}, {L"Times New Roman", true}},
        {kufi, lamAlefMark + L" \x0628\x0627\x0628", {naskh}, {L"Times New Roman", true}},  // a mark inside
        {kufi, L"\x0628\r\n" + lamAlefMark + L"\r\n\x0628", {naskh}, {L"Times New Roman", true}},
        {kufi, lamAlefMark + L"\t\x0628", {naskh}, {L"Times New Roman", true}},
        {naskh, lamAlefMark, {naskh}, {naskh}},
        {sans, lamAlefMark, {naskh}, {sans, true}},
        {sans, L"\x0644\x0627 \x0628\x0627\x0628", {naskh}, {kufi}},  // letters the page's face lacks
        {sans, L"\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645", {naskh}, {kufi}},  // a non-joiner is no mark
        {sans, kBasmala, {naskh}, {sans, true}},
        // Marks Wine's controls cannot place in the page's face: another face
        // that shows them, else a Latin face whose missing letters Wine shows.
        {kufi, kBasmala, {naskh}, {L"Times New Roman", true}},
        // Kurdish lams before alef, lam before alef wasla, with a mark; two
        // words whose first holds the mark.
        {sansArabic, L"\x0628\x0627\x06B5\x0627\x064E", {naskh}, {sansArabic, true}},
        {sansArabic, L"\x06A9\x0627\x06B5\x0627\x0651", {naskh}, {sansArabic, true}},
        {sansArabic, L"\x0644\x0671\x064E", {naskh}, {sansArabic, true}},
        {sans, L"\x0644\x0625\x0650 \x0644\x0622\x064C\x0651", {naskh}, {sans, true}},
        {sans, L"Latin text", {sans}, {sans}},
        {naskh, lamAlefMark + L"\xFFFF", {naskh, true}, {naskh, true}},
        {naskh, lamAlefMark + L"x", {naskh, true}, {naskh, true}},
        {naskh, L"\x202E" + lamAlefMark, {naskh, true}, {naskh, true}},
        {naskh, L"\xFEFB\x064B", {naskh, true}, {naskh, true}},
        {kufi, lamAlefMark + L"\xFFFF", {kufi}, {kufi}, false},
        {kufi, L"\xFEFB\x064B", {kufi}, {kufi}, false},
        {sans, L"\x0644\x0627", {sans}, {sans}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.page + L" for " + c.text + (c.underWine ? L"" : L" off Wine")));
        LOGFONTW font{};
        font.lfHeight = -16;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, c.page.c_str(), LF_FACESIZE);
        const TControlText shown = NativeControlText(font, c.text, c.underWine);
        const TShown& expected = naskhFallback ? c.withNaskh : c.withKufi;
        EXPECT_EQ(shown.Face, expected.face);
        EXPECT_EQ(shown.MarksApart, expected.apart);
    }
}

// Six words of the basmala with their marks, in Noto Sans with the Arabic
// in each Noto Arabic face as the fallback, and in the Arabic face as the
// page's own: Wine's shaping of them in visual order wrote before the
// glyph buffer (with Noto Kufi Arabic and Noto Naskh Arabic), whether the
// viewer measured the text or GDI drew it.
TEST(ArabicFaces, TheBasmalaInEachNotoArabicFaceIsShownAndPainted) {
    for (const wchar_t* face : {L"Noto Kufi Arabic", L"Noto Naskh Arabic", L"Noto Sans Arabic"}) {
        for (const std::wstring& pageFace : {std::wstring(L"Noto Sans"), std::wstring(face)}) {
            SCOPED_TRACE(WideToUtf8(std::wstring(face) + L" in a page of " + pageFace));
            const std::wstring page = L"<body bgcolor=white text=black><p style=\"font-family:'" + pageFace +
                                      L"'; font-size:12pt\">" + kBasmala + L"</p></body>";
            EXPECT_EQ(RunChild(page, face), 0u);
        }
    }
}

// The basmala in a paragraph of each Noto Arabic face, in a page that names
// no character set, shows in that face, as where the page names UTF-8.
TEST(ArabicFaces, APageThatNamesNoCharsetShowsItsArabicInTheFaceItNames) {
    for (const wchar_t* face : {L"Noto Kufi Arabic", L"Noto Naskh Arabic"}) {
        SCOPED_TRACE(WideToUtf8(face));
        EXPECT_EQ(RunChild(L"", face, L"ArabicFacesChild.DISABLED_ShowsTheFaceThePageNamesWithoutACharset"), 0u);
    }
}

// Lam-alef with fathatan in an INPUT and a TEXTAREA: Wine's edit control
// attaches the mark to the ligature in Noto Kufi Arabic and Noto Sans
// Arabic and ends the program, so the control shows it in the face the
// fallback takes for Arabic, Noto Naskh Arabic (which forms no ligature
// there), also where the page's face lacks Arabic.
TEST(ArabicFaces, ALamAlefWithFathatanInAFormControlIsShown) {
    for (const wchar_t* pageFace : {L"Noto Kufi Arabic", L"Noto Sans Arabic", L"Noto Sans"}) {
        for (const wchar_t* control : {L"<input value=\"\x0644\x0627\x064B\">", L"<textarea>\x0644\x0627\x064B</textarea>"}) {
            SCOPED_TRACE(WideToUtf8(std::wstring(control) + L" in a page of " + pageFace));
            const std::wstring page = L"<body bgcolor=white text=black style=\"font-family:'" + std::wstring(pageFace) +
                                      L"'; font-size:12pt\"><form>" + control + L"</form><p>.</p></body>";
            EXPECT_EQ(RunChild(page, L"Noto Naskh Arabic"), 0u);
        }
    }
    // Where the fallback's face cannot show the text either, the control
    // keeps the page's face and is handed the marks apart.
    for (const wchar_t* fallback : {L"Noto Naskh Arabic", L"Noto Kufi Arabic"}) {
        SCOPED_TRACE(WideToUtf8(fallback));
        EXPECT_EQ(RunChild(L"", fallback, L"ArabicFacesChild.DISABLED_ChoosesTheFacesOfFormControls"), 0u);
    }
}

// Texts Wine's own controls ended the viewer on, each in every kind of form
// control that hands page text to one (one-line and multi-line edits, a
// combo and a list box, buttons), in a page that names no face (Noto Kufi
// Arabic the fallback's), and with Noto Kufi Arabic alone or Noto Naskh
// Arabic the controls' own face (a control takes no face from the body: a
// rule names it): each page is shown and its child ends with its own code.
// Text with marks in controls of Noto Kufi Arabic itself (the basmala ended
// Wine's multi-line edit, combo and list box) shows in another face.
TEST(ArabicFaces, FormControlTextsThatEndedWinesControlsAreShown) {
    const std::wstring lamAlefMark = L"\x0644\x0627\x064B", kufi = L"Noto Kufi Arabic", naskh = L"Noto Naskh Arabic";
    const std::pair<const char*, std::wstring> texts[] = {
        {"a word ending on lam-alef with fathatan", L"\x0623\x0635\x0644\x0627\x064B"},
        {"the basmala", kBasmala},
        {"lam-alef's presentation form with fathatan", L"\xFEFB\x064B"},
        {"a right-to-left override before lam-alef", L"\x202E\x0644\x0627 \x202E" + lamAlefMark},
        {"lam-alef with fathatan then a tab", L"\x0628 " + lamAlefMark + L"\t"},
        {"a mark then U+FFFF", lamAlefMark + L"\xFFFF"},
        {"a mark then a Latin letter", lamAlefMark + L"x"},
    };
    const std::pair<std::wstring, std::wstring> faces[] = {{L"", kufi}, {kufi, kufi}, {naskh, naskh}};
    struct TPage {
        std::string name;
        TChild child;
    };
    std::vector<TPage> pages;
    for (const auto& [name, text] : texts) {
        const std::wstring controls = L"<input value=\"" + text + L"\" size=30><textarea>" + text +
                                      L"</textarea><select><option>" + text + L"<option>b</select><select size=3><option>" +
                                      text + L"<option>b</select><input type=submit value=\"" + text + L"\"><button>" +
                                      text + L"</button>";
        for (const auto& [page, fallback] : faces) {
            const std::wstring style =
                page.empty() ? L"" : L"<style>body, input, textarea, select, button { font-family:'" + page + L"' }</style>";
            pages.push_back({std::string(name) + " in " + WideToUtf8(page.empty() ? L"no face named" : page),
                             StartChild(style + L"<body bgcolor=white text=black><form>" + controls +
                                            L"</form><p>.</p></body>",
                                        fallback)});
        }
    }
    for (const TPage& page : pages) EXPECT_EQ(ExitCodeOf(page.child), 0u) << page.name;
}

// The basmala where the viewer draws page text outside its text sections:
// by each helper for such text, which draws it as the sections do, and in
// a page, an image's or panel's alternative text, on the screen and
// printed, and printed form controls, which a printer shows as pictures
// drawn by the viewer. Drawn by GDI from their characters, the Arabic came
// in the page face's missing-glyph boxes, and in Noto Kufi Arabic Wine
// shaped it in visual order, wrote before its glyph buffer and ended the
// program (a printed INPUT or TEXTAREA).
TEST(ArabicFaces, TheBasmalaOutsideTextSectionsIsShownAndPrinted) {
    const std::wstring alt = L"<img alt=\"" + kBasmala + L"\">", sized = L"<img alt=\"" + kBasmala + L"\" width=300 height=40>";
    const struct {
        const wchar_t* test;
        std::wstring html;
    } cases[] = {
        {L"DISABLED_ShowsThePage", alt},
        {L"DISABLED_ShowsThePage", sized},
        {L"DISABLED_PrintsThePage", alt},
        {L"DISABLED_PrintsThePage", L"<form><input value=\"" + kBasmala + L"\" size=40></form>"},
        {L"DISABLED_PrintsThePage", L"<form><textarea cols=40>" + kBasmala + L"</textarea></form>"},
        {L"DISABLED_PrintsThePage", L"<form><select><option>" + kBasmala + L"</select></form>"},
        {L"DISABLED_PrintsThePage", L"<form><select size=2><option>" + kBasmala + L"</select></form>"},
        {L"DISABLED_PrintsThePage", L"<form><input type=submit value=\"" + kBasmala + L"\"></form>"},
        {L"DISABLED_PrintsThePage", L"<panel alt=\"" + kBasmala + L"\" width=300 height=40>"},
    };
    for (const wchar_t* face : {L"Noto Kufi Arabic", L"Noto Naskh Arabic"}) {
        for (const wchar_t* canvasFace : {L"Noto Sans", face}) {
            SCOPED_TRACE(WideToUtf8(std::wstring(L"drawn in ") + canvasFace + L" with the fallback's " + face));
            EXPECT_EQ(RunChild(canvasFace, face, L"ArabicFacesChild.DISABLED_DrawsTextOutsideSectionsAsTheSectionsDo"), 0u);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(WideToUtf8(std::wstring(c.test) + L" " + c.html + L" in " + face));
            const std::wstring page = L"<body bgcolor=white text=black style=\"font-family:'" + std::wstring(face) +
                                      L"'; font-size:12pt\">" + c.html + L"</body>";
            EXPECT_EQ(RunChild(page, face, L"ArabicFacesChild." + std::wstring(c.test)), 0u);
        }
    }
}

// Common words whose alef carries a hamza, which Noto Naskh Arabic takes
// apart into alef and the mark and puts together again: shaped in logical
// order, Wine did that without end and the stack overflowed. Named by the
// page as its face, through FONT or a style, as the fallback's face, and
// in a form control.
TEST(ArabicFaces, WordsWithHamzaInNotoNaskhArabicAreShown) {
    const std::wstring illa = L"\x0625\x0644\x0651\x0627", aslan = L"\x0623\x0635\x0644\x0627\x064B";
    const std::wstring sentence = L"\x0647\x0630\x0627 " + aslan + L" \x0648" + illa + L" \x0645\x0627 \x0622\x0645\x0646\x0648\x0627";
    const std::wstring naskh = L"Noto Naskh Arabic";
    const struct {
        std::wstring html, fallback;
    } cases[] = {
        {L"<p><font face=\"Noto Naskh Arabic\">" + illa + L"</font></p>", naskh},
        {L"<p style=\"font-family:'Noto Naskh Arabic', serif\">" + sentence + L"</p>", L"Noto Kufi Arabic"},
        {L"<p style=\"font-family:'Noto Sans'\">" + sentence + L"</p>", naskh},
        {L"<p><font face=\"Noto Naskh Arabic\">\x0627\x0654\x0645\x0631 \xFEF7</font></p>", naskh},
        {L"<form style=\"font-family:'Noto Naskh Arabic'\"><input value=\"" + aslan + L"\"></form>", naskh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.html));
        EXPECT_EQ(RunChild(L"<meta charset=\"utf-8\"><body bgcolor=white text=black>" + c.html + L"</body>", c.fallback),
                  0u);
    }
}

// Alef with hamza above or below, whole, as a presentation form, or alef
// and the mark side by side, alone, after a letter, before alef and before
// other marks: what Noto Naskh Arabic takes apart and puts together again,
// and Wine's shaping in logical order did without end until the stack
// overflowed. Each in a paragraph and an image's alternative text of its
// own, in each Noto Arabic face as the page's.
TEST(ArabicFaces, WhatAFaceTakesApartAndPutsTogetherIsShownInEachFace) {
    const wchar_t* const found[] = {
        L"\x0623",       L"\x0625",       L"\xFE83",       L"\xFE87",       L"\x0644\x0623", L"\x0628\x0625",
        L"\x0644\xFE87", L"\x0623\x0627", L"\x0627\x0654", L"\x0627\x0655", L"\xFE8D\x0654", L"\xFE8D\x0655",
        L"\x0628\x0627\x0654", L"\x0627\x0654\x0653", L"\x0623\x064B", L"\x0625\x0651\x0627",
    };
    // Four to a row, for every one to show in the child's window.
    std::wstring html = L"<table>";
    for (size_t i = 0; i < std::size(found); ++i)
        html += std::wstring(i % 4 ? L"" : L"<tr>") + L"<td>" + found[i] + L" <img alt=\"" + found[i] +
                L"\" width=60 height=24>";
    html += L"</table>";
    for (const wchar_t* face : {L"Noto Naskh Arabic", L"Noto Kufi Arabic", L"Noto Sans Arabic"}) {
        SCOPED_TRACE(WideToUtf8(face));
        // A table's cells take no face from the body: a rule gives them theirs.
        const std::wstring page = L"<meta charset=\"utf-8\"><style>td { font-family:'" + std::wstring(face) +
                                  L"'; font-size:12pt }</style><body bgcolor=white text=black>" + html + L"</body>";
        EXPECT_EQ(RunChild(page, face), 0u);
    }
}

namespace {

// Faces registered for this process while it lives.
class TRegisteredFaces {
public:
    explicit TRegisteredFaces(std::vector<std::wstring> files) : files_(std::move(files)) {
        for (const std::wstring& file : files_)
            EXPECT_GT(AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr), 0) << WideToUtf8(file);
    }
    ~TRegisteredFaces() {
        for (const std::wstring& file : files_) RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
    TRegisteredFaces(const TRegisteredFaces&) = delete;
    TRegisteredFaces& operator=(const TRegisteredFaces&) = delete;

private:
    std::vector<std::wstring> files_;
};

// Whether Face has every character of Text (an empty name names no face).
bool FaceHas(HDC dc, const std::wstring& face, std::wstring_view text) {
    if (face.empty()) return false;
    const TGdiObject<HFONT> font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
    TSelectObject selected(dc, font.Get());
    std::vector<WORD> glyphs(text.size());
    return GetGlyphIndicesW(dc, text.data(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) !=
               GDI_ERROR &&
           std::none_of(glyphs.begin(), glyphs.end(), [](WORD glyph) { return glyph == 0xFFFF; });
}

// The fallback's faces: the first of Faces that has a character, as GDI has it.
class TFacesInOrder : public IFallbackFaces {
public:
    explicit TFacesInOrder(std::vector<std::wstring> faces) : faces_(std::move(faces)) {}
    std::wstring FaceWith(HDC dc, wchar_t ch) override {
        for (const std::wstring& face : faces_)
            if (FaceHas(dc, face, {&ch, 1})) return face;
        return {};
    }
    bool Has(HDC dc, const std::wstring& face, wchar_t ch) override { return FaceHas(dc, face, {&ch, 1}); }

private:
    std::vector<std::wstring> faces_;
};

}  // namespace

// The face of the run that holds Text[Start, End) whole; empty where the
// text is cut into runs, or stands in the selected font ("selected").
std::wstring FaceOfRun(const std::vector<TFallbackRun>& runs, size_t start, size_t end) {
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const TFallbackRun& r) { return r.Start + r.Length > start; });
    if (run == runs.end() || run->Start + run->Length < end) return {};
    if (!run->Font) return L"selected";
    LOGFONTW lf{};
    GetObjectW(run->Font, sizeof lf, &lf);
    return lf.lfFaceName;
}

// A Persian line, whose words hold plain Arabic letters before peh, tcheh,
// farsi yeh, gaf (and a non-joiner), in a page face that lacks some of its
// letters: each word is measured and drawn in one run, in a face that has
// all its letters, where a face change within the word broke its joining.
// In a Latin face with the fallback's first face for Arabic one without the
// Persian letters, in that face itself as the page's, and with no fallback
// face for the Persian letters, where an installed face that has them all
// takes the word. Where no face has all of a word's letters each keeps its
// own, and a word of two scripts is two words.
TEST(ArabicFaces, APersianWordTakesOneFaceWithAllItsLetters) {
    const std::wstring fonts = KF_ARABIC_FONTS, withoutPersian = L"Kf Naskh Without Persian", naskh = L"Noto Naskh Arabic";
    const TRegisteredFaces registered(
        {fonts + L"\\NotoNaskhArabic-Regular.ttf", fonts + L"\\NotoSans-Regular.ttf", KF_FACE_WITHOUT_PERSIAN});
    const std::wstring persian = L"\x0628\x0686\x0647 \x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x062F \x0646\x06AF\x0627\x0647";
    const TMemoryDC dc;
    ASSERT_EQ(FaceGiven(dc.Get(), withoutPersian.c_str()), withoutPersian);
    ASSERT_TRUE(FaceHas(dc.Get(), withoutPersian, L"\x0628\x0647\x0645\x062E"));
    ASSERT_FALSE(FaceHas(dc.Get(), withoutPersian, L"\x0686"));
    const struct {
        std::wstring page;
        std::vector<std::wstring> fallback;
        std::wstring text;
        bool whole = true;  // each word in one face that has its letters, else each letter in one
        size_t latin = 0;   // Latin letters before the first word, which stay in the page's face
    } cases[] = {
        {L"Noto Sans", {withoutPersian, naskh}, persian},
        {withoutPersian, {withoutPersian, naskh}, persian},
        {L"Noto Sans", {withoutPersian}, persian},
        {withoutPersian, {naskh}, L"\x0628\x0686\xFFFF", false},
        {L"Noto Sans", {withoutPersian, naskh}, L"abc\x0628\x0686\x0647", true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.page + L" for " + c.text + L" with the fallback's " + c.fallback[0]));
        TFacesInOrder faces(c.fallback);
        SetFallbackFaces(&faces);
        const TGdiObject<HFONT> font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, c.page.c_str()));
        TSelectObject selected(dc.Get(), font.Get());
        const std::vector<TFallbackRun> runs = FallbackRuns(dc.Get(), c.text);
        if (c.latin) EXPECT_EQ(FaceOfRun(runs, 0, c.latin), L"selected");
        for (size_t start = c.latin; start < c.text.size();) {
            const size_t end = c.whole ? std::min(c.text.find(L' ', start), c.text.size()) : start + 1;
            const std::wstring piece = c.text.substr(start, end - start);
            const std::wstring face = FaceOfRun(runs, start, end);
            SCOPED_TRACE(WideToUtf8(piece + L" in " + face));
            if (piece == L"\xFFFF") EXPECT_EQ(face, L"selected");
            else EXPECT_TRUE(FaceHas(dc.Get(), face, piece));
            start = end + c.whole;
        }
        SetFallbackFaces(nullptr);
    }
}

// The same words shown by the viewer in a page of the face without the
// Persian letters join as in Noto Naskh Arabic: a word with a Persian
// letter, as the plain word beside it.
TEST(ArabicFaces, APersianWordShowsJoinedInAFaceLackingSomeOfItsLetters) {
    for (const wchar_t* text : {L"\x0628\x0686\x0647 \x0646\x06AF\x0627\x0647", L"\x0628\x0627\x0628"}) {
        SCOPED_TRACE(WideToUtf8(text));
        EXPECT_EQ(RunChild(text, L"Noto Naskh Arabic", L"ArabicFacesChild.DISABLED_ShowsAsInNotoNaskhArabic"), 0u);
    }
}

// Each mark after a ligature of Noto Sans Arabic (lam-alef, a Kurdish lam
// with alef, lam with alef wasla, lam-alef's presentation form, lam-meem
// and beh-meem of its own tables) is kept from it by a zero width
// non-joiner between the ligature's letters, or between a presentation form
// and its mark, and nothing else changes: the Arabic after letters of
// another script, in its word or the word before, is taken apart as alone.
TEST(ArabicFaces, MarksAreKeptApartFromLigatures) {
    const TRegisteredFaces registered({std::wstring(KF_ARABIC_FONTS) + L"\\NotoSansArabic-Regular.ttf"});
    const struct {
        std::wstring text, apart;
        const wchar_t* face = L"Noto Sans Arabic";
    } cases[] = {
        {L"\x0644\x0627\x064B\xFFFF", L"\x0644\x200C\x0627\x064B\xFFFF"},
        {L"\x0623\x0635\x0644\x0623\x064B \x0644\x0625\x0650", L"\x0623\x0635\x0644\x200C\x0623\x064B \x0644\x200C\x0625\x0650"},
        {L"\xFEFB\x064B\xFEF5\x0651", L"\xFEFB\x200C\x064B\xFEF5\x200C\x0651"},
        {L"\x0644\x064E\x0627 \x0644\x0627 \x0644\x0628\x064B", L"\x0644\x064E\x0627 \x0644\x0627 \x0644\x0628\x064B"},
        {L"\xFEFB\x200C\x064B \x0644\x0627", L"\xFEFB\x200C\x064B \x0644\x0627"},
        {L"\x0628\x0627\x06B5\x0627\x064E", L"\x0628\x0627\x06B5\x200C\x0627\x064E"},
        {L"\x0644\x0671\x064E", L"\x0644\x200C\x0671\x064E"},
        {L"\x0644\x0625\x0650 \x0644\x0622\x064C\x0651", L"\x0644\x200C\x0625\x0650 \x0644\x200C\x0622\x064C\x0651"},
        {L"\x0644", L"\x0644"},
        {L"\x202E\x0644\x0627 \x202E\x0644\x0627\x064B", L"\x202E\x0644\x0627 \x202E\x0644\x200C\x0627\x064B"},
        // Ligatures of the face's own tables: lam-meem, beh-meem.
        {L"\x0644\x0645\x064E \x0628\x0645\x064E", L"\x0644\x200C\x0645\x064E \x0628\x200C\x0645\x064E"},
        // Syriac or Thaana before the Arabic, in the same word, or in a word
        // of its own in a face without the Arabic.
        {L"\x078B\x0788\x0644\x0627\x064B", L"\x078B\x0788\x0644\x200C\x0627\x064B"},
        {L"\x072B\x0720 \x0644\x0627\x064B", L"\x072B\x0720 \x0644\x200C\x0627\x064B", L"Times New Roman"},
        // A character of no script or a Latin letter in the word changes
        // nothing where the face has the Arabic.
        {L"\x0644\x0627\x064Bx", L"\x0644\x200C\x0627\x064Bx", L"Times New Roman"},
    };
    const auto in = [](const wchar_t* face) {
        LOGFONTW font{};
        font.lfHeight = -16;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
        return font;
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarksApartFromLigatures(in(c.face), c.text), c.apart) << WideToUtf8(c.text) << " in " << WideToUtf8(c.face);
    // Syriac or Thaana with its vowels in the word before lam-alef: the
    // ligature is taken apart whichever faces have the vowels' letters.
    for (const wchar_t* before : {L"\x072B\x0720\x0733", L"\x078B\x07A8"}) {
        const std::wstring apart =
            MarksApartFromLigatures(in(L"Noto Sans Arabic"), before + std::wstring(L"\x0644\x0627\x064B"));
        EXPECT_TRUE(apart.ends_with(L"\x0644\x200C\x0627\x064B")) << WideToUtf8(apart);
    }
}

// An edit is handed each mark after a letter of a right-to-left script
// apart from it, whatever the face: marks after a mark, after no letter or
// after a Latin letter stay as they are.
TEST(ArabicFaces, EditsAreHandedEveryMarkApartFromItsLetter) {
    const struct {
        std::wstring text, apart;
    } cases[] = {
        {L"\x0644\x0627\x064B\xFFFF", L"\x0644\x0627\x200C\x064B\xFFFF"},
        // Two words, a mark inside each and two after one letter.
        {L"\x0644\x0625\x0650 \x0644\x0622\x064C\x0651", L"\x0644\x0625\x200C\x0650 \x0644\x0622\x200C\x064C\x0651"},
        {L"\x0628\x0627\x06B5\x0627\x064E", L"\x0628\x0627\x06B5\x0627\x200C\x064E"},
        {L"\xFEFB\x064B", L"\xFEFB\x200C\x064B"},
        {L"\xFEFB\x200C\x064B \x0644\x0627", L"\xFEFB\x200C\x064B \x0644\x0627"},
        {L"\x0644\x200D\x064B", L"\x0644\x200D\x200C\x064B"},
        // Syriac, Thaana, N'Ko and Hebrew with their marks.
        {L"\x072B\x0720\x0733\x0721\x0733\x0710 \x0644\x0627\x064B",
         L"\x072B\x0720\x200C\x0733\x0721\x200C\x0733\x0710 \x0644\x0627\x200C\x064B"},
        {L"\x078B\x07A8\x0788\x07AC", L"\x078B\x200C\x07A8\x0788\x200C\x07AC"},
        {L"\x07D3\x07EB\x07CA", L"\x07D3\x200C\x07EB\x07CA"},
        {L"\x05E9\x05B8\x05C1\x05DC", L"\x05E9\x200C\x05B8\x05C1\x05DC"},
        // No letter before the mark, or a Latin one, in or out of an override.
        {L"\x064B\x0644", L"\x064B\x0644"},
        {L"\x0644 \x064B", L"\x0644 \x064B"},
        {L"e\x0301 \x202E" L"fi\x0301", L"e\x0301 \x202E" L"fi\x0301"},
    };
    for (const auto& c : cases) EXPECT_EQ(MarksApartFromLetters(c.text), c.apart) << WideToUtf8(c.text);
}
