#pragma once
// Containers drawn by this layer: TPanel (bevels, border, centred
// caption), TGroupBox (an etched frame with its caption) and TRadioGroup (a
// group box whose items become a column layout of radio buttons).
#include <memory>
#include <vector>

#include "ui/Buttons.h"
#include "ui/StdTypes.h"
#include "ui/StringList.h"

namespace kf {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
extern const TTypeInfo TypeBevelCut;

// Draws a bevel of Cut and Width inside Rect and shrinks Rect by it.
void DrawBevel(HDC dc, RECT& rect, TBevelCut cut, int width);

class TCustomPanel : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TCustomPanel(TComponent* owner);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment alignment);
    // Off, the caption is not drawn (it still names the panel).
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool show);
    void SetText(const std::wstring& text) override;
    // Kept for stream compatibility; the panel always fills its background.
    bool ParentBackground = false;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint(HDC dc) override;

private:
    void Changed();

    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = TBorderStyle::bsNone;
    TAlignment alignment_ = TAlignment::taCenter;
    TVerticalAlignment verticalAlignment_ = TVerticalAlignment::taVerticalCenter;
    bool showCaption_ = true;
};

class TPanel : public TCustomPanel {
    KF_CLASS_INFO
public:
    using TCustomPanel::TCustomPanel;
};

class TCustomGroupBox : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TCustomGroupBox(TComponent* owner);
    void SetText(const std::wstring& text) override;

protected:
    void Paint(HDC dc) override;
    // The area inside the frame, below the caption.
    RECT FrameInside();
};

class TGroupBox : public TCustomGroupBox {
    KF_CLASS_INFO
public:
    using TCustomGroupBox::TCustomGroupBox;
};

class TRadioGroup : public TCustomGroupBox {
    KF_CLASS_INFO
public:
    explicit TRadioGroup(TComponent* owner);
    TStrings& Items() { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The radio button of item Index.
    TRadioButton* Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    void SetBounds(int left, int top, int width, int height) override;

private:
    TStrings* ItemsObject() const { return const_cast<TStringList*>(&items_); }
    void ItemsChanged(TObject*);
    void ButtonClicked(TObject* sender);
    void ArrangeButtons();
    friend struct RadioGroupProps;

    TStringList items_;
    std::vector<TRadioButton*> buttons_;  // children of this group, freed with it
    int itemIndex_ = -1;
    int columns_ = 1;
};

}  // namespace kf
