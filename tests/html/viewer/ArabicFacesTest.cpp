// Arabic in the faces whose shaping under Wine wrote outside its buffers
// and ended the viewer. Each page is shown by a child run of this program,
// so that a crash fails its test instead of ending the test program. The
// faces are Debian's Noto faces that scripts/setup.sh keeps in the
// dependency cache; the child registers them for its own process, and its
// fallback takes the face under test for every Arabic character, whatever
// else the machine has installed.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "html/FontFallback.h"
#include "tests/html/ShownViewer.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr wchar_t kPageVariable[] = L"KF_ARABIC_PAGE", kFaceVariable[] = L"KF_ARABIC_FALLBACK";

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

// Runs this program's child test Test (DISABLED_ShowsThePage by default)
// with the page and the fallback face; its exit code (a crash's exception
// code where it crashed).
DWORD RunChild(const std::wstring& page, const std::wstring& face,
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
    SetEnvironmentVariableW(kPageVariable, nullptr);
    SetEnvironmentVariableW(kFaceVariable, nullptr);
    if (!started) return GetLastError();
    const UniqueHandle child(process.hProcess), thread(process.hThread);
    // Showing a page takes a second or two; only a hang reaches the bound.
    if (WaitForSingleObject(child.Get(), 4 * kFaultBoundMs) != WAIT_OBJECT_0) {
        TerminateProcess(child.Get(), WAIT_TIMEOUT);
        return WAIT_TIMEOUT;
    }
    DWORD code = 0;
    GetExitCodeProcess(child.Get(), &code);
    return code;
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

// The faces a form control shows its text in, each of Noto Kufi Arabic
// (which attaches fathatan to lam-alef), Noto Naskh Arabic (which forms no
// lam-alef there) and Noto Sans (no Arabic) given by the page.
TEST_F(ArabicFacesChild, DISABLED_ChoosesTheFacesOfFormControls) {
    const std::wstring fallback = Variable(kFaceVariable), kufi = L"Noto Kufi Arabic", naskh = L"Noto Naskh Arabic";
    const struct {
        std::wstring page, text, shown;
    } cases[] = {
        {kufi, L"\x0644\x0627\x064B", fallback},                // the fallback's face where it can
        {kufi, L"\x0644\x0627\x064B \x0628\x0627\x0628", kufi},  // no line ends on the mark
        {kufi, L"\x0628\r\n\x0644\x0627\x064B\r\n\x0628", fallback},
        {naskh, L"\x0644\x0627\x064B", naskh},
        {L"Noto Sans", L"\x0644\x0627", fallback},
        {L"Noto Sans", L"Latin text", L"Noto Sans"},
    };
    const TMemoryDC dc;
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.page + L" for " + c.text));
        LOGFONTW font{};
        font.lfHeight = -16;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, c.page.c_str(), LF_FACESIZE);
        EXPECT_EQ(EditControlFace(dc.Get(), font, c.text), c.shown);
    }
}

// Six words of the basmala with their marks, in Noto Sans with the Arabic
// in each Noto Arabic face as the fallback, and in the Arabic face as the
// page's own: Wine's shaping of them in visual order wrote before the
// glyph buffer (with Noto Kufi Arabic and Noto Naskh Arabic), whether the
// viewer measured the text or GDI drew it.
TEST(ArabicFaces, TheBasmalaInEachNotoArabicFaceIsShownAndPainted) {
    const std::wstring basmala =
        L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0671\x0644\x0644\x0651\x064E\x0647\x0650 "
        L"\x0671\x0644\x0631\x0651\x064E\x062D\x0652\x0645\x064E\x0670\x0646\x0650 "
        L"\x0671\x0644\x0631\x0651\x064E\x062D\x0650\x064A\x0645\x0650 \x0630\x064E\x0670\x0644\x0650\x0643\x064E "
        L"\x0644\x064E\x0627";
    for (const wchar_t* face : {L"Noto Kufi Arabic", L"Noto Naskh Arabic", L"Noto Sans Arabic"}) {
        for (const std::wstring& pageFace : {std::wstring(L"Noto Sans"), std::wstring(face)}) {
            SCOPED_TRACE(WideToUtf8(std::wstring(face) + L" in a page of " + pageFace));
            const std::wstring page = L"<body bgcolor=white text=black><p style=\"font-family:'" + pageFace +
                                      L"'; font-size:12pt\">" + basmala + L"</p></body>";
            EXPECT_EQ(RunChild(page, face), 0u);
        }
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
    // keeps the page's face, and Wine's control its fault (docs/wine.md).
    for (const wchar_t* fallback : {L"Noto Naskh Arabic", L"Noto Kufi Arabic"}) {
        SCOPED_TRACE(WideToUtf8(fallback));
        EXPECT_EQ(RunChild(L"", fallback, L"ArabicFacesChild.DISABLED_ChoosesTheFacesOfFormControls"), 0u);
    }
}
