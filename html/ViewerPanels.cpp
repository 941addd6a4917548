// The viewer's side of the panels of PANEL and OBJECT elements: the
// application hears of each panel made, taken over, freed or printed, and
// a print copy paints the panels of the shown document.
#include "html/HtmlViewer.h"
#include "html/PanelObj.h"

namespace kf {

void THtmlViewer::AddPanelHooks(THtmlParseSettings& settings, bool printCopy) {
    TPanelHooks& hooks = settings.Panels;
    if (printCopy) {
        hooks.SourcePanel = [this](int sourcePos) -> ThvPanel* {
            for (TPanelObj* panel : document_.Tree->Panels)
                if (panel->SourcePos == sourcePos) return panel->Panel();
            return nullptr;
        };
        hooks.Print = [this](ThvPanel& panel, TBitmap& bitmap) {
            if (OnPanelPrint) OnPanelPrint(this, &panel, &bitmap);
            return static_cast<bool>(OnPanelPrint);
        };
        // An OBJECT prints as a panel where the shown document has one.
        settings.Events.ObjectTag = [](const std::vector<std::wstring>&, const std::vector<std::wstring>&,
                                       TPanelObj& panel) { return panel.SourcePanel != nullptr; };
        return;
    }
    hooks.Create = [this](const std::wstring& name, const std::wstring& type, const std::wstring& src,
                          ThvPanel& panel) { OnPanelCreate(this, name, type, src, &panel); };
    hooks.Destroy = [this](ThvPanel& panel) { OnPanelDestroy(this, &panel); };
    if (OnObjectTag)
        settings.Events.ObjectTag = [this](const std::vector<std::wstring>& attributes,
                                           const std::vector<std::wstring>& params, TPanelObj& panel) {
            bool wantPanel = false;
            OnObjectTag(this, panel.Panel(), attributes, params, wantPanel);
            return wantPanel;
        };
}

// The windows wait out of sight until a paint places them.
void THtmlViewer::AttachPanels() {
    for (TPanelObj* panel : document_.Tree->Panels)
        if (panel->Panel()) panel->Panel()->SetParent(this);
}

}  // namespace kf
