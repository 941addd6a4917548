#include "dialogs/PagePreparation.h"

#include <algorithm>
#include <vector>

#include "controls/AeroButtons.h"
#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/Composition.h"
#include "controls/FlashFrame.h"
#include "controls/GlowLabel.h"
#include "controls/WindowEffects.h"
#include "dialogs/FeatureLists.h"
#include "dialogs/FeaturePopup.h"
#include "dialogs/MemoScrollBars.h"
#include "dialogs/PageBuffering.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageGlass.h"
#include "dialogs/PageHandlers.h"
#include "dialogs/PageHtml.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PathControls.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/Appearance.h"
#include "engine/platform/LongPath.h"
#include "html/HtmlViewer.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/Graphic.h"
#include "ui/FileControls.h"
#include "ui/Label.h"
#include "ui/ListControls.h"
#include "ui/PageControl.h"
#include "ui/Panels.h"
#include "ui/Shapes.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

HWND detachedPageWindow = nullptr;

// The base text (or its translation), remembered at the first preparation
// and expanded afresh at every one.
void PrepareCaption(TControl& control, const std::wstring& form, const std::wstring& key) {
    control.SetText(PreparedCaption(form, key, control.Text()));
}

void PrepareFormCaption(TPoolTemplate& page) {
    PrepareCaption(page, page.Hint(), page.Hint());
    std::wstring caption = page.Text();
    const std::wstring suffix = GetWizardTitleSuffix();
    size_t at = suffix.empty() ? std::wstring::npos : caption.find(suffix);
    if (IsTrueText(GetScriptVariable(L"VRYNLOGO")) && SameText(GetScriptVariable(L"VRYNLOGO"), L"TRUE")) {
        if (at != std::wstring::npos) caption.erase(at, suffix.size());
    } else if (at == std::wstring::npos) {
        caption += suffix;
    }
    page.SetText(caption);
}

// A support text file in the encoding its bytes show, as the script's
// text commands read it.
std::wstring ReadSupportText(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return DecodeText(bytes, DetectTextEncoding(bytes));
}

// The readme (Tag 1) or licence (Tag 2) text of the dialog folder, in the
// current language when there is one.
void LoadSupportText(TCustomMemo& memo, bool richEdit) {
    const std::wstring base = memo.Tag() == 1 ? L"readme" : L"license";
    const std::wstring language = GetScriptVariable(L"LANGUAGE");
    std::wstring path = richEdit ? FindSupportFile(base, {L".rtf", L".txt"}) : FindSupportFile(base, {L".txt"});
    if (!path.empty()) {
        memo.Lines().SetText(ReadSupportText(path));
        return;
    }
    std::wstring message = L"Add a " + base + L"." + language + (richEdit ? L".rtf or " : L".txt or ") + base +
                           (richEdit ? L".rtf, or " + base + L"." + language + L".txt or " + base + L".txt" : L".txt") +
                           L" file to your project as a support file/creative to display it here.";
    memo.Lines().SetText(message);
}

void PrepareMemo(TPoolTemplate& page, TCustomMemo& memo) {
    const bool richEdit = dynamic_cast<TRichEdit*>(&memo) != nullptr;
    RememberOriginalText(page.Hint(), memo.Name(), memo.Text());
    memo.SetText(GetCachedText(page.Hint(), memo.Name()));
    memo.SetReadOnly(memo.Hint().empty());
    if (!memo.Hint().empty())
        memo.OnChange = TNotifyEvent::Bind<&TPoolTemplate::Memo1Change>(&page);
    if (richEdit) memo.SetScrollBars(TScrollStyle::ssVertical);
    if ((memo.Tag() == 1 || memo.Tag() == 2) && memo.MaxLength() < 1048576) memo.SetMaxLength(1048576);
    std::wstring value;
    if (BoundValue(memo, value)) memo.SetText(NewlineTokensToCrlf(CollapseDoubleBackslashes(value)));
    else if (memo.Hint().empty()) memo.SetText(NewlineTokensToCrlf(ExpandScriptVariables(memo.Text())));
    if (memo.Tag() == 1 || memo.Tag() == 2) LoadSupportText(memo, richEdit);
    TCustomMemo*& slot = richEdit ? page.WatchedRichEdit : page.WatchedMemo;
    if (memo.ReadOnly() && !slot) slot = &memo;
    if (!richEdit) FitMemoScrollBars(memo);
}

