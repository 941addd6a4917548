#pragma once
// The dialog page form: every wizard page is one TPoolTemplate whose
// controls come from the page's form file, read into the form by its
// Designer. Controls speak to the script by three conventions: Hint names
// the variable that holds the control's value, Tag gives a role (on
// clickable controls 1 next, 2 back, 3 cancel question, 4 browse for the
// target folder, 5 end the page under the control's name, 6 browse into
// the variable named like the control), Name identifies the control in
// rules and as a named result.
#include <string>
#include <vector>

#include "controls/Win11Forms.h"
#include "designer/PageDesigner.h"
#include "ui/Timer.h"

namespace kf {

class TCustomEdit;
class TCustomMemo;
class THtmlViewer;
class TShape;
struct TTreeNode;
enum class TItemChange;

// Results of a shown page.
enum : int {
    kPageWaiting = -1,
    kPageResultCancel = 2,
    kPageResultNext = 6,
    kPageResultBack = 7,
    kPageResultNamed = 12,
};

// A memo or rich edit whose MaxLength is this counts as read to its end;
// rules test it through MaxLength.
inline constexpr int kReadToEnd = 2147483647;

// While set, the control handlers of every page do nothing (page
// preparation and detaching set it around their changes).
extern bool PageHandlersSuspended;

// A password field's text is a secret wherever it is copied to, from the
// moment the field holds it, typed or set before the page showed: it takes
// the place of what the field held before.
void NotePasswordField(const TCustomEdit& edit);

class TPoolTemplate : public Win11Forms::TForm {
    KF_CLASS_INFO
public:
    // Reads FormFile into a new page form; raises when it cannot.
    explicit TPoolTemplate(const std::wstring& formFile);
    ~TPoolTemplate() override;

    TRFDesigner* Designer() const { return designer_; }

    int PageResult = kPageWaiting;
    std::wstring ResultControlName;
    // The page's rule lines (its side file).
    std::vector<std::wstring> Rules;
    // Closing the window is allowed without the cancel question (set
    // before the runtime itself hides or replaces the page).
    bool CanClosePage = false;
    // The read-only memo and rich edit whose scrolling to the end is
    // watched (one of each kind per page).
    TCustomMemo* WatchedMemo = nullptr;
    TCustomMemo* WatchedRichEdit = nullptr;

    // The page window is the active window.
    bool PageIsActive = false;
    // The line under the glass frame's top margin where no glass is drawn.
    TShape* SmartShape = nullptr;
    bool GlassMarginsScaled = false;

    // The feature chosen in a feature tree or check list.
    std::wstring SelectedFeature;

    // Applies the rules, then writes the variable of each bound box that
    // follows an action where it differs from what the box shows.
    void ApplyPageRules();
    void RefreshInfoTexts();
    // A line in the trace about a part of the page left out.
    void TraceLeftOut(const std::wstring& message) const;
    // What the pictures of the form file took of the page's picture budget.
    uint64_t FormPicturePixels() const { return formPicturePixels_; }

    // Published handlers that form files and preparation bind. The click
    // handlers differ only in whether an empty browse result is applied.
    void Button1Click(TObject* sender);
    void AeroButton1Click(TObject* sender) { Button1Click(sender); }
    void AeroBackButton1Click(TObject* sender) { Button1Click(sender); }
    void AeroPngButton1Click(TObject* sender) { Button1Click(sender); }
    void QzBmpButton1Click(TObject* sender) { Button1Click(sender); }
    void Label1Click(TObject* sender);
    void GlowLabel1Click(TObject* sender) { Label1Click(sender); }
    void BitBtn1Click(TObject* sender) { Label1Click(sender); }
    void SpeedButton1Click(TObject* sender) { Label1Click(sender); }
    void Image1Click(TObject* sender) { Label1Click(sender); }
    void Shape1MouseUp(TObject* sender, TMouseButton, TShiftState, int, int) { Label1Click(sender); }
    void Edit1Change(TObject* sender);
    void MaskEdit1Change(TObject* sender);
    void MaskEdit1KeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void Memo1Change(TObject* sender);
    void RichEdit1Change(TObject* sender) { Memo1Change(sender); }
    void CheckBox1Click(TObject* sender);
    void RadioButton1Click(TObject* sender);
    void ListBox1Click(TObject* sender);
    void CheckListBox1Click(TObject* sender);
    void CheckListBox1ClickCheck(TObject* sender);
    void TreeView1Change(TObject* sender, TTreeNode* node);
    void TreeView1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void TreeView1KeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void FileListBox1Change(TObject* sender);
    void DirectoryListBox1Change(TObject* sender);
    void DriveComboBox1Change(TObject* sender);
    void PTShellTree1Change(TObject* sender, TTreeNode* node);
    void PTShellList1Change(TObject* sender, int item, TItemChange change);
    void PTShellList1FolderChanged(TObject* sender);
    void PTShellCombo1Change(TObject* sender);
    void htmlLite1HotSpotClick(TObject* sender, const std::wstring& source, bool& handled);
    void htmlLite1MetaRefresh(TObject* sender, int delay, const std::wstring& url);
    void MetaTimerTimer(TObject* sender);

    // The document a meta refresh was armed from; preparation shows it
    // again when the page is prepared anew.
    std::wstring MetaRefreshDocument;
    void ComboBox1Change(TObject* sender);
    void ComboBox1Click(TObject* sender) { ComboBox1Change(sender); }
    void TrackBar1Change(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormPaint(TObject* sender);
    void FormDestroy(TObject*) {}
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormCanResize(TObject*, int&, int&, bool& resize) { resize = false; }
    void FormHelp(uint16_t, intptr_t, bool& callHelp, bool&) { callHelp = false; }
    void Timer1Timer(TObject* sender);
    void TimerWin11Timer(TObject* sender);

    // Routes a watched text's window messages through the end-of-text watch.
    void WatchEndOfText(TCustomMemo& memo);
    void StopWatching(TCustomMemo& memo);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Paint(HDC dc) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LogReadError(TReader* reader, const std::wstring& message, bool& handled);
    void WriteValue(TControl& control, const std::wstring& value, std::wstring_view context);
    // The feature menu over the tree's selected feature, at Screen.
    void OpenFeatureMenuAt(TObject* sender, POINT screen, bool byMouse, int x, int y);
    // A path chosen in a file, folder, drive or shell control; with Tag 1
    // its folder goes to the target-folder edits too.
    void PathChosen(TObject* sender, const std::wstring& path, const std::wstring& folder, std::wstring_view context);

    TRFDesigner* designer_;
    TTimer* timer1_;
    TTimer* timerWin11_;
    // A pending meta refresh: the document to load into the viewer, fired
    // once, and only while the viewer still shows the document it came from.
    TTimer* metaTimer_;
    HDC paintDc_ = nullptr;  // the device context of the paint in progress, for FormPaint
    std::wstring metaRefreshTarget_, metaRefreshOrigin_;
    THtmlViewer* metaRefreshViewer_ = nullptr;
    std::wstring formFileName_;
    uint64_t formPicturePixels_ = 0;
};

}  // namespace kf
