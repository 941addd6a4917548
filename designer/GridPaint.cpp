// Painting of the inspector grid's rows in its three styles: classic (a
// sunken frame round the selected row, dotted separators), tree (connector
// lines down the levels, a highlighted name) and varnoth (level bands).
#include "designer/PropertyGrid.h"

namespace kf {

namespace {

constexpr int GlyphSize = 9;

// The boxed plus or minus, its inside in the window colour.
void DrawGlyph(TCanvas& canvas, TExpandState state, int left, int top) {
    RECT box{left, top, left + GlyphSize, top + GlyphSize};
    TColor brush = canvas.Brush().Color;
    canvas.Brush().Color = clWindow;
    canvas.Pen().Color = SystemColor(COLOR_BTNSHADOW);
    canvas.Rectangle(box);
    canvas.Pen().Color = clWindowText;
    canvas.MoveTo(left + 2, top + 4);
    canvas.LineTo(left + 7, top + 4);
    if (state == TExpandState::esExpand) {
        canvas.MoveTo(left + 4, top + 2);
        canvas.LineTo(left + 4, top + 7);
    }
    canvas.Brush().Color = brush;
}

}  // namespace

int TCustomInspector::GetLevelIndent() {
    switch (paintStyle_) {
    case TPaintStyle::psTree: return GlyphSize + 4;
    case TPaintStyle::psVarnoth: return GlyphSize + 3;
    default: return GlyphSize;
    }
}

// The tree styles highlight the selected row's name.
TColor TCustomInspector::GetNameColor(int index) {
    bool highlight = paintStyle_ != TPaintStyle::psClassic && index == ItemIndex();
    return highlight ? clHighlight : Color();
}

void TCustomInspector::GetNameFont(int index, TFont& font) {
    if (paintStyle_ != TPaintStyle::psClassic && index == ItemIndex()) font.SetColor(SystemColor(COLOR_HIGHLIGHTTEXT));
}

TColor TCustomInspector::GetValueColor(int) { return Color(); }

void TCustomInspector::DrawName(TCanvas& canvas, int index, RECT r) {
    canvas.Brush().Color = GetNameColor(index);
    GetNameFont(index, canvas.Font());
    int level = GetLevel(index), indent = GetLevelIndent();
    TExpandState state = GetExpandState(index);
    int glyphTop = r.top + (r.bottom - r.top - GlyphSize) / 2;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    std::wstring name = GetName(index);
    switch (paintStyle_) {
    case TPaintStyle::psClassic:
        canvas.FillRect(r);
        if (state != TExpandState::esNone) DrawGlyph(canvas, state, r.left + level * indent + 2, glyphTop);
        r.left += (level + 1) * indent + 4;
        break;
    case TPaintStyle::psTree: {
        DrawTreeLines(canvas, index, r);
        int step = indent + 2;
        if (state != TExpandState::esNone) DrawGlyph(canvas, state, r.left + level * step + 2, glyphTop);
        RECT text{r.left + (level + 1) * step + 2, r.top + 1, r.right - 1, r.bottom - 1};
        RECT measured = text;
        canvas.DrawText(name, measured, format | DT_CALCRECT);
        measured.bottom = text.bottom, measured.top = text.top;
        canvas.FillRect(RECT{measured.left - 2, measured.top, std::min(measured.right + 2, r.right), measured.bottom});
        canvas.Brush().Style = TBrushStyle::Clear;
        canvas.DrawText(name, text, format);
        return;
    }
    case TPaintStyle::psVarnoth: {
        int step = indent + 2;
        canvas.FillRect(RECT{r.left + level * step - 1, r.top, r.right, r.bottom});
        if (state != TExpandState::esNone) {
            DrawGlyph(canvas, state, r.left + level * step + 2, glyphTop);
            DrawSysLine(canvas.Handle(), COLOR_BTNSHADOW, {r.left + (level + 1) * step - 1, r.top},
                    {r.left + (level + 1) * step - 1, r.bottom});
        }
        DrawSysLine(canvas.Handle(), COLOR_BTNSHADOW, {r.left + level * step - 1, r.top}, {r.left + level * step - 1, r.bottom});
        r.left += (level + 1) * step + 2;
        break;
    }
    }
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.DrawText(name, r, format);
}

// The connectors of the tree style: one per level down to this row, ending
// at the row's middle where no later row continues the level.
void TCustomInspector::DrawTreeLines(TCanvas& canvas, int index, const RECT& r) {
    int level = GetLevel(index), step = GetLevelIndent() + 2, height = RowHeight();
    HDC dc = canvas.Handle();
    for (int i = 0; i <= level; ++i) {
        bool continues = false;
        for (int later = index + 1; later < itemCount_ && !continues; ++later) continues = GetLevel(later) == i;
        if (!continues && i != level) continue;
        int x = r.left + i * step + GetLevelIndent() / 2;
        int top = index == 0 ? r.top + height / 2 : r.top - 2;
        int bottom = continues ? r.bottom : r.bottom - height / 2;
        DrawSysLine(dc, COLOR_BTNSHADOW, {x, top}, {x, bottom});
    }
    int middle = (r.top + r.bottom) / 2;
    DrawSysLine(dc, COLOR_BTNSHADOW, {r.left + level * step + GetLevelIndent() / 2, middle},
            {r.left + (level + 1) * step - 1, middle});
}

void TCustomInspector::DrawValue(TCanvas& canvas, int index, RECT r) {
    canvas.Brush().Color = GetValueColor(index);
    canvas.FillRect(r);
    --r.bottom;
    std::wstring value = GetValue(index);
    if (wchar_t mask = GetPasswordChar(index)) value.assign(value.size(), mask);
    canvas.Brush().Style = TBrushStyle::Clear;
    if (GetInplaceEditorType(index) == TInplaceEditorType::ieCheckBox) {
        int side = GetSystemMetrics(SM_CXMENUCHECK);
        int top = r.top + (r.bottom - r.top - side + 1) / 2;
        RECT box{r.left + 1, top, r.left + 1 + side, top + side};
        DrawFrameControl(canvas.Handle(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | (NamesTrue(value) ? DFCS_CHECKED : 0));
        return;
    }
    r.left += 1;
    canvas.DrawText(value, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void TCustomInspector::DrawRow(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1) || item.itemAction == ODA_FOCUS) return;
    int index = static_cast<int>(item.itemID);
    const RECT& row = item.rcItem;
    {
        TCanvas canvas(item.hDC);
        SaveDC(item.hDC);
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(clWindowText);
        DrawName(canvas, index, RECT{row.left, row.top, row.left + splitter_, row.bottom});
        RestoreDC(item.hDC, -1);
        SaveDC(item.hDC);
        RECT value{row.left + splitter_ + 1, row.top, row.right, row.bottom};
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(static_cast<TColor>(0x800000));
        GetValueFont(index, canvas.Font());
        if (index == ItemIndex() && GetInplaceEditorType(index) != TInplaceEditorType::ieNone) {
            canvas.Brush().Color = clWindow;
            canvas.FillRect(RECT{value.left, value.top, value.right, value.bottom - 1});
        } else {
            DrawValue(canvas, index, value);
        }
        RestoreDC(item.hDC, -1);
    }
    if (itemCount_ <= 0) return;
    DrawSeparator(item.hDC, index, row);
    if (index == ItemIndex()) DrawSelection(item.hDC, row);
    DrawDivider(item.hDC, index, row);
}

void TCustomInspector::DrawSeparator(HDC dc, int index, const RECT& r) {
    int y = r.bottom - 1;
    switch (paintStyle_) {
    case TPaintStyle::psClassic: {
        COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        for (int x = r.left; x < r.right; x += 2) SetPixel(dc, x, y, shadow);
        break;
    }
    case TPaintStyle::psTree: {
        TColor color = index + 1 < itemCount_ ? GetValueColor(index) : Color();
        DrawLine(dc, ColorToRGB(color), {r.left + splitter_, y}, {r.right, y});
        break;
    }
    case TPaintStyle::psVarnoth: {
        int level = GetLevel(index);
        if (index + 1 < itemCount_) level = std::min(level, GetLevel(index + 1));
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.left + (GetLevelIndent() + 2) * level - 1, y}, {r.right, y});
        break;
    }
    }
}

