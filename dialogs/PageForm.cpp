#include "dialogs/PageForm.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "controls/AeroButtons.h"
#include "controls/BitmapButton.h"
#include "controls/Composition.h"
#include "controls/DialogControls.h"
#include "controls/FlashFrame.h"
#include "controls/ShellControls.h"
#include "controls/WindowEffects.h"
#include "dialogs/FeatureLists.h"
#include "dialogs/FeaturePopup.h"
#include "dialogs/PageBuffering.h"
#include "dialogs/PageCommandGuard.h"
#include "dialogs/PageDecoration.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageGlass.h"
#include "dialogs/PageHandlers.h"
#include "dialogs/PageHtml.h"
#include "dialogs/PageProgress.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PageRules.h"
#include "dialogs/ServiceForm.h"
#include "dialogs/TaskbarAbout.h"
#include "engine/core/BuildConstants.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Shutdown.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "html/HtmlViewer.h"
#include "ui/Application.h"
#include "ui/Buttons.h"
#include "ui/ClassRegistry.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/Graphic.h"
#include "ui/Label.h"
#include "ui/ListControls.h"
#include "ui/PageControl.h"
#include "ui/Shapes.h"
#include "ui/StdClasses.h"
#include "ui/TreeView.h"

namespace kf {

bool PageHandlersSuspended = false;

namespace {

constexpr UINT_PTR kEndOfTextWatch = 0x4B46;

// Controls with a text cursor or a selection of their own: the arrow keys
// are theirs, not the page's.
bool OwnsArrowKeys(TWinControl* control) {
    return dynamic_cast<TCustomEdit*>(control) || dynamic_cast<TCustomListControl*>(control) ||
           dynamic_cast<TPageControl*>(control) || dynamic_cast<TTrackBar*>(control) ||
           dynamic_cast<TUpDown*>(control) || dynamic_cast<TTreeView*>(control) ||
           dynamic_cast<TFileListBox*>(control) || dynamic_cast<TDirectoryListBox*>(control) ||
           dynamic_cast<TDriveComboBox*>(control) || dynamic_cast<TFilterComboBox*>(control) ||
           dynamic_cast<THtmlViewer*>(control) || dynamic_cast<TPTShellList*>(control) ||
           dynamic_cast<TFlashFrame*>(control);
}

// The page's control a key goes to (a combo box's inner edit counts as the
// combo box): the one it was sent to, which is the focused one unless the
// page lost the focus after the key was sent.
TWinControl* KeyControl() {
    HWND target = Application().PreviewedKeyWindow();
    for (HWND window = target ? target : GetFocus(); window; window = GetParent(window))
        if (TWinControl* control = TWinControl::FindControl(window)) return control;
    return nullptr;
}

bool IsClickable(TComponent* component) {
    return dynamic_cast<TLabel*>(component) || dynamic_cast<TButton*>(component) ||
           dynamic_cast<TBitBtn*>(component) || dynamic_cast<TSpeedButton*>(component) ||
           dynamic_cast<TImage*>(component) || dynamic_cast<TShape*>(component) ||
           dynamic_cast<TQzBmpButton*>(component) || dynamic_cast<TAeroPngButton*>(component);
}

// A text counts as read to its end once its view reaches the last line.
bool ViewAtEnd(HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, SB_VERT, &info)) return true;
    int left = info.nMax - info.nPos;
    return left < 0 || static_cast<int>(info.nPage) >= left;
}

LRESULT CALLBACK EndOfTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message != WM_KEYDOWN && message != WM_VSCROLL && message != WM_MOUSEWHEEL) return result;
    auto* page = reinterpret_cast<TPoolTemplate*>(data);
    auto* memo = dynamic_cast<TCustomMemo*>(TWinControl::FindControl(window));
    if (!memo || memo->MaxLength() == kReadToEnd || !ViewAtEnd(window)) return result;
    try {
        memo->SetMaxLength(kReadToEnd);
        page->ApplyPageRules();
    } catch (...) {
        Application().HandleException();
    }
    return result;
}

}  // namespace

