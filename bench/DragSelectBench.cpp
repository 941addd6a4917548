// A selection dragged down a viewer's first screen, line by line, and on
// below it while the viewer scrolls to the page's end, over pages of
// right-to-left text as a readme holds them (presentation-form lam-alefs,
// bidi controls, Persian and Urdu, 27,000 characters of Arabic with marks,
// 361 characters each in its own style, a page naming a thousand faces),
// each beside the same page in Latin letters, in one process under Wine.
// The faces of the folders given (by default the Noto Arabic faces of the
// dependency cache) are registered for the process first: which faces the
// fallback finds decides much of what shaping costs. Prints the times, the
// moves' hit tests and paints apart, and their ratios. Not a test: it never
// fails on a figure.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/MessagePump.h"
#include "bench/ShownViewer.h"
#include "html/HtmlViewer.h"

using namespace kf;

namespace {

constexpr int kWidth = 800, kScreen = 600, kMoves = 60;

// Words from Words in no repeating order, Count characters of them or more.
std::wstring Words(std::initializer_list<const wchar_t*> words, size_t count) {
    const std::vector<std::wstring> list(words.begin(), words.end());
    std::wstring text;
    unsigned seed = 12345;
    while (text.size() < count) {
        seed = seed * 1103515245 + 12345;
        text += list[(seed >> 16) % list.size()] + L" ";
    }
    return text;
}

// Paragraphs of Text, about Per characters each.
std::wstring Paragraphs(const std::wstring& text, size_t per) {
    std::wstring html;
    for (size_t at = 0; at < text.size(); at += per) html += L"<p>" + text.substr(at, per) + L"</p>";
    return html;
}

// Each character in an element of its own, of its own size and colour.
std::wstring Styled(const std::wstring& text) {
    const wchar_t* tags[] = {L"b", L"i", L"u", L"span", L"em", L"strong", L"tt", L"big"};
    std::wstring html = L"<p>";
    for (size_t k = 0; k < text.size(); ++k) {
        const std::wstring tag = tags[k % std::size(tags)];
        html += L"<" + tag + L" style=\"font-size:" + std::to_wstring(9 + k * 5 % 23) + L"pt;color:#" +
                std::to_wstring(100000 + k * 7919 % 899999) + L"\">" + text[k] + L"</" + tag + L">";
    }
    return html + L"</p>";
}

// A thousand families named, none installed, each for a few words.
std::wstring Faces(const std::wstring& text) {
    std::wstring html = L"<p>";
    for (size_t k = 0, at = 0; k < 1000; ++k, at = (at + 14) % (text.size() - 14))
        html += L"<span style=\"font-family:'Face " + std::to_wstring(k) + L"', 'Other " + std::to_wstring(k) +
                L"'\">" + text.substr(at, 14) + L"</span> ";
    return html + L"</p>";
}

std::wstring RightToLeft(const std::wstring& body) { return L"<html dir=\"rtl\"><body>" + body + L"</body></html>"; }

struct TDragTimes {
    double Total = 0, HitTests = 0, Paints = 0;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// From the first line's left down the screen, painted after each move,
// then below it while the page scrolls by to its end; the time from the
// press to the release, and of it the messages' handling and the paints.
TDragTimes Drag(THtmlViewer& viewer, const std::wstring& html) {
    viewer.LoadStringDocument(html, L"page.htm");
    bench::Pump();
    HWND window = viewer.Handle();
    TDragTimes times;
    const auto start = std::chrono::steady_clock::now();
    const auto send = [&](UINT message, WPARAM keys, int x, int y) {
        auto at = std::chrono::steady_clock::now();
        SendMessageW(window, message, keys, MAKELPARAM(x, y));
        times.HitTests += Since(at);
        at = std::chrono::steady_clock::now();
        UpdateWindow(window);
        times.Paints += Since(at);
    };
    send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 16);
    for (int i = 1; i <= kMoves; ++i)
        send(WM_MOUSEMOVE, MK_LBUTTON, 12 + (i * 97 % kMoves) * (kWidth - 60) / kMoves, 16 + i * (kScreen - 40) / kMoves);
    // Then below the window, the viewer scrolling the page by, to its end.
    send(WM_MOUSEMOVE, MK_LBUTTON, kWidth / 2, kScreen + 30);
    for (int last = -1, steps = 0; GetScrollPos(window, SB_VERT) != last && steps < 1000; ++steps) {
        last = GetScrollPos(window, SB_VERT);
        send(WM_TIMER, THtmlViewer::kAutoScrollTimer, 0, 0);
    }
    send(WM_LBUTTONUP, 0, kWidth / 2, kScreen + 30);
    times.Total = Since(start);
    return times;
}

void Compare(const char* name, const std::wstring& page, const std::wstring& latin, THtmlViewer& viewer) {
    const TDragTimes r = Drag(viewer, page), l = Drag(viewer, latin);
    std::printf("%-38s %7.3f s (hit tests %6.3f, paints %6.3f), Latin %6.3f s (%6.3f, %6.3f), ratio %6.2f\n", name,
                r.Total, r.HitTests, r.Paints, l.Total, l.HitTests, l.Paints, l.Total > 0 ? r.Total / l.Total : 0.0);
    std::fflush(stdout);
}

// Every font file of Folder registered for this process; how many.
int RegisterFaces(const std::wstring& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::wstring extension = entry.path().extension().wstring();
        if (extension == L".ttf" || extension == L".otf" || extension == L".ttc")
            count += AddFontResourceExW(entry.path().c_str(), FR_PRIVATE, nullptr) > 0;
    }
    return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int faces = 0;
    for (int i = 1; i < argc; ++i) faces += RegisterFaces(argv[i]);
    if (argc < 2) faces = RegisterFaces(KF_ARABIC_FONTS);
    bench::TShownViewer shown(kWidth, kScreen);
    THtmlViewer& viewer = shown.Viewer;
    const std::wstring latin = Words({L"book", L"readme", L"setup", L"the", L"install", L"folder", L"we"}, 30000);
    const auto latinOf = [&](size_t count) { return Paragraphs(latin.substr(0, count), 600); };
    std::printf("%d faces registered; a drag of %d moves down the first screen, then to the page's end\n", faces,
                kMoves);
    const std::wstring forms = Words({L"\xFEFB\xFEF5", L"\xFEFC\x0628", L"\xFEF7\xFEF9\x0645", L"\x0643\xFEFB\x0645",
                                      L"\x0627\x0644\x0633\xFEFC\x0645", L"\xFEFB\x064B", L"\xFEF6\x0646"},
                                     6000);
    Compare("presentation-form lam-alefs", RightToLeft(Paragraphs(forms, 600)), latinOf(forms.size()), viewer);
    const std::wstring controls =
        Words({L"\x202E\x0644\x0627 abc\x202C", L"\x202A\x0643\x062A\x0627\x0628\x202C", L"\x202B" L"def\x202C",
               L"\x202D\x0633\x0644\x0627\x0645 xyz\x202C", L"\x2067\x0639\x0631\x0628\x064A 123\x2069",
               L"\x2068\x0643\x062A\x0628 text\x2069", L"\x2066left \x0646\x0635\x2069", L"\x061C\x0641\x064A",
               L"\x200F\x0645\x0646\x200E", L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629"},
              6000);
    Compare("bidi controls (RLE to PDI, ALM, LRM)", RightToLeft(Paragraphs(controls, 600)), latinOf(controls.size()),
            viewer);
    const std::wstring persian =
        Words({L"\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645", L"\x06A9\x062A\x0627\x0628\x200C\x0647\x0627",
               L"\x0679\x06BE\x06CC\x06A9", L"\x06C1\x06D2", L"\x0645\x06CC\x06BA", L"\x067E\x0627\x06A9\x0633\x062A\x0627\x0646",
               L"\x06AF\x0641\x062A\x06AF\x0648", L"\x0628\x0670\x06CC", L"\x06CC\x06C1\x0654", L"\x0688\x0627\x06A9\x0679\x0631",
               L"\x0698\x0627\x0644\x0647", L"\x06F1\x06F3\x06F9\x06F8"},
              6000);
    Compare("Persian and Urdu", RightToLeft(Paragraphs(persian, 600)), latinOf(persian.size()), viewer);
    const std::wstring marked =
        Words({L"\x0628\x0650\x0633\x0652\x0645\x0650", L"\x0627\x0644\x0644\x0651\x064E\x0647\x0650",
               L"\x0625\x0650\x0644\x0651\x064E\x0627", L"\x0643\x064E\x062A\x064E\x0628\x064E",
               L"\x0623\x064E\x0635\x0652\x0644\x064B\x0627", L"\x0639\x064F\x0644\x064F\x0648\x0645\x064C"},
              27000);
    Compare("Arabic with marks (27,000 characters)", RightToLeft(Paragraphs(marked, marked.size())),
            latinOf(marked.size()), viewer);
    Compare("each of 361 characters in its style", RightToLeft(Styled(marked.substr(0, 361))),
            Styled(latin.substr(0, 361)), viewer);
    Compare("1,000 faces named", RightToLeft(Faces(marked)), Faces(latin), viewer);
    return 0;
}
