#include "ui/Panels.h"

#include <algorithm>

#include "ui/Canvas.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view BevelCutNames[] = {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"};
constexpr std::wstring_view VerticalAlignmentNames[] = {L"taAlignTop", L"taAlignBottom", L"taVerticalCenter"};
constexpr TTypeInfo TypeVerticalAlignment = EnumType(L"TVerticalAlignment", VerticalAlignmentNames);
constexpr UINT VerticalTextFlags[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};

RECT ClientOf(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return r;
}

}  // namespace

const TTypeInfo TypeBevelCut = EnumType(L"TBevelCut", BevelCutNames);

void DrawBevel(HDC dc, RECT& r, TBevelCut cut, int width) {
    if (cut == TBevelCut::bvNone) return;
    for (int i = 0; i < width; ++i) {
        if (cut == TBevelCut::bvSpace) InflateRect(&r, -1, -1);
        else DrawEdge(dc, &r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
}

const TClassInfo& TCustomPanel::StaticClassInfo() {
    static const TClassInfo info{L"TCustomPanel", &TWinControl::StaticClassInfo()};
    return info;
}

const TClassInfo& TPanel::StaticClassInfo() {
    using P = TCustomPanel;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 10>{
        ControlProps::Caption,
        Prop<&P::BevelOuter, &P::SetBevelOuter>(L"BevelOuter", TypeBevelCut, 2),
        Prop<&P::BevelInner, &P::SetBevelInner>(L"BevelInner", TypeBevelCut, 0),
        Prop<&P::BevelWidth, &P::SetBevelWidth>(L"BevelWidth", TypeInteger, 1),
        Prop<&P::BorderWidth, &P::SetBorderWidth>(L"BorderWidth", TypeInteger, 0),
        Prop<&P::BorderStyle, &P::SetBorderStyle>(L"BorderStyle", TypeBorderStyle, 0),
        Prop<&P::Alignment, &P::SetAlignment>(L"Alignment", TypeAlignment, 2),
        Prop<&P::ParentBackground>(L"ParentBackground", TypeBoolean),
        Prop<&P::VerticalAlignment, &P::SetVerticalAlignment>(L"VerticalAlignment", TypeVerticalAlignment, 2),
        Prop<&P::ShowCaption, &P::SetShowCaption>(L"ShowCaption", TypeBoolean, 1),
    });
    static const TClassInfo info{L"TPanel", &TCustomPanel::StaticClassInfo(), &Construct<TPanel>, props};
    return info;
}

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    if (borderStyle_ == TBorderStyle::bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomPanel::Changed() {
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TCustomPanel::SetBevelOuter(TBevelCut cut) { bevelOuter_ = cut, Changed(); }
void TCustomPanel::SetBevelInner(TBevelCut cut) { bevelInner_ = cut, Changed(); }
void TCustomPanel::SetBevelWidth(int width) { bevelWidth_ = std::max(width, 1), Changed(); }
void TCustomPanel::SetBorderWidth(int width) { borderWidth_ = std::max(width, 0), Changed(); }
void TCustomPanel::SetAlignment(TAlignment alignment) { alignment_ = alignment, Changed(); }
void TCustomPanel::SetVerticalAlignment(TVerticalAlignment alignment) { verticalAlignment_ = alignment, Changed(); }
void TCustomPanel::SetShowCaption(bool show) { showCaption_ = show, Changed(); }

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    RecreateWnd();
}

void TCustomPanel::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    Changed();
}

void TCustomPanel::Paint(HDC dc) {
    RECT r = ClientOf(Handle());
    DrawBevel(dc, r, bevelOuter_, bevelWidth_);
    InflateRect(&r, -borderWidth_, -borderWidth_);
    DrawBevel(dc, r, bevelInner_, bevelWidth_);
    if (!showCaption_) return;
    TCanvas canvas(dc);
    canvas.Font().Assign(Font());
    canvas.DrawText(Text(), r, DT_SINGLELINE | VerticalTextFlags[static_cast<int>(verticalAlignment_)] | DT_EXPANDTABS |
                                   AlignmentTextFlag(alignment_));
}

const TClassInfo& TCustomGroupBox::StaticClassInfo() {
    static const TClassInfo info{L"TCustomGroupBox", &TWinControl::StaticClassInfo()};
    return info;
}

const TClassInfo& TGroupBox::StaticClassInfo() {
    // Like the panel's, kept for its file: the group box fills its own background.
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 2>{
        ControlProps::Caption, KeptProp<L"ParentBackground", TypeBoolean, 1>()});
    static const TClassInfo info{L"TGroupBox", &TCustomGroupBox::StaticClassInfo(), &Construct<TGroupBox>, props};
    return info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 105); }

