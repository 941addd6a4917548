#include "dialogs/PageBuffering.h"

#include "controls/ShellControls.h"
#include "controls/WindowEffects.h"
#include "dialogs/PageForm.h"
#include "engine/core/BuildConstants.h"
#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/Label.h"
#include "ui/ListControls.h"
#include "ui/ListView.h"
#include "ui/PageControl.h"
#include "ui/Panels.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

enum class TBufferRule {
    Keep,         // the control keeps its setting
    Always,
    GlassOrForce,  // PageWantsDoubleBuffer
    Force,         // only when the build forces it
    Glass,         // only on drawn glass
    Windows11,     // Force on Windows 11, else GlassOrForce
};

struct TClassRule {
    const TClassInfo& (*Class)();
    TBufferRule Rule;
};

// In the order of the preparation's class tests (a bit button before the
// button it derives from): the first class the control is an instance of
// decides, so a class comes before its ancestors.
constexpr TClassRule ClassRules[] = {
    {&TListView::StaticClassInfo, TBufferRule::Always},
    {&TFileListBox::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TPTShellList::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TDirectoryListBox::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TPTShellTree::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TFilterComboBox::StaticClassInfo, TBufferRule::Keep},  // not as its ancestor TComboBox
    {&TDriveComboBox::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TPTShellCombo::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TPanel::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TGroupBox::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TStaticText::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TProgressBar::StaticClassInfo, TBufferRule::Force},
    {&TBitBtn::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TTabSheet::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TMemo::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TRichEdit::StaticClassInfo, TBufferRule::Force},
    {&TListBox::StaticClassInfo, TBufferRule::GlassOrForce},  // check list boxes too
    {&THtmlViewer::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TAnimate::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TTreeView::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TComboBox::StaticClassInfo, TBufferRule::Windows11},
    {&TEdit::StaticClassInfo, TBufferRule::GlassOrForce},
    {&TMaskEdit::StaticClassInfo, TBufferRule::Glass},
};

bool RuleHolds(TPoolTemplate& page, TBufferRule rule) {
    switch (rule) {
    case TBufferRule::Always: return true;
    case TBufferRule::Force: return IsDoubleBufferForced();
    case TBufferRule::Glass: return IsPageGlassActive(page, false);
    case TBufferRule::Windows11: return IsWindows11OrLater() ? IsDoubleBufferForced() : PageWantsDoubleBuffer(page);
    case TBufferRule::GlassOrForce: return PageWantsDoubleBuffer(page);
    case TBufferRule::Keep: break;
    }
    return false;
}

}  // namespace

bool IsDoubleBufferForced() { return SameText(ExpandBuildConstants(L"#FORCE_DOUBLEBUFFER#"), L"True"); }

bool PageWantsDoubleBuffer(TPoolTemplate& page) { return IsPageGlassActive(page, false) || IsDoubleBufferForced(); }

void PrepareDoubleBuffer(TPoolTemplate& page, TComponent& component) {
    auto* control = dynamic_cast<TWinControl*>(&component);
    if (!control) return;
    for (const TClassRule& c : ClassRules) {
        if (!InheritsFrom(control->ClassInfo(), c.Class())) continue;
        if (c.Rule != TBufferRule::Keep) control->SetDoubleBuffered(RuleHolds(page, c.Rule));
        return;
    }
}

}  // namespace kf