const TClassInfo& TPoolTemplate::StaticClassInfo() {
    using P = TPoolTemplate;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &P::Button1Click>(L"Button1Click"),
        PublishedMethod<TNotifyEvent, &P::AeroButton1Click>(L"AeroButton1Click"),
        PublishedMethod<TNotifyEvent, &P::AeroBackButton1Click>(L"AeroBackButton1Click"),
        PublishedMethod<TNotifyEvent, &P::AeroPngButton1Click>(L"AeroPngButton1Click"),
        PublishedMethod<TNotifyEvent, &P::QzBmpButton1Click>(L"QzBmpButton1Click"),
        PublishedMethod<TNotifyEvent, &P::Label1Click>(L"Label1Click"),
        PublishedMethod<TNotifyEvent, &P::GlowLabel1Click>(L"GlowLabel1Click"),
        PublishedMethod<TNotifyEvent, &P::BitBtn1Click>(L"BitBtn1Click"),
        PublishedMethod<TNotifyEvent, &P::SpeedButton1Click>(L"SpeedButton1Click"),
        PublishedMethod<TNotifyEvent, &P::Image1Click>(L"Image1Click"),
        PublishedMethod<TMouseEvent, &P::Shape1MouseUp>(L"Shape1MouseUp"),
        PublishedMethod<TNotifyEvent, &P::Edit1Change>(L"Edit1Change"),
        PublishedMethod<TNotifyEvent, &P::MaskEdit1Change>(L"MaskEdit1Change"),
        PublishedMethod<TKeyEvent, &P::MaskEdit1KeyUp>(L"MaskEdit1KeyUp"),
        PublishedMethod<TNotifyEvent, &P::Memo1Change>(L"Memo1Change"),
        PublishedMethod<TNotifyEvent, &P::RichEdit1Change>(L"RichEdit1Change"),
        PublishedMethod<TNotifyEvent, &P::CheckBox1Click>(L"CheckBox1Click"),
        PublishedMethod<TNotifyEvent, &P::RadioButton1Click>(L"RadioButton1Click"),
        PublishedMethod<TNotifyEvent, &P::ListBox1Click>(L"ListBox1Click"),
        PublishedMethod<TNotifyEvent, &P::CheckListBox1Click>(L"CheckListBox1Click"),
        PublishedMethod<TNotifyEvent, &P::CheckListBox1ClickCheck>(L"CheckListBox1ClickCheck"),
        PublishedMethod<TTVChangedEvent, &P::TreeView1Change>(L"TreeView1Change"),
        PublishedMethod<TMouseEvent, &P::TreeView1MouseUp>(L"TreeView1MouseUp"),
        PublishedMethod<TKeyEvent, &P::TreeView1KeyUp>(L"TreeView1KeyUp"),
        PublishedMethod<TNotifyEvent, &P::FileListBox1Change>(L"FileListBox1Change"),
        PublishedMethod<TNotifyEvent, &P::DirectoryListBox1Change>(L"DirectoryListBox1Change"),
        PublishedMethod<TNotifyEvent, &P::DriveComboBox1Change>(L"DriveComboBox1Change"),
        PublishedMethod<TTVChangedEvent, &P::PTShellTree1Change>(L"PTShellTree1Change"),
        PublishedMethod<TLVChangeEvent, &P::PTShellList1Change>(L"PTShellList1Change"),
        PublishedMethod<TNotifyEvent, &P::PTShellList1FolderChanged>(L"PTShellList1FolderChanged"),
        PublishedMethod<TNotifyEvent, &P::PTShellCombo1Change>(L"PTShellCombo1Change"),
        PublishedMethod<THotSpotClickEvent, &P::htmlLite1HotSpotClick>(L"htmlLite1HotSpotClick"),
        PublishedMethod<TMetaRefreshEvent, &P::htmlLite1MetaRefresh>(L"htmlLite1MetaRefresh"),
        PublishedMethod<TNotifyEvent, &P::MetaTimerTimer>(L"MetaTimerTimer"),
        PublishedMethod<TNotifyEvent, &P::ComboBox1Change>(L"ComboBox1Change"),
        PublishedMethod<TNotifyEvent, &P::ComboBox1Click>(L"ComboBox1Click"),
        PublishedMethod<TNotifyEvent, &P::TrackBar1Change>(L"TrackBar1Change"),
        PublishedMethod<TKeyEvent, &P::FormKeyDown>(L"FormKeyDown"),
        PublishedMethod<TCloseQueryEvent, &P::FormCloseQuery>(L"FormCloseQuery"),
        PublishedMethod<TNotifyEvent, &P::FormCreate>(L"FormCreate"),
        PublishedMethod<TNotifyEvent, &P::FormShow>(L"FormShow"),
        PublishedMethod<TNotifyEvent, &P::FormPaint>(L"FormPaint"),
        PublishedMethod<TNotifyEvent, &P::FormDestroy>(L"FormDestroy"),
        PublishedMethod<TMouseEvent, &P::FormMouseDown>(L"FormMouseDown"),
        PublishedMethod<TCanResizeEvent, &P::FormCanResize>(L"FormCanResize"),
        PublishedMethod<THelpEvent, &P::FormHelp>(L"FormHelp"),
        PublishedMethod<TNotifyEvent, &P::Timer1Timer>(L"Timer1Timer"),
        PublishedMethod<TNotifyEvent, &P::TimerWin11Timer>(L"TimerWin11Timer"),
    };
    static const TClassInfo info{L"TPoolTemplate", &Win11Forms::TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TPoolTemplate::TPoolTemplate(const std::wstring& formFile)
    : Win11Forms::TForm(nullptr), designer_(new TRFDesigner(this)), timer1_(nullptr), timerWin11_(nullptr),
      metaTimer_(nullptr), formFileName_(ExtractFileName(formFile)) {
    RegisterClasses({&TRFDesigner::StaticClassInfo()});
    designer_->SetName(L"Designer");
    designer_->SetClearBeforeLoad(false);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetText(L"PoolTemplate");
    OldCreateOrder = true;
    OnCreate = TNotifyEvent::Bind<&TPoolTemplate::FormCreate>(this);
    OnPaint = TNotifyEvent::Bind<&TPoolTemplate::FormPaint>(this);
    OnDestroy = TNotifyEvent::Bind<&TPoolTemplate::FormDestroy>(this);
    DoCreate();
    OnCloseQuery = TCloseQueryEvent::Bind<&TPoolTemplate::FormCloseQuery>(this);
    OnCanResize = TCanResizeEvent::Bind<&TPoolTemplate::FormCanResize>(this);
    OnHelp = THelpEvent::Bind<&TPoolTemplate::FormHelp>(this);
    OnKeyDown = TKeyEvent::Bind<&TPoolTemplate::FormKeyDown>(this);
    OnShow = TNotifyEvent::Bind<&TPoolTemplate::FormShow>(this);
    designer_->OnReadError = TReaderError::Bind<&TPoolTemplate::LogReadError>(this);
    {
        TCurrentFolderFrame folder(ExtractFilePath(formFile));
        TPictureBudget pictures(MaxPagePicturePixels);
        designer_->LoadFormFromFile(formFile, false);
        formPicturePixels_ = pictures.Used();
    }
    designer_->SetShowNonVisual(false);
    // Created after the load, so that a page file naming a component
    // "Timer1" cannot collide with them.
    timerWin11_ = new TTimer(this);
    timerWin11_->SetEnabled(false);
    timerWin11_->SetInterval(100);
    timerWin11_->OnTimer = TNotifyEvent::Bind<&TPoolTemplate::TimerWin11Timer>(this);
    timer1_ = new TTimer(this);
    timer1_->OnTimer = TNotifyEvent::Bind<&TPoolTemplate::Timer1Timer>(this);
    timer1_->SetInterval(1000);
    metaTimer_ = new TTimer(this);
    metaTimer_->SetEnabled(false);
    metaTimer_->OnTimer = TNotifyEvent::Bind<&TPoolTemplate::MetaTimerTimer>(this);
    SetHint(ExtractFileName(formFile));
    SetKeyPreview(true);
    // A page file that asks for the newer creation order gets its OnCreate
    // once more, now with its own glass frame and border.
    if (!OldCreateOrder) DoCreate();
}

// A page file naming a class or property this engine lacks still loads,
// without that part; the trace says what was left out.
void TPoolTemplate::LogReadError(TReader*, const std::wstring& message, bool& handled) {
    TraceLeftOut(message);
    handled = true;
}

void TPoolTemplate::TraceLeftOut(const std::wstring& message) const {
    AppendLogLine({L"      Dialog page \"", formFileName_, L"\": ", message});
}

void TPoolTemplate::FormCreate(TObject*) {
    GlassMarginsScaled = false;
    // A missing disk or a crash of a plug-in must not stop the wizard with a
    // system error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOALIGNMENTFAULTEXCEPT);
    // The classes that page files may name.
    RegisterStandardClasses();
    RegisterDialogControlClasses();
    RegisterHtmlViewerClass();
    SetCornerPreference(CornerPreferenceFor(ExpandBuildConstants(L"#ROUNDING#")));
    if (Composition().WindowsMajorVersion() >= 10 && IsPageGlassActive(*this, false) && SheetOfGlass()) RecreateWnd();
}

TPoolTemplate::~TPoolTemplate() = default;

void TPoolTemplate::CreateParams(TCreateParams& params) {
    FitBorderToGlass(*this);
    Win11Forms::TForm::CreateParams(params);
    AddPageWindowStyles(*this, params);
}

void TPoolTemplate::CreateWnd() {
    Win11Forms::TForm::CreateWnd();
    DecoratePageWindow(*this);
    if (timerWin11_ && WantsGlassReset(*this)) timerWin11_->SetEnabled(true);
    // A page shown again while on screen gets a new window without a new
    // OnShow: the window's share of the showing follows it here.
    if (Visible()) PreparePageWindowAtShow(*this);
}

void TPoolTemplate::TimerWin11Timer(TObject*) {
    timerWin11_->SetEnabled(false);
    ResetGlassOnMove(*this);
}

void TPoolTemplate::Paint(HDC dc) {
    paintDc_ = dc;
    Win11Forms::TForm::Paint(dc);
    paintDc_ = nullptr;
}

void TPoolTemplate::FormPaint(TObject*) {
    if (paintDc_) PaintGlassFrame(*this, paintDc_);
}

void TPoolTemplate::FormMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) { DragByGlass(*this, {x, y}); }