void TCustomInspector::DrawDivider(HDC dc, int index, const RECT& r) {
    if (paintStyle_ != TPaintStyle::psClassic) {
        DrawSysLine(dc, COLOR_BTNSHADOW, {splitter_, r.top}, {splitter_, r.bottom});
        return;
    }
    int bottom = index == ItemIndex() ? r.bottom - 2 : r.bottom;
    DrawSysLine(dc, COLOR_BTNSHADOW, {splitter_ - 1, r.top}, {splitter_ - 1, bottom});
    DrawSysLine(dc, COLOR_BTNHIGHLIGHT, {splitter_, r.top}, {splitter_, bottom});
}

// The sunken frame of the classic style, whose top lies two pixels above
// the row, over the previous row's separator.
void TCustomInspector::DrawSelection(HDC dc, const RECT& r) {
    if (paintStyle_ != TPaintStyle::psClassic) return;
    auto [left, top, right, bottom] = r;
    DrawLine(dc, RGB(0, 0, 0), {left, bottom - 1}, {left, top - 2});
    DrawLine(dc, RGB(0, 0, 0), {left, top - 2}, {right, top - 2});
    DrawSysLine(dc, COLOR_BTNHIGHLIGHT, {right, top - 2}, {right, bottom - 1});
    DrawSysLine(dc, COLOR_BTNHIGHLIGHT, {right, bottom - 1}, {left - 1, bottom - 1});
    DrawSysLine(dc, COLOR_BTNSHADOW, {left + 1, bottom - 3}, {left + 1, top - 1});
    DrawSysLine(dc, COLOR_BTNSHADOW, {left + 1, top - 1}, {right, top - 1});
    DrawSysLine(dc, COLOR_3DLIGHT, {left + 2, bottom - 2}, {right, bottom - 2});
}

}  // namespace kf