void PrepareEdit(TPoolTemplate& page, TCustomEdit& edit, bool collapse) {
    RememberOriginalText(page.Hint(), edit.Name(), edit.Text());
    std::wstring text = GetCachedText(page.Hint(), edit.Name());
    if (IsLanguageSelected()) text = TranslateText(page.Hint(), edit.Name());
    std::wstring value;
    if (BoundValue(edit, value)) text = collapse ? CollapseDoubleBackslashes(value) : value;
    if (text.empty()) {
        static const wchar_t* const defaults[] = {L"$STARTMENU$", L"$TARGETDIR$", L"$USERNAME$", L"$USERCOMPANY$"};
        if (edit.Tag() >= 1 && edit.Tag() <= 4) text = ExpandScriptVariables(defaults[edit.Tag() - 1]);
        if (collapse) text = CollapseDoubleBackslashes(text);
    }
    edit.SetText(text);
    NotePasswordField(edit);
}

// The items as one text through the caption procedure; blank items go.
void PrepareItems(TPoolTemplate& page, TCustomListControl& list) {
    list.Items().SetText(PreparedCaption(page.Hint(), list.Name(), list.Items().Text()));
    for (int i = list.Items().Count() - 1; i >= 0; --i)
        if (list.Items().Get(i).empty()) list.Items().Delete(i);
}

std::vector<std::wstring> ValueLines(const std::wstring& value) {
    std::vector<std::wstring> lines;
    std::wstring text = NewlineTokensToCrlf(value);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A feature list, or one bound to a variable, reports its checks.
bool ReportsChecks(const TCheckListBox& list) { return list.Tag() == 1 || !list.Hint().empty(); }

void PrepareCheckList(TPoolTemplate& page, TCheckListBox& list) {
    PrepareItems(page, list);
    list.OnClick = TNotifyEvent::Bind<&TPoolTemplate::CheckListBox1Click>(&page);
    std::wstring value;
    if (BoundValue(list, value))
        for (const std::wstring& line : ValueLines(value))
            for (int i = 0; i < list.Items().Count(); ++i)
                if (list.Items().Get(i) == line) list.SetChecked(i, true);
    if (list.Tag() == 1) FillFeatureCheckList(list);
    if (ReportsChecks(list)) list.OnClickCheck = TNotifyEvent::Bind<&TPoolTemplate::CheckListBox1ClickCheck>(&page);
}

void ExpandNodeTexts(TTreeView& tree, TTreeNode& node) {
    tree.SetNodeText(node, ExpandScriptVariables(node.Text));
    for (const auto& child : node.Children) ExpandNodeTexts(tree, *child);
}

void PrepareTree(TPoolTemplate& page, TTreeView& tree) {
    tree.OnChange = TTVChangedEvent::Bind<&TPoolTemplate::TreeView1Change>(&page);
    tree.SetHideSelection(false);
    tree.SetReadOnly(true);
    for (const auto& root : tree.Items().Roots()) ExpandNodeTexts(tree, *root);
    if (tree.Tag() != 1) return;
    tree.SetImages(&FeatureImages());
    FillFeatureTree(tree);
    tree.OnMouseUp = TMouseEvent::Bind<&TPoolTemplate::TreeView1MouseUp>(&page);
    tree.OnKeyUp = TKeyEvent::Bind<&TPoolTemplate::TreeView1KeyUp>(&page);
}

// Tree views and check lists act once on the prepared state.
void RunListHandlers(TPoolTemplate& page, const std::vector<TComponent*>& components) {
    for (TComponent* component : components) {
        if (auto* tree = dynamic_cast<TTreeView*>(component)) {
            page.TreeView1Change(tree, tree->Selected());
        } else if (auto* list = dynamic_cast<TCheckListBox*>(component)) {
            page.CheckListBox1Click(list);
            if (ReportsChecks(*list)) page.CheckListBox1ClickCheck(list);
        }
    }
}

void PrepareList(TPoolTemplate& page, TListBox& list) {
    PrepareItems(page, list);
    list.OnClick = TNotifyEvent::Bind<&TPoolTemplate::ListBox1Click>(&page);
    if (list.Hint().empty()) return;
    for (const std::wstring& line : ValueLines(GetExpandedVariable(list.Hint())))
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Items().Get(i) == line) list.SetSelected(i, true);
}