namespace {

MSG AsMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG result{};
    result.hwnd = window;
    result.message = message;
    result.wParam = wParam;
    result.lParam = lParam;
    return result;
}

}  // namespace

void NotePasswordField(const TCustomEdit& edit) {
    if (edit.PasswordChar()) SecretValues().SetFieldValue(UpperCase(edit.Hint()), edit.Text());
}

// A page is the taskbar window: the About button's clicks come to it.
LRESULT TPoolTemplate::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCHITTEST) {
        LRESULT answer = Win11Forms::TForm::WndProc(message, wParam, lParam);
        return GlassHitTest(*this, answer, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    }
    if (message == WM_MOVE) ResetGlassOnMove(*this);
    if (message == WM_NCRBUTTONUP) {
        LRESULT result = Win11Forms::TForm::WndProc(message, wParam, lParam);
        AppMenuOnRightClick(*this, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return result;
    }
    if (message == WM_ACTIVATE) {
        PageIsActive = LOWORD(wParam) != WA_INACTIVE;
        if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        // The application's hidden window never shows beside a page.
        if (Application().HandleAllocated() && Application().Handle() != Handle())
            ShowWindow(Application().Handle(), SW_HIDE);
        SetTaskbarOverlayIcon(true, true);
    }
    if (message == WM_SYSCOMMAND && wParam == kAboutCommand) {
        ShowAboutBox();
        return 0;
    }
    // Skipping the erase keeps the screen from flickering; the off-screen
    // bitmap of a double-buffered page must still be erased.
    if (message == WM_ERASEBKGND && PageSkipsErase() && !IsBufferErase(wParam, lParam)) return 0;
    // A list box draws in its own colours on glass; elsewhere in the
    // system's.
    if (message == WM_CTLCOLORLISTBOX && !GlassFrame().Enabled() &&
        dynamic_cast<TListBox*>(TWinControl::FindControl(reinterpret_cast<HWND>(lParam))))
        return 0;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
        LRESULT result = Win11Forms::TForm::WndProc(message, wParam, lParam);
        MinimisePageToTray();
        return result;
    }
    if (message == WM_COMMAND) {
        if (ImageListPool().ApplicationEventsMessage(AsMessage(Handle(), message, wParam, lParam))) return 0;
        if (CommandSentFromOutside()) return 0;
    }
    return Win11Forms::TForm::WndProc(message, wParam, lParam);
}

