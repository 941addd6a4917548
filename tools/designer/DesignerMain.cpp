// Opens a form file in the form designer, with the object inspector
// beside it, so that a person can edit it:
//
//     kfdesigner PAGE.dfm [--text]
//
// The inspector shows the selected controls' properties, or with its Events
// button their events: select a row, type a value and press Enter (Esc
// restores it), or pick one from the row's list (its button, or Alt+Down);
// Boolean rows have a check box; double-click a name to expand a font or a
// set; the "..." button (or Ctrl+Enter) opens the editor of a colour, font,
// string list or list-view items; drag the divider to widen a column.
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
#include "ui/Buttons.h"
#include "ui/Panels.h"
#include "ui/StdClasses.h"

namespace {

using namespace kf;

class TDesignedPage : public TForm {
public:
    TDesignedPage(const std::wstring& file, bool isText)
        : TForm(nullptr), file_(file), isText_(isText), designer_(new TRFDesigner(this)),
          inspector_(new TRFInspector(&side_)) {
        designer_->SetName(L"Designer");
        designer_->SetClearBeforeLoad(false);
        designer_->OnKeyDown = TKeyEvent::Bind<&TDesignedPage::DesignerKey>(this);
        OnClose = TCloseEvent::Bind<&TDesignedPage::Closed>(this);
        designer_->LoadFormFromFile(file, isText);
        side_.SetText(L"Object Inspector");
        modes_->SetParent(&side_);
        modes_->SetAlign(TAlign::alTop);
        modes_->SetHeight(30);
        AddModeButton(L"Properties", 4, TCompInspMode::imProperties);
        AddModeButton(L"Events", 84, TCompInspMode::imEvents);
        inspector_->SetParent(&side_);
        inspector_->SetAlign(TAlign::alClient);
        inspector_->SetCheckBoxes(true);
        inspector_->SetRoot(this);
        inspector_->SetDesigner(designer_);
        inspector_->SetDefaultInstance(this);
    }
    void Start() {
        Show();
        side_.SetBounds(Left() + Width() + 8, Top(), 280, Height());
        side_.Show();
        designer_->SetActive(true);
        designer_->ShowAlignmentPalette();
        SetActiveWindow(Handle());
    }

private:
    void AddModeButton(const wchar_t* caption, int left, TCompInspMode mode) {
        auto* button = new TButton(modes_);
        button->SetParent(modes_);
        button->SetBounds(left, 3, 76, 24);
        button->SetText(caption);
        button->SetTag(static_cast<int>(mode));
        button->OnClick = TNotifyEvent::Bind<&TDesignedPage::ModeClick>(this);
    }
    void ModeClick(TObject* sender) {
        inspector_->SetMode(static_cast<TCompInspMode>(static_cast<TComponent*>(sender)->Tag()));
    }
    void DesignerKey(TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F2) return;
        designer_->SaveFormToFile(file_, isText_);
        SetWindowTextW(Handle(), (Text() + L" (saved)").c_str());
    }
    void Closed(TObject*, TCloseAction&) { Application().Terminate(); }

    std::wstring file_;
    bool isText_;
    TRFDesigner* designer_;
    TForm side_{nullptr};
    TPanel* modes_ = new TPanel(&side_);
    TRFInspector* inspector_;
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