void PrepareCombo(TPoolTemplate& page, TComboBox& combo) {
    PrepareItems(page, combo);
    combo.OnChange = TNotifyEvent::Bind<&TPoolTemplate::ComboBox1Change>(&page);
    if (combo.Hint().empty()) return;
    combo.OnClick = TNotifyEvent::Bind<&TPoolTemplate::ComboBox1Click>(&page);
    std::wstring value;
    if (!BoundValue(combo, value)) return;
    if (combo.Style() != TComboBoxStyle::csDropDownList) {
        combo.SetText(value);
        return;
    }
    for (int i = 0; i < combo.Items().Count(); ++i) {
        if (!SameText(combo.Items().Get(i), value)) continue;
        combo.SetItemIndex(i);
        return;
    }
}

// A progress value of 0 to 100; a value that is no integer counts as 100.
int ProgressPercent(const std::wstring& text) {
    long long value = 0;
    if (!TryTextToInt(text, value)) return 100;
    return static_cast<int>(std::clamp(value, 0LL, 100LL));
}

void PrepareCheck(TPoolTemplate& page, TWinControl& box, TNotifyEvent handler) {
    box.OnClick = handler;
    std::wstring value;
    if (BoundValue(box, value)) SetBoxChecked(box, IsTrueText(value));
    PrepareCaption(box, page.Hint(), box.Name());
}

// With the classic look (before Windows Vista, or without composition) a
// black Qz box is drawn transparent over its page.
void PrepareQzGlyphButton(TPoolTemplate& page, TQzCustomGlyphButton& box, TNotifyEvent handler) {
    bool classicLook = Composition().WindowsMajorVersion() < 6 || !Composition().CompositionEnabled();
    if (classicLook && box.Color() == clBlack && !box.Transparent()) box.SetTransparent(true);
    PrepareCheck(page, box, handler);
}

// Black text on dark glass cannot be read: a label in the window-text
// colour turns white on Windows 10 and later when the page's glass shows,
// as a sheet of glass or under the dark title bar, and (under Windows 11's
// backdrop) only with the dark title bar.
bool WantsWhiteGlowText(TPoolTemplate& page, const TGlowLabel& glow) {
    if (Composition().WindowsMajorVersion() < 10 || glow.Font().Color() != clWindowText ||
        !IsPageGlassActive(page, false))
        return false;
    const bool dark = SameText(GetScriptVariable(L"DARK"), L"TRUE");
    if (!page.SheetOfGlass() && !dark) return false;
    return dark || !(IsMicaRequested() && IsWindows11OrLater());
}

void PrepareGlowLabel(TPoolTemplate& page, TGlowLabel& glow) {
    PrepareCaption(glow, page.Hint(), glow.Name());
    if (glow.Tag() == 1) glow.SetText(ExpandScriptVariables(L"$PROGRESSTEXT$"));
    // Without visual styles there is no glow: bold stands in for it.
    if (glow.Glow() && (!Composition().ThemeActive() || Composition().WindowsMajorVersion() < 6))
        glow.Font().SetStyle(glow.Font().Style() | (1u << fsBold));
    if (WantsWhiteGlowText(page, glow)) glow.Font().SetColor(clWhite);
}