// A check box or radio button that follows an action turns with it without
// a click of its own (a rule, or another control of the action, turned
// it): every handler ends here, and such a box's variable takes the state
// it shows.
void TPoolTemplate::ApplyPageRules() {
    kf::ApplyPageRules(*this, Rules);
    if (PageHandlersSuspended) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* box = dynamic_cast<TControl*>(Components(i));
        if (!box || !box->Action() || box->Hint().empty()) continue;
        bool radio = IsRadioButton(*box);
        if (!radio && !IsCheckBox(*box)) continue;
        std::wstring value = BoolToText(BoxChecked(*box));
        if (GetScriptVariable(UpperCase(box->Hint())) != value)
            WriteValue(*box, value, radio ? L"RadioButton1Click" : L"CheckBox1Click");
    }
}
void TPoolTemplate::RefreshInfoTexts() { kf::RefreshInfoTexts(*this, SelectedFeature); }

void TPoolTemplate::Button1Click(TObject* sender) {
    if (auto* control = dynamic_cast<TControl*>(sender)) ClickByTag(*this, *control, false);
}

void TPoolTemplate::Label1Click(TObject* sender) {
    if (auto* control = dynamic_cast<TControl*>(sender)) ClickByTag(*this, *control, true);
}

void TPoolTemplate::WriteValue(TControl& control, const std::wstring& value, std::wstring_view context) {
    SetScriptVariable(UpperCase(control.Hint()), value, context);
}

