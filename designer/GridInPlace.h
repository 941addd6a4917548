#pragma once
// The inspector grid's in-place controls besides its edit: the check box of
// Boolean rows, the row button (drop-down, up-down, dialog) and the
// drop-down value list, which opens as a top-level list under its row.
#include "ui/Buttons.h"
#include "ui/ListControls.h"

namespace kf {

class TCustomInspector;
enum class TButtonType { btNone, btDropDown, btUpDown, btDialog };

// A value text that names True (without regard to case).
bool NamesTrue(const std::wstring& text);
// A one-pixel line of Color from From to To (To itself not drawn).
void DrawLine(HDC dc, COLORREF color, POINT from, POINT to);
// The same in system colour ColorIndex.
void DrawSysLine(HDC dc, int colorIndex, POINT from, POINT to);

class TInspectorCheckBox : public TCheckBox {
    KF_CLASS_INFO
public:
    explicit TInspectorCheckBox(TCustomInspector* grid);
    void Click() override;

private:
    TCustomInspector* grid_;
};

class TInspectorButton : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TInspectorButton(TCustomInspector* grid);
    TButtonType Kind() const { return kind_; }
    // Visible for every kind but btNone.
    void SetKind(TButtonType kind);
    bool Pressed() const { return pressed_; }
    void SetPressed(bool pressed);

protected:
    void Paint(HDC dc) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ButtonDown();
    void ButtonMove(POINT point);
    void ButtonUp();
    void DoubleClick();
    void DrawGlyph(HDC dc, RECT r) const;

    TCustomInspector* grid_;
    TButtonType kind_ = TButtonType::btNone;
    bool pressed_ = false;
};

class TInspectorPopup : public TListBox {
    KF_CLASS_INFO
public:
    explicit TInspectorPopup(TCustomInspector* grid);
    bool Showing() const;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void HighlightAt(LPARAM point);
    TCustomInspector* grid_;
};

}  // namespace kf
