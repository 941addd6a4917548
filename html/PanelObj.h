#pragma once
// A PANEL element, or an OBJECT element the application takes over, puts a
// real window into the page which the application fills. TPanelObj stands
// for it in a text section: it reads the element's attributes, sizes the
// window during layout, moves it where painting puts its box and, in a
// print copy of the document, paints it through the application or as a
// framed box with its alternative text.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "html/DocumentTree.h"
#include "ui/Panels.h"

namespace kf {

class TBitmap;

// The window of a panel; the application puts its own controls on it.
class ThvPanel : public TPanel {
    KF_CLASS_INFO
public:
    ThvPanel();
    // Whether painting shows the window; the application may hide it.
    bool ShowPanel = true;

protected:
    // A thin black line rather than a sunken edge.
    void CreateParams(TCreateParams& params) override;
};

// What the owner of a document does for its panels; a hook not set is
// skipped. A document read again for printing has SourcePanel set.
struct TPanelHooks {
    std::function<void(const std::wstring& name, const std::wstring& type, const std::wstring& src, ThvPanel&)>
        Create;
    std::function<void(ThvPanel&)> Destroy;
    // Paints the screen panel into Bitmap, which has the printed size;
    // false when the application paints no panels.
    std::function<bool(ThvPanel&, TBitmap&)> Print;
    // The screen panel of the element at a source position; null when none.
    std::function<ThvPanel*(int sourcePos)> SourcePanel;
};

class TPanelObj : public TFloatingObj {
public:
    // Announces the new window to the document's Create hook unless
    // NoEvent; a print copy makes no window and finds its screen panel.
    // The panel joins the document's Panels.
    TPanelObj(ThtDocument& document, bool noEvent, const TAttributeList& attributes, TPropsPtr style,
              int sourcePos);
    ~TPanelObj() override;
    TPanelObj(const TPanelObj&) = delete;
    TPanelObj& operator=(const TPanelObj&) = delete;

    // The size for a line AvailWidth wide in a cell AvailHeight high.
    void SizeObject(int availWidth, int availHeight);
    // A paint put the panel's box at (X, Y) of the viewer's client area.
    void Place(int x, int y);
    // The panel was placed by the last paint and the document point (X, Y)
    // lies in its box (DrawXX, DrawYY: its document place); IX, IY the
    // point within it.
    bool ContainsPoint(int x, int y, int& ix, int& iy) const;
    // A print copy's picture of the panel at (X, Y).
    void PaintCopy(HDC dc, int x, int y) const;
    // The window of a screen panel; null in a print copy.
    ThvPanel* Panel() const { return panel_.get(); }
    bool IsCopy() const { return !panel_; }

    std::wstring Name, Source, Type;
    // The window's size after the creation event.
    int OrigWidth = 0, OrigHeight = 0;
    // Placed by the last paint of the whole window.
    bool ShowIt = false;
    // In a print copy: the screen panel of the same element, when there is one.
    ThvPanel* SourcePanel = nullptr;

private:
    void ReadAttributes(const TAttributeList& attributes);
    bool PaintByApplication(HDC dc, const RECT& box) const;
    void PaintFrame(HDC dc, const RECT& box) const;

    std::shared_ptr<const TPanelHooks> hooks_;
    std::unique_ptr<ThvPanel> panel_;
};

// Before a paint of the whole window no panel is placed; after it those
// still not placed are hidden.
void ClearShownPanels(const ThtDocument& document);
void HidePanelsNotShown(const ThtDocument& document);

}  // namespace kf