void TPoolTemplate::Edit1Change(TObject* sender) {
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (PageHandlersSuspended || !edit) return;
    NotePasswordField(*edit);
    WriteValue(*edit, edit->Text(), L"Edit1Change");
    RefreshInfoTexts();
    RefreshPathControls(*this);
    ApplyPageRules();
    if (edit->MaxLength() != 0 && static_cast<int>(edit->Text().size()) == edit->MaxLength())
        FocusNextTabOrder(*this, *edit);
}

void TPoolTemplate::MaskEdit1Change(TObject* sender) {
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (PageHandlersSuspended || !edit) return;
    NotePasswordField(*edit);
    WriteValue(*edit, edit->Text(), L"MaskEdit1Change");
    RefreshInfoTexts();
    RefreshPathControls(*this);
    ApplyPageRules();
}

void TPoolTemplate::MaskEdit1KeyUp(TObject* sender, uint16_t&, TShiftState) {
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (!edit || !edit->HandleAllocated()) return;
    DWORD start = 0, end = 0;
    SendMessageW(edit->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end) FocusNextTabOrder(*this, *edit);
}

void TPoolTemplate::Memo1Change(TObject* sender) {
    auto* memo = dynamic_cast<TCustomMemo*>(sender);
    if (PageHandlersSuspended || !memo) return;
    std::wstring text = memo->Text();
    if (dynamic_cast<TRichEdit*>(memo)) {
        text.clear();
        for (int i = 0; i < memo->Lines().Count(); ++i) text += memo->Lines().Get(i) + L"\r\n";
    }
    WriteValue(*memo, CrlfToNewlineTokens(text), dynamic_cast<TRichEdit*>(memo) ? L"RichEdit1Change" : L"Memo1Change");
    RefreshInfoTexts();
    ApplyPageRules();
}