// The dialog folder's movie, sized from its header; no player exists to
// play it, so the frame says so.
void PrepareMoviePreview(TFlashFrame& frame) {
    std::wstring movie = FindSupportFile(L"movie", {L".swf"});
    if (movie.empty()) frame.SetText(L"Add a movie.swf file to your project to display it here.");
    else LoadMovie(frame, movie);
}

// A clip that cannot be played leaves the control still.
void StartAnimation(TAnimate& animate) {
    try {
        animate.SetActive(true);
    } catch (const std::exception&) {
    }
}

// The picture file the image's variable names. One that cannot be shown
// (damaged, too large, or past what the page's pictures may take together)
// leaves the image as it was, and the trace says why.
void PrepareImage(const TPoolTemplate& page, TImage& image) {
    std::wstring file = ExpandScriptVariables(L"$" + image.Name() + L"$");
    if (!IsExistingFile(file)) return;
    try {
        image.Picture().LoadFromFile(file);
    } catch (const EInvalidGraphic& error) {
        page.TraceLeftOut(L"picture \"" + file + L"\" of " + image.Name() + L": " + error.Message());
    }
}

// Each component's work by its class; the first matching class counts.
void PrepareComponent(TPoolTemplate& page, TComponent* component) {
    if (PreparePathControl(page, *component)) return;
    const std::wstring& form = page.Hint();
    if (auto* glow = dynamic_cast<TGlowLabel*>(component)) {
        PrepareGlowLabel(page, *glow);
    } else if (dynamic_cast<TFilterComboBox*>(component)) {
        // A filter list of a file list: its items are masks, not texts of
        // the script, and it writes no variable.
    } else if (auto* sheet = dynamic_cast<TTabSheet*>(component)) {
        PrepareCaption(*sheet, form, sheet->Name());
    } else if (auto* animate = dynamic_cast<TAnimate*>(component)) {
        StartAnimation(*animate);
    } else if (auto* label = dynamic_cast<TLabel*>(component)) {
        label->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Label1Click>(&page);
        PrepareCaption(*label, form, label->Name());
    } else if (auto* flash = dynamic_cast<TFlashFrame*>(component)) {
        if (flash->Tag() == 1) PrepareMoviePreview(*flash);
    } else if (auto* panel = dynamic_cast<TCustomPanel*>(component)) {
        PrepareCaption(*panel, form, panel->Name());
    } else if (auto* group = dynamic_cast<TCustomGroupBox*>(component)) {
        PrepareCaption(*group, form, group->Name());
    } else if (auto* text = dynamic_cast<TStaticText*>(component)) {
        PrepareCaption(*text, form, text->Name());
        if (text->Tag() == 1) text->SetText(ExpandScriptVariables(L"$PROGRESSTEXT$"));
    } else if (auto* bar = dynamic_cast<TProgressBar*>(component)) {
        std::wstring progress = ExpandScriptVariables(L"$PROGRESS$");
        if (bar->Tag() == 1 && !progress.empty()) bar->SetPosition(ProgressPercent(progress));
    } else if (auto* gauge = dynamic_cast<TGauge*>(component)) {
        if (gauge->Tag() == 1 && ScriptVariableExists(L"PROGRESS"))
            gauge->SetProgress(ProgressPercent(GetScriptVariable(L"PROGRESS")));
    } else if (auto* track = dynamic_cast<TTrackBar*>(component)) {
        track->OnChange = TNotifyEvent::Bind<&TPoolTemplate::TrackBar1Change>(&page);
        // A value that is no integer leaves the position: it must not end
        // the script.
        std::wstring value;
        long long position = 0;
        if (BoundValue(*track, value) && TryTextToInt(value, position)) track->SetPosition(static_cast<int>(position));
    } else if (auto* bitBtn = dynamic_cast<TBitBtn*>(component)) {
        bitBtn->OnClick = TNotifyEvent::Bind<&TPoolTemplate::BitBtn1Click>(&page);
        PrepareCaption(*bitBtn, form, bitBtn->Name());
    } else if (auto* button = dynamic_cast<TButton*>(component)) {
        button->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Button1Click>(&page);
        PrepareCaption(*button, form, button->Name());
    } else if (auto* pngButton = dynamic_cast<TAeroPngButton*>(component)) {
        pngButton->OnClick = TNotifyEvent::Bind<&TPoolTemplate::AeroPngButton1Click>(&page);
        PrepareCaption(*pngButton, form, pngButton->Name());
    } else if (auto* qzButton = dynamic_cast<TQzBmpButton*>(component)) {
        qzButton->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Button1Click>(&page);
        PrepareCaption(*qzButton, form, qzButton->Name());
    } else if (auto* qzCheck = dynamic_cast<TQzCheckBox*>(component)) {
        PrepareQzGlyphButton(page, *qzCheck, TNotifyEvent::Bind<&TPoolTemplate::CheckBox1Click>(&page));
    } else if (auto* qzRadio = dynamic_cast<TQzRadioButton*>(component)) {
        PrepareQzGlyphButton(page, *qzRadio, TNotifyEvent::Bind<&TPoolTemplate::RadioButton1Click>(&page));
    } else if (auto* speed = dynamic_cast<TSpeedButton*>(component)) {
        speed->OnClick = TNotifyEvent::Bind<&TPoolTemplate::SpeedButton1Click>(&page);
        PrepareCaption(*speed, form, speed->Name());
    } else if (auto* image = dynamic_cast<TImage*>(component)) {
        image->OnClick = TNotifyEvent::Bind<&TPoolTemplate::Image1Click>(&page);
        PrepareImage(page, *image);
    } else if (auto* shape = dynamic_cast<TShape*>(component)) {
        shape->OnMouseUp = TMouseEvent::Bind<&TPoolTemplate::Shape1MouseUp>(&page);
    } else if (auto* memo = dynamic_cast<TCustomMemo*>(component)) {
        PrepareMemo(page, *memo);
    } else if (auto* check = dynamic_cast<TCheckBox*>(component)) {
        PrepareCheck(page, *check, TNotifyEvent::Bind<&TPoolTemplate::CheckBox1Click>(&page));
    } else if (auto* radio = dynamic_cast<TRadioButton*>(component)) {
        PrepareCheck(page, *radio, TNotifyEvent::Bind<&TPoolTemplate::RadioButton1Click>(&page));
    } else if (auto* viewer = dynamic_cast<THtmlViewer*>(component)) {
        PrepareHtmlViewer(page, *viewer);
    } else if (auto* tree = dynamic_cast<TTreeView*>(component)) {
        PrepareTree(page, *tree);
    } else if (auto* checkList = dynamic_cast<TCheckListBox*>(component)) {
        PrepareCheckList(page, *checkList);
    } else if (auto* combo = dynamic_cast<TComboBox*>(component)) {
        PrepareCombo(page, *combo);
    } else if (auto* list = dynamic_cast<TListBox*>(component)) {
        PrepareList(page, *list);
    } else if (auto* mask = dynamic_cast<TMaskEdit*>(component)) {
        mask->OnChange = TNotifyEvent::Bind<&TPoolTemplate::MaskEdit1Change>(&page);
        PrepareEdit(page, *mask, false);
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(component)) {
        edit->OnChange = TNotifyEvent::Bind<&TPoolTemplate::Edit1Change>(&page);
        PrepareEdit(page, *edit, true);
    }
}

