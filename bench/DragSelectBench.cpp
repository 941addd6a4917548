// A selection dragged down a viewer's first screen, line by line, and on
// below it while the viewer scrolls to the page's end, over
// pages of right-to-left text (presentation-form lam-alefs, bidi
// controls, Persian and Urdu, Arabic with marks, a page of many styles, a
// page naming a thousand faces), each beside the same page in Latin
// letters, in one process under Wine. Prints the times and their ratios.
// Not a test: it never fails on a figure.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/MessagePump.h"
#include "html/HtmlViewer.h"
#include "ui/Form.h"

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

// From the first line's left down the screen, painted after each move,
// then below it while the page scrolls by to its end; the time from the
// press to the release.
double Drag(THtmlViewer& viewer, const std::wstring& html) {
    viewer.LoadStringDocument(html, L"page.htm");
    bench::Pump();
    HWND window = viewer.Handle();
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 16));
    for (int i = 1; i <= kMoves; ++i) {
        const int x = 12 + (i * 97 % kMoves) * (kWidth - 60) / kMoves, y = 16 + i * (kScreen - 40) / kMoves;
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        UpdateWindow(window);
    }
    // Then below the window, the viewer scrolling the page by, to its end.
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kWidth / 2, kScreen + 30));
    for (int last = -1, steps = 0; GetScrollPos(window, SB_VERT) != last && steps < 1000; ++steps) {
        last = GetScrollPos(window, SB_VERT);
        SendMessageW(window, WM_TIMER, THtmlViewer::kAutoScrollTimer, 0);
        UpdateWindow(window);
    }
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(kWidth / 2, kScreen + 30));
    UpdateWindow(window);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(const char* name, const std::wstring& page, const std::wstring& latin, THtmlViewer& viewer) {
    const double r = Drag(viewer, page), l = Drag(viewer, latin);
    std::printf("%-40s %8.3f s, Latin %7.3f s, ratio %6.2f\n", name, r, l, l > 0 ? r / l : 0.0);
    std::fflush(stdout);
}

// Characters of many styles: each few letters in another element.
std::wstring Styled(const std::wstring& text) {
    const wchar_t* tags[] = {L"b", L"i", L"u", L"small", L"big", L"em", L"strong", L"tt"};
    std::wstring html = L"<p>";
    for (size_t at = 0, k = 0; at < text.size(); at += 3, ++k) {
        const std::wstring tag = tags[k % std::size(tags)];
        html += L"<" + tag + L" style=\"color:#" + std::to_wstring(100000 + k * 7919 % 899999) + L"\">" +
                text.substr(at, 3) + L"</" + tag + L">";
    }
    return html + L"</p>";
}

// A thousand faces named, each for a few words.
std::wstring Faces(const std::wstring& text) {
    std::wstring html = L"<p>";
    for (size_t k = 0, at = 0; k < 1000; ++k, at = (at + 12) % (text.size() - 12))
        html += L"<font face=\"Face " + std::to_wstring(k) + L", Noto Naskh Arabic\">" + text.substr(at, 12) +
                L"</font>";
    return html + L"</p>";
}

}  // namespace

int wmain() {
    TForm form(nullptr);
    THtmlViewer viewer(nullptr);
    viewer.SetParent(&form);
    form.SetBounds(0, 0, kWidth + 20, kScreen + 40);
    viewer.SetBounds(0, 0, kWidth, kScreen);
    form.Show();
    const std::wstring latin = Words({L"book", L"readme", L"setup", L"the", L"install", L"folder"}, 30000);
    const auto latinOf = [&](size_t count) { return Paragraphs(latin.substr(0, count), 600); };
    std::printf("a drag of %d moves down the first screen\n", kMoves);
    const std::wstring forms =
        Words({L"\xFEFB\xFEF5", L"\xFEFC\x0628", L"\xFEF7\xFEF9\x0645", L"\x0643\xFEFB\x0645"}, 6000);
    Compare("presentation-form lam-alefs", Paragraphs(forms, 600), latinOf(forms.size()), viewer);
    const std::wstring controls = Words({L"\x202E\x0644\x0627 abc\x202C", L"\x202A\x0643\x062A\x0627\x0628\x202C",
                                         L"\x0633\x0644\x0627\x0645", L"\x202Bdef\x202C"},
                                        6000);
    Compare("bidi controls (RLO, LRE, RLE, PDF)", Paragraphs(controls, 600), latinOf(controls.size()), viewer);
    const std::wstring persian = Words({L"\x067E\x0686\x0698\x06AF", L"\x06A9\x062A\x0627\x0628\x06CC",
                                        L"\x0627\x0631\x062F\x0648", L"\x06C1\x06D2\x06BA", L"\x0679\x0688\x0691"},
                                       6000);
    Compare("Persian and Urdu", Paragraphs(persian, 600), latinOf(persian.size()), viewer);
    const std::wstring marked = Words({L"\x0628\x0650\x0633\x0652\x0645\x0650", L"\x0627\x0644\x0644\x0651\x064E\x0647\x0650",
                                       L"\x0625\x0650\x0644\x0651\x064E\x0627", L"\x0643\x064E\x062A\x064E\x0628\x064E"},
                                      27000);
    Compare("Arabic with marks (27,000 characters)", Paragraphs(marked, marked.size()), latinOf(marked.size()), viewer);
    Compare("mixed styles (361 characters)", Styled(marked.substr(0, 361)), Styled(latin.substr(0, 361)), viewer);
    Compare("1,000 faces", Faces(marked), Faces(latin), viewer);
    viewer.SetParent(nullptr);
    return 0;
}