void TPoolTemplate::CheckBox1Click(TObject* sender) {
    auto* box = dynamic_cast<TControl*>(sender);
    if (PageHandlersSuspended || !box || !IsCheckBox(*box)) return;
    WriteValue(*box, BoolToText(BoxChecked(*box)), L"CheckBox1Click");
    ApplyPageRules();
}

void TPoolTemplate::RadioButton1Click(TObject* sender) {
    if (PageHandlersSuspended) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* radio = dynamic_cast<TControl*>(Components(i));
        if (radio && IsRadioButton(*radio) && !radio->Hint().empty())
            WriteValue(*radio, BoolToText(BoxChecked(*radio)), L"RadioButton1Click");
    }
    ApplyPageRules();
}

void TPoolTemplate::ListBox1Click(TObject* sender) {
    auto* list = dynamic_cast<TListBox*>(sender);
    if (PageHandlersSuspended || !list) return;
    WriteValue(*list, ListItemsText(*list, false), L"ListBox1Click");
    ApplyPageRules();
}

// In a feature list (Tag 1) the chosen item names the feature that the
// information texts describe.
void TPoolTemplate::CheckListBox1Click(TObject* sender) {
    auto* list = dynamic_cast<TCheckListBox*>(sender);
    if (PageHandlersSuspended || !list || list->ItemIndex() < 0) return;
    if (list->Tag() == 1) {
        SelectedFeature = list->Items().Get(list->ItemIndex());
        RefreshInfoTexts();
    }
    ApplyPageRules();
}

void TPoolTemplate::CheckListBox1ClickCheck(TObject* sender) {
    auto* list = dynamic_cast<TCheckListBox*>(sender);
    if (!list) return;
    if (list->Tag() == 1) {
        StoreFeatureChecks(*list);
        RefreshInfoTexts();
    } else {
        WriteValue(*list, ListItemsText(*list, true), L"CheckListBox1ClickCheck");
    }
    ApplyPageRules();
}

void TPoolTemplate::TreeView1Change(TObject* sender, TTreeNode* node) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    if (PageHandlersSuspended || !tree || !node) return;
    WriteValue(*tree, node->Text, L"TreeView1Change");
    if (tree->Tag() == 1) {
        SelectedFeature = TTreeView::NodePath(*node, L'\\');
        RefreshInfoTexts();
    }
    ApplyPageRules();
}

void TPoolTemplate::ComboBox1Change(TObject* sender) {
    auto* combo = dynamic_cast<TComboBox*>(sender);
    if (PageHandlersSuspended || !combo) return;
    WriteValue(*combo, combo->Text(), L"ComboBox1Change");
    ApplyPageRules();
}

void TPoolTemplate::TrackBar1Change(TObject* sender) {
    auto* bar = dynamic_cast<TTrackBar*>(sender);
    if (PageHandlersSuspended || !bar) return;
    WriteValue(*bar, IntToText(bar->Position()), L"TrackBar1Change");
    ApplyPageRules();
}

void TPoolTemplate::PathChosen(TObject* sender, const std::wstring& path, const std::wstring& folder,
                               std::wstring_view context) {
    auto* control = dynamic_cast<TControl*>(sender);
    if (PageHandlersSuspended || !control) return;
    WriteValue(*control, path, context);
    RefreshPathControls(*this);
    if (control->Tag() == 1) ApplyBrowsedFolder(*this, folder);
    ApplyPageRules();
}