// The page's components (its designer aside), in ownership order.
std::vector<TComponent*> WorkList(TPoolTemplate& page) {
    std::vector<TComponent*> list;
    for (int i = 0; i < page.ComponentCount(); ++i)
        if (page.Components(i) != page.Designer()) list.push_back(page.Components(i));
    return list;
}

// Clears what preparation attached, so that a page that is left does not
// answer its controls any more.
void DetachComponent(TPoolTemplate& page, TComponent* component) {
    if (DetachPathControl(*component)) return;
    if (auto* memo = dynamic_cast<TCustomMemo*>(component)) {
        memo->OnChange = {};
        if (page.WatchedMemo == memo) page.WatchedMemo = nullptr;
        if (page.WatchedRichEdit == memo) page.WatchedRichEdit = nullptr;
        page.StopWatching(*memo);
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(component)) {
        edit->OnChange = {};
    } else if (auto* track = dynamic_cast<TTrackBar*>(component)) {
        track->OnChange = {};
    } else if (auto* combo = dynamic_cast<TComboBox*>(component)) {
        combo->OnChange = {};
    } else if (auto* shape = dynamic_cast<TShape*>(component)) {
        shape->OnMouseUp = {};
    } else if (auto* viewer = dynamic_cast<THtmlViewer*>(component)) {
        viewer->OnMetaRefresh = {};
        viewer->OnHotSpotClick = {};
    } else if (auto* tree = dynamic_cast<TTreeView*>(component)) {
        tree->OnChange = {};
        tree->SetReadOnly(true);
    } else if (auto* control = dynamic_cast<TControl*>(component); control && !dynamic_cast<TGlowLabel*>(control)) {
        control->OnClick = {};
    }
}

