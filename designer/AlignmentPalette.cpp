#include "designer/AlignmentPalette.h"

namespace kf {

namespace {

struct PaletteButton {
    const wchar_t* Name;
    int Tag, Left, Top;
    const wchar_t* Caption;
    const wchar_t* Hint;
    bool Horizontal;
};

constexpr PaletteButton Buttons[] = {
    {L"sbtLeft", 1, 0, 0, L"|<", L"Align left edges", true},
    {L"sbtHorCenter", 2, 30, 0, L"|", L"Align horizontal centers", true},
    {L"sbtHorWinCenter", 5, 60, 0, L"<>", L"Center horizontally in window", true},
    {L"sbtHorSpace", 4, 90, 0, L"<=>", L"Space equally, horizontally", true},
    {L"sbtRight", 3, 120, 0, L">|", L"Align right edges", true},
    {L"sbtTop", 1, 0, 30, L"T", L"Align tops", false},
    {L"sbtVerCenter", 2, 30, 30, L"-", L"Align vertical centers", false},
    {L"sbtVerWinCenter", 5, 60, 30, L"^v", L"Center vertically in window", false},
    {L"sbtVerSpace", 4, 90, 30, L"=", L"Space equally, vertically", false},
    {L"sbtBottom", 3, 120, 30, L"_", L"Align bottoms", false},
};

}  // namespace

const TClassInfo& TfrmAlignmentPalette::StaticClassInfo() {
    using P = TfrmAlignmentPalette;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &P::sbtHorClick>(L"sbtHorClick"),
        PublishedMethod<TNotifyEvent, &P::sbtVerClick>(L"sbtVerClick"),
        PublishedMethod<TNotifyEvent, &P::mniStayOnTopClick>(L"mniStayOnTopClick"),
        PublishedMethod<TNotifyEvent, &P::mniShowHintsClick>(L"mniShowHintsClick"),
        PublishedMethod<TNotifyEvent, &P::mniHideClick>(L"mniHideClick"),
    };
    static const TClassInfo info{L"TfrmAlignmentPalette", &TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmAlignmentPalette::TfrmAlignmentPalette(TCustomFormDesigner* designer) : TForm(designer), designer_(*designer) {
    SetText(L"Align");
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetClientWidth(150);
    SetClientHeight(60);
    Font().SetName(L"Tahoma");
    for (size_t i = 0; i < std::size(Buttons); ++i) {
        const PaletteButton& b = Buttons[i];
        auto* button = new TSpeedButton(this);
        button->SetName(b.Name);
        button->SetTag(b.Tag);
        button->SetBounds(b.Left, b.Top, 30, 30);
        button->SetText(b.Caption);
        button->SetHint(b.Hint);
        button->OnClick = b.Horizontal ? TNotifyEvent::Bind<&TfrmAlignmentPalette::sbtHorClick>(this)
                                       : TNotifyEvent::Bind<&TfrmAlignmentPalette::sbtVerClick>(this);
        button->SetParent(this);
        buttons_[i] = button;
    }
    pmnMain_ = new TPopupMenu(this);
    auto item = [this](const wchar_t* name, const wchar_t* caption, TNotifyEvent click) {
        auto* menuItem = new TMenuItem(this);
        menuItem->SetName(name);
        menuItem->SetCaption(caption);
        menuItem->OnClick = click;
        pmnMain_->Items().Add(menuItem);
        return menuItem;
    };
    mniStayOnTop_ = item(L"mniStayOnTop", L"&Stay on top", TNotifyEvent::Bind<&TfrmAlignmentPalette::mniStayOnTopClick>(this));
    mniShowHints_ = item(L"mniShowHints", L"Sho&w hints", TNotifyEvent::Bind<&TfrmAlignmentPalette::mniShowHintsClick>(this));
    mniHide_ = item(L"mniHide", L"Hide", TNotifyEvent::Bind<&TfrmAlignmentPalette::mniHideClick>(this));
    SetPopupMenu(pmnMain_);
    ApplyOptions(designer->AlignmentPalette());
}

void TfrmAlignmentPalette::ApplyOptions(TAlignmentPaletteOptions options) {
    SetStayOnTop(options & (1u << apStayOnTop));
    SetShowHint(options & (1u << apShowHints));
    mniShowHints_->Checked = (options & (1u << apShowHints)) != 0;
    SetButtonsFlat(options & (1u << apFlatButtons));
}

void TfrmAlignmentPalette::SetButtonsFlat(bool flat) {
    for (TSpeedButton* button : buttons_) button->SetFlat(flat);
}

void TfrmAlignmentPalette::SetStayOnTop(bool onTop) {
    mniStayOnTop_->Checked = onTop;
    if (HandleAllocated())
        SetWindowPos(Handle(), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TfrmAlignmentPalette::SetOption(TAlignmentPaletteOption option, bool on) {
    TAlignmentPaletteOptions options = designer_.AlignmentPalette();
    designer_.SetAlignmentPalette(on ? options | (1u << option) : options & ~(1u << option));
}

void TfrmAlignmentPalette::sbtHorClick(TObject* sender) {
    designer_.AlignControls(static_cast<TComponent*>(sender)->Tag(), 0);
}

void TfrmAlignmentPalette::sbtVerClick(TObject* sender) {
    designer_.AlignControls(0, static_cast<TComponent*>(sender)->Tag());
}

void TfrmAlignmentPalette::mniStayOnTopClick(TObject*) { SetOption(apStayOnTop, !mniStayOnTop_->Checked); }

void TfrmAlignmentPalette::mniShowHintsClick(TObject*) { SetOption(apShowHints, !mniShowHints_->Checked); }

void TfrmAlignmentPalette::mniHideClick(TObject*) { Hide(); }

}  // namespace kf
