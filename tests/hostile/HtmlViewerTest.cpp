// Hostile documents shown by the real viewer in a window under Wine: loaded
// from a file, laid out, their controls created and everything painted.
// Each is then selected whole, copied and searched. Each ends within the
// watchdog's bound, without a crash, with its memory bounded, and
// LoadFromFile lets nothing out.
#include <windows.h>
#include <psapi.h>

#include <climits>

#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/hostile/HostileRun.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

namespace kf::hostile {
namespace {

struct TMemory {
    size_t Current, Peak;
};

TMemory ProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return {counters.PagefileUsage, counters.PeakPagefileUsage};
}

// Everything the window has to do now: creating, sizing, painting.
void HandlePendingMessages(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Rules .a.b0 {..} to .a.bN-1 {..}.
std::string CompoundRules(int count) {
    std::string rules;
    for (int i = 0; i < count; ++i) rules += ".a.b" + std::to_string(i) + "{color:red}";
    return rules;
}

const std::string kUtf8 = "<meta charset=\"utf-8\">";
// An Arabic word with its marks and a lam-alef carrying one, whose
// compositions shorten a run in most faces.
const std::string kArabicWord = WideToUtf8(L"\x0628\x0650\x0633\x0652\x0645\x0650 \x0644\x064B\x0627");

// More than this for one document of at most the viewer's size is a fault.
constexpr size_t kMemoryBound = 300u * 1024 * 1024;

TEST(Hostile, HtmlViewerDocuments) {
    const struct {
        const char* label;
        std::string html;
        bool shown;  // false: refused, the page before it stays
    } cases[] = {
        // Form controls whose text starts with a character the system draws with a fallback face.
        {"textarea of U+02DC", "<textarea>&#732;</textarea>", true},
        {"input and select of U+02DC",
         "<form><input value=\"&#732;x\"><select><option>&#732;<option>&#x2DC;&#x301;</select>"
         "<input type=submit value=\"&#732;\"></form>",
         true},
        {"50,000 nested divisions", Repeat("<div>", 50000) + "deep", true},
        {"50,000 nested divisions closed", Repeat("<div>", 50000) + "deep" + Repeat("</div>", 50000), true},
        // Inline elements never closed, and end tags that close one far below the top or none.
        {"200,000 nested inline elements", Repeat("<b><font size=+1><a href=x><span>", 50000) + "deep" +
                                               Repeat("</u>", 100000), true},
        {"end tags that close elements deep below 5,000 open ones",
         Repeat("<s>", 5000) + Repeat("<i>", 5000) + "x" + Repeat("</s>", 5000), true},
        {"end tags that each close an element below 256 open ones",
         Repeat(Repeat("<s>", 256) + Repeat("<i>", 256) + "x" + Repeat("</s>", 256) + Repeat("</i>", 256), 100), true},
        {"a document over the size limit", std::string(kMaxHtmlLength + 1, 'x'), false},
        // Past a 16-bit count of rows and cells, in well under the memory bound.
        {"a table of 66,000 cells", "<table border=1>" + Repeat("<tr><td>cell", 66000) + "</table>", true},
        // Rules of two classes sharing one, and elements of that class with another.
        {"20,000 rules and elements of classes sharing one", "<style>" + CompoundRules(20000) + "</style>" +
                                                                 Repeat("<p class=\"a z\">x", 20000), true},
        // Right-to-left text takes roads of its own: its shaping, the
        // measures kept of its long runs, the canvas's drawing of ALT text.
        {"a 40,000-letter Arabic line with marks", kUtf8 + "<p>" + Repeat(kArabicWord + " ", 5000) + "</p>", true},
        {"an Arabic line over table arrangements",
         kUtf8 + "<table border=1><tr><td>" + Repeat(kArabicWord + " x ", 2000) + "<td>" +
             Repeat(kArabicWord, 600) + "</table>",
         true},
        {"Arabic ALT text of a missing image",
         kUtf8 + "<img src=\"missing.png\" width=60 height=20 alt=\"" + Repeat(kArabicWord, 400) + "\">", true},
        {"lone surrogates and direction marks inside Arabic",
         kUtf8 + "<p>" + Repeat(kArabicWord + "\xE2\x80\x8F\xED\xA0\x80\xE2\x80\xAE" + kArabicWord, 2000) + "</p>",
         true},
    };
    test::TempDir folder;
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 660, 520);
    viewer.SetBounds(0, 0, 640, 480);
    form.Show();
    TWatchdog watchdog(kInputTimeLimit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring file = folder / L"hostile.htm";
        test::WriteBytes(file, c.html);
        const TMemory before = ProcessMemory();
        watchdog.Begin(std::string("HTML viewer: ") + c.label);
        bool shown = false;
        try {
            shown = viewer.LoadFromFile(file);
            HandlePendingMessages(form.Handle());
            // Selected whole, painted, copied and searched.
            viewer.SetSelection(0, INT_MAX);
            HandlePendingMessages(form.Handle());
            viewer.SelText();
            viewer.Find(L"deep", false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised " << e.what();
        }
        watchdog.End();
        EXPECT_EQ(shown, c.shown) << WideToUtf8(viewer.LoadError());
        EXPECT_EQ(viewer.LoadError().empty(), c.shown);
        const TMemory after = ProcessMemory();
        EXPECT_LE(after.Peak, std::max(before.Peak, before.Current + kMemoryBound))
            << "peak " << after.Peak / 1048576 << " MB, " << before.Current / 1048576 << " MB before";
    }
    viewer.SetParent(nullptr);
}

}  // namespace
}  // namespace kf::hostile