// A click on a feature's icon, or the application key, opens the feature
// menu, unless the script locked the feature's choice.
void TPoolTemplate::TreeView1MouseUp(TObject* sender, TMouseButton, TShiftState, int x, int y) {
    POINT cursor{};
    GetCursorPos(&cursor);
    OpenFeatureMenuAt(sender, cursor, true, x, y);
}

void TPoolTemplate::TreeView1KeyUp(TObject* sender, uint16_t& key, TShiftState) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    if (key != VK_APPS || !tree || !tree->Selected()) return;
    RECT text = tree->NodeTextRect(*tree->Selected());
    OpenFeatureMenuAt(sender, POINT{text.right, text.bottom}, false, 0, 0);
}

void TPoolTemplate::OpenFeatureMenuAt(TObject* sender, POINT screen, bool byMouse, int x, int y) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    if (!node || !CanChooseFeature(*node) || (byMouse && !tree->HitsNodeIcon(*node, x, y))) return;
    OpenFeatureMenu(*tree, *node, screen);
    RefreshInfoTexts();
    ApplyPageRules();
}

void TPoolTemplate::FileListBox1Change(TObject* sender) {
    auto* list = dynamic_cast<TFileListBox*>(sender);
    if (list) PathChosen(sender, list->FileName(), ExtractFilePath(list->FileName()), L"FileListBox1Change");
}

void TPoolTemplate::DirectoryListBox1Change(TObject* sender) {
    if (auto* list = dynamic_cast<TDirectoryListBox*>(sender))
        PathChosen(sender, list->Directory(), list->Directory(), L"DirectoryListBox1Change");
}

void TPoolTemplate::DriveComboBox1Change(TObject* sender) {
    auto* combo = dynamic_cast<TDriveComboBox*>(sender);
    if (!combo) return;
    std::wstring root = std::wstring(1, combo->Drive()) + L":\\";
    PathChosen(sender, root, root, L"DriveComboBox1Change");
}

void TPoolTemplate::PTShellTree1Change(TObject* sender, TTreeNode*) {
    if (auto* tree = dynamic_cast<TPTShellTree*>(sender))
        PathChosen(sender, tree->GetSelectedPath(), tree->GetSelectedPath(), L"PTShellTree1Change");
}

// A chosen file, not a folder (folders are opened, not chosen); the
// target-folder edits get the file's folder.
void TPoolTemplate::PTShellList1Change(TObject* sender, int item, TItemChange change) {
    auto* list = dynamic_cast<TPTShellList*>(sender);
    if (!list || change != TItemChange::ctState || item < 0 || item != list->ItemIndex()) return;
    std::wstring path = list->ItemPath(item);
    if (!path.empty() && !IsExistingFolder(path))
        PathChosen(sender, path, ExtractFilePath(path), L"PTShellList1Change");
}

void TPoolTemplate::PTShellList1FolderChanged(TObject* sender) {
    auto* list = dynamic_cast<TPTShellList*>(sender);
    if (list && !list->Folder().GetPath().empty())
        PathChosen(sender, list->Folder().GetPath(), list->Folder().GetPath(), L"PTShellList1FolderChanged");
}

void TPoolTemplate::PTShellCombo1Change(TObject* sender) {
    if (auto* combo = dynamic_cast<TPTShellCombo*>(sender))
        PathChosen(sender, combo->GetFolder().GetPath(), combo->GetFolder().GetPath(), L"PTShellCombo1Change");
}

// Errors of a link are the link's own: the page goes on.
void TPoolTemplate::htmlLite1HotSpotClick(TObject* sender, const std::wstring& source, bool& handled) {
    handled = false;
    auto* viewer = dynamic_cast<THtmlViewer*>(sender);
    if (!viewer) return;
    try {
        handled = PerformHotSpot(ResolveHotSpot(source, [viewer](const std::wstring& file) {
            return viewer->ExpandSourceName(file);
        }));
    } catch (const std::exception&) {
    }
}