void TCustomGroupBox::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

RECT TCustomGroupBox::FrameInside() {
    RECT r = ClientRect();
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(Font());
    r.top += canvas.TextExtent(L"0").cy + 2;
    InflateRect(&r, -8, -2);
    return r;
}

void TCustomGroupBox::Paint(HDC dc) {
    TCanvas canvas(dc);
    canvas.Font().Assign(Font());
    SIZE text = canvas.TextExtent(Text().empty() ? L"0" : Text());
    RECT frame = ClientOf(Handle());
    frame.top += text.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (Text().empty()) return;
    RECT caption{8, 0, 8 + text.cx + 4, text.cy};
    canvas.Brush().Color = Color();
    canvas.FillRect(caption);
    if (!Enabled()) canvas.Font().SetColor(SystemColor(COLOR_GRAYTEXT));
    canvas.DrawText(Text(), caption, DT_SINGLELINE | DT_CENTER);
}

struct RadioGroupProps {
    using G = TRadioGroup;
    static constexpr auto List = JoinProps(CommonWinControlProps, std::array<TPropInfo, 4>{
        ControlProps::Caption,
        ReadOnlyProp<&G::ItemsObject>(L"Items", TypeStrings),
        Prop<&G::ItemIndex, &G::SetItemIndex>(L"ItemIndex", TypeInteger, -1),
        Prop<&G::Columns, &G::SetColumns>(L"Columns", TypeInteger, 1),
    });
};

const TClassInfo& TRadioGroup::StaticClassInfo() {
    static const TClassInfo info{L"TRadioGroup", &TCustomGroupBox::StaticClassInfo(), &Construct<TRadioGroup>,
                                 RadioGroupProps::List};
    return info;
}

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {
    items_.OnChange = TNotifyEvent::Bind<&TRadioGroup::ItemsChanged>(this);
}

void TRadioGroup::ItemsChanged(TObject*) {
    while (static_cast<int>(buttons_.size()) > items_.Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items_.Count()) {
        auto* button = new TRadioButton(nullptr);
        button->OnClick = TNotifyEvent::Bind<&TRadioGroup::ButtonClicked>(this);
        button->SetParent(this);
        buttons_.push_back(button);
    }
    for (int i = 0; i < items_.Count(); ++i) {
        buttons_[static_cast<size_t>(i)]->SetText(items_.Get(i));
        buttons_[static_cast<size_t>(i)]->SetChecked(i == itemIndex_);
    }
    ArrangeButtons();
}

void TRadioGroup::ButtonClicked(TObject* sender) {
    auto it = std::find(buttons_.begin(), buttons_.end(), sender);
    if (it == buttons_.end() || !static_cast<TRadioButton*>(sender)->Checked()) return;
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    if (!InState(csLoading)) Click();
}

void TRadioGroup::SetItemIndex(int index) {
    itemIndex_ = index < -1 || index >= items_.Count() ? -1 : index;
    if (InState(csReading)) itemIndex_ = index;  // the items may follow in the stream
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::clamp(columns, 1, 16);
    ArrangeButtons();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
    TCustomGroupBox::SetBounds(left, top, width, height);
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    RECT inside = FrameInside();
    int rows = (static_cast<int>(buttons_.size()) + columns_ - 1) / columns_;
    int columnWidth = (inside.right - inside.left) / columns_;
    int rowHeight = (inside.bottom - inside.top) / rows;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        buttons_[i]->SetBounds(inside.left + column * columnWidth, inside.top + row * rowHeight, columnWidth,
                               std::min(rowHeight, 20));
    }
}

}  // namespace kf