class THandlersSuspended {
public:
    THandlersSuspended() { PageHandlersSuspended = true; }
    ~THandlersSuspended() { PageHandlersSuspended = false; }
};

}  // namespace

bool BoundValue(const TControl& control, std::wstring& value) {
    if (control.Hint().empty() || GetVariableForDialog(control.Hint()) == L"$VRYNNX$") return false;
    value = GetExpandedVariable(control.Hint());
    return true;
}

std::wstring FindSupportFile(const std::wstring& base, std::initializer_list<const wchar_t*> extensions) {
    const std::wstring language = GetScriptVariable(L"LANGUAGE");
    for (const wchar_t* ext : extensions) {
        for (const std::wstring& name : {base + L"." + language + ext, base + ext}) {
            std::wstring path = DialogFolder() + name;
            if (IsExistingFile(path)) return path;
        }
    }
    return {};
}

HWND DetachedPageWindow() { return detachedPageWindow; }

void PrepareDialogPage(const std::wstring& name) {
    if (IsSilent()) return;
    TPoolTemplate& page = RequirePageForm(name);
    const std::vector<TComponent*> components = WorkList(page);
    {
        THandlersSuspended suspended;
        // The pictures read now share what those of the form file left.
        TPictureBudget pictures(MaxPagePicturePixels - page.FormPicturePixels());
        for (TComponent* component : components) {
            ApplyCharsetOverride(*component);
            PrepareDoubleBuffer(page, *component);
            PrepareComponent(page, component);
        }
        ApplyCharsetOverride(page);
        PrepareFormCaption(page);
        PrepareGlassFrame(page);
        page.RefreshInfoTexts();
        page.ApplyPageRules();
    }
    RunListHandlers(page, components);
}

void DetachDialogPage(const std::wstring& name) {
    if (IsSilent()) return;
    TPoolTemplate& page = RequireDialogPage(name);
    detachedPageWindow = page.HandleAllocated() ? page.Handle() : nullptr;
    THandlersSuspended suspended;
    for (TComponent* component : WorkList(page)) DetachComponent(page, component);
    page.RefreshInfoTexts();
    page.ApplyPageRules();
}

}  // namespace kf