void TPoolTemplate::htmlLite1MetaRefresh(TObject* sender, int delay, const std::wstring& url) {
    auto* viewer = dynamic_cast<THtmlViewer*>(sender);
    std::wstring target = MetaRefreshTarget(DialogFolder(), url);
    if (!viewer || target.empty()) return;
    metaRefreshTarget_ = target;
    metaRefreshOrigin_ = MetaRefreshDocument = viewer->GetCurrentFile();
    metaRefreshViewer_ = viewer;
    // Seconds to milliseconds without wrapping, within what a timer can wait.
    const long long milliseconds = std::clamp(static_cast<long long>(delay) * 1000, 1LL,
                                              static_cast<long long>(USER_TIMER_MAXIMUM));
    metaTimer_->SetInterval(static_cast<unsigned>(milliseconds));
    metaTimer_->SetEnabled(true);
}

void TPoolTemplate::MetaTimerTimer(TObject*) {
    metaTimer_->SetEnabled(false);
    if (!metaRefreshViewer_ || metaRefreshViewer_->GetCurrentFile() != metaRefreshOrigin_) return;
    if (metaRefreshViewer_->LoadFromFile(metaRefreshTarget_)) SetText(metaRefreshViewer_->GetDocumentTitle());
}

// The right and left arrow keys act as the page's next and back controls,
// unless the control they go to uses them itself.
void TPoolTemplate::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    if ((key != VK_RIGHT && key != VK_LEFT) || PageHandlersSuspended) return;
    TWinControl* target = KeyControl();
    if (target && OwnsArrowKeys(target)) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Components(i));
        if (!control || !IsClickable(control)) continue;
        PageResult = kPageWaiting;
        if (control->Tag() == 1 && key == VK_RIGHT && control->Enabled()) PageResult = kPageResultNext;
        if (control->Tag() == 2 && key == VK_LEFT && control->Enabled()) PageResult = kPageResultBack;
        if (PageResult != kPageWaiting) return;
    }
}

// The close box asks the cancel question, unless the runtime itself closes
// the page or the engine shuts Windows down.
void TPoolTemplate::FormCloseQuery(TObject*, bool& canClose) {
    canClose = CanClosePage;
    if (canClose) return;
    if (HWND window = ModelessPageWindow()) {
        ShowWindow(window, SW_SHOW);
        BringWindowToTop(window);
        SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        SetForegroundWindow(window);
    }
    if (IsShutdownRequested()) return;
    if (AskCancelQuestion(*this)) {
        SetEnabled(false);
        PageResult = kPageResultCancel;
    }
}

void TPoolTemplate::FormShow(TObject*) {
    PreparePageWindowAtShow(*this);
    RememberTargetFolder();
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* memo = dynamic_cast<TCustomMemo*>(Components(i));
        if (!memo || !memo->HandleAllocated()) continue;
        // A text that fits without scrolling counts as read to its end.
        if (!(GetWindowLongPtrW(memo->Handle(), GWL_STYLE) & WS_VSCROLL) || ViewAtEnd(memo->Handle())) {
            memo->SetMaxLength(kReadToEnd);
            ApplyPageRules();
        }
    }
    SetDoubleBuffered(PageWantsDoubleBuffer(*this));
}

// Once a second while a worker runs: the shown page follows its progress
// and the workers see the user's cancel request.
void TPoolTemplate::Timer1Timer(TObject*) {
    timer1_->SetEnabled(false);
    if (WorkerBusy) UpdateDialogProgress(std::wstring(kProgressFromVariables), true, 0, 0, 0);
    timer1_->SetEnabled(true);
}

void TPoolTemplate::WatchEndOfText(TCustomMemo& memo) {
    if (memo.HandleAllocated())
        SetWindowSubclass(memo.Handle(), &EndOfTextProc, kEndOfTextWatch, reinterpret_cast<DWORD_PTR>(this));
}

void TPoolTemplate::StopWatching(TCustomMemo& memo) {
    if (memo.HandleAllocated()) RemoveWindowSubclass(memo.Handle(), &EndOfTextProc, kEndOfTextWatch);
}

}  // namespace kf
