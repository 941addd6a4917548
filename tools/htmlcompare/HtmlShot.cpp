// Renders one HTML document with the viewer and saves what the viewer shows
// as a PNG file, for the comparison with a browser (compare.py):
//   htmlshot DOCUMENT OUT.png [WIDTH HEIGHT]
// The page starts white with black text, as a browser's does. Exit code 0
// when the document was shown, 1 when the viewer refused it, 2 on wrong use.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "html/HtmlViewer.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;

namespace {

// Until the queue is empty: the controls, images and the first paint.
void HandlePendingMessages(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 5) return 2;
    const int width = argc == 5 ? std::wcstol(argv[3], nullptr, 10) : 1024;
    const int height = argc == 5 ? std::wcstol(argv[4], nullptr, 10) : 1000;
    if (width < 100 || height < 100) return 2;
    // An error while painting goes to the standard error, not to a message
    // box that no one closes in a headless run.
    Application().OnException = [](const std::wstring& message) {
        std::fwprintf(stderr, L"%ls\n", message.c_str());
        std::fflush(stderr);
    };
    TForm form{nullptr};
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, width, height);
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    viewer.SetBorderStyle(THTMLBorderStyle::htNone);
    viewer.SetDefBackground(clWhite);
    viewer.SetDefault<&TStyleDefaults::FontColor>(clBlack);
    viewer.SetBounds(0, 0, width, height);
    form.Show();
    const bool shown = viewer.LoadFromFile(argv[1]);
    HandlePendingMessages(form.Handle());
    HandlePendingMessages(form.Handle());
    SaveWindowScreenshot(viewer.Handle(), argv[2]);
    viewer.SetParent(nullptr);
    return shown ? 0 : 1;
}
