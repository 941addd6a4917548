// Opens a form file in the form designer so that a person can edit it:
//
//     kfdesigner PAGE.dfm [--text]
//
// Click a control to select it, drag it or its handles to move or size it,
// Ctrl+arrows move it, Shift+arrows size it, Tab walks the controls, Shift
// or Ctrl clicks select several, and the alignment palette aligns them.
// F2 saves the page into its file again (a text form file with --text);
// closing the page ends the program.
#include <windows.h>

#include <string>

#include "controls/DialogControls.h"
#include "controls/PngFunctions.h"
#include "controls/ShellControls.h"
#include "designer/PageDesigner.h"
#include "html/HtmlViewer.h"
#include "ui/Application.h"
#include "ui/StdClasses.h"

namespace {

using namespace kf;

class TDesignedPage : public TForm {
public:
    TDesignedPage(const std::wstring& file, bool isText)
        : TForm(nullptr), file_(file), isText_(isText), designer_(new TRFDesigner(this)) {
        designer_->SetName(L"Designer");
        designer_->SetClearBeforeLoad(false);
        designer_->OnKeyDown = TKeyEvent::Bind<&TDesignedPage::DesignerKey>(this);
        OnClose = TCloseEvent::Bind<&TDesignedPage::Closed>(this);
        designer_->LoadFormFromFile(file, isText);
    }
    void Start() {
        Show();
        designer_->SetActive(true);
        designer_->ShowAlignmentPalette();
        SetActiveWindow(Handle());
    }

private:
    void DesignerKey(TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F2) return;
        designer_->SaveFormToFile(file_, isText_);
        SetWindowTextW(Handle(), (Text() + L" (saved)").c_str());
    }
    void Closed(TObject*, TCloseAction&) { Application().Terminate(); }

    std::wstring file_;
    bool isText_;
    TRFDesigner* designer_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        MessageBoxW(nullptr, L"Usage: kfdesigner PAGE.dfm [--text]", L"Form designer", MB_OK);
        return 1;
    }
    RegisterStandardClasses();
    RegisterDialogControlClasses();
    RegisterShellControlClasses();
    RegisterPngObjectFormat();
    RegisterHtmlViewerClass();
    try {
        TDesignedPage page(argv[1], argc > 2 && std::wstring(argv[2]) == L"--text");
        page.Start();
        while (!Application().Terminated()) Application().HandleMessage();
    } catch (...) {
        Application().HandleException();
        return 1;
    }
    return 0;
}
