#include "controls/ImageCombo.h"

#include <cstdlib>

#include "ui/Canvas.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"
#include "ui/UiError.h"

namespace kf {

const TClassInfo& TPTCustomCombobox::StaticClassInfo() {
    static const TClassInfo info{L"TPTCustomCombobox", &TComboBox::StaticClassInfo()};
    return info;
}

LRESULT TPTCustomCombobox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
        DoSelEndOk();
        return 0;
    }
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELENDCANCEL) {
        DoSelEndCancel();
        return 0;
    }
    if (message == CN_BASE + WM_DELETEITEM) {
        auto& deleted = *reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        if (deleted.itemData) DoDeleteItemData(std::exchange(deleted.itemData, 0));
        return TRUE;
    }
    return TComboBox::WndProc(message, wParam, lParam);
}

void TPTImageComboItem::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    Changed();
}

void TPTImageComboItem::SetOverlayIndex(int index) {
    if (index == overlayIndex_) return;
    overlayIndex_ = index;
    Changed();
}

void TPTImageComboItem::SetText(const std::wstring& text) {
    if (text == text_) return;
    text_ = text;
    Changed();
}

void TPTImageComboItem::Changed() { owner_.Invalidate(); }

const TClassInfo& TPTCustomImageCombo::StaticClassInfo() {
    static const TClassInfo info{L"TPTCustomImageCombo", &TPTCustomCombobox::StaticClassInfo()};
    return info;
}

TPTCustomImageCombo::TPTCustomImageCombo(TComponent* owner) : TPTCustomCombobox(owner) {
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    AutoItemHeight = true;
}

TPTCustomImageCombo::~TPTCustomImageCombo() { Items().Clear(); }

void TPTCustomImageCombo::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    Invalidate();
    if (images) FreeNotification(images);
    if (!InState(csLoading)) FontChanged(Font().Handle());
}

void TPTCustomImageCombo::SetIndentPixels(int pixels) {
    if (pixels == indentPixels_) return;
    indentPixels_ = pixels;
    Invalidate();
}

void TPTCustomImageCombo::Notification(TComponent* component, TOperation operation) {
    TPTCustomCombobox::Notification(component, operation);
    if (operation == TOperation::Remove && component == images_) images_ = nullptr;
}

TPTImageComboItem* TPTCustomImageCombo::AddItem(const std::wstring& text, int imageIndex, int indent) {
    auto item = std::make_unique<TPTImageComboItem>(*this);
    item->SetText(text);
    item->SetImageIndex(imageIndex);
    item->Indent = indent;
    item->Index = items_.AddObject(L"", item.get());
    return item.release();
}

TPTImageComboItem* TPTCustomImageCombo::ImageComboItem(int index) const {
    TObject* object = items_.Objects(index);
    if (!object) return nullptr;
    auto* item = dynamic_cast<TPTImageComboItem*>(object);
    if (!item) throw EInvalidOperation(L"Invalid class typecast");
    return item;
}

void TPTCustomImageCombo::DoDeleteItemData(ULONG_PTR data) {
    std::unique_ptr<TObject> object(reinterpret_cast<TObject*>(data));
    OnDeleteItem(this, dynamic_cast<TPTImageComboItem*>(object.get()));
}

void TPTCustomImageCombo::FontChanged(HFONT font) {
    if (AutoItemHeight) AdjustItemHeight(font);
}

void TPTCustomImageCombo::AdjustItemHeight(HFONT font) {
    TScreenDC screen;
    TSelectObject selected(screen.Get(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Get(), &metrics);
    int height = std::abs(metrics.tmHeight) + 2;
    if (images_ && images_->Height() > height) height = images_->Height();
    ChangeItemHeight(height);
}

// The window keeps its entries: the new height is set on it in place.
void TPTCustomImageCombo::ChangeItemHeight(int height) {
    if (height != ItemHeight() && OwnerDrawn()) SetItemHeight(height);
}

void TPTCustomImageCombo::CreateParams(TCreateParams& params) {
    TPTCustomCombobox::CreateParams(params);
    // The window keeps only the entry objects.
    params.Style &= ~CBS_HASSTRINGS;
}

void TPTCustomImageCombo::CreateWnd() {
    TPTCustomCombobox::CreateWnd();
    SendMessageW(Handle(), CB_SETEXTENDEDUI, TRUE, 0);
}

LRESULT TPTCustomImageCombo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_BASE + WM_DRAWITEM: DrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    // The entries go before the window, while it can still report them.
    case WM_DESTROY: Items().Clear(); break;
    case WM_SETFONT: {
        if (inFontChange_) break;
        inFontChange_ = true;
        try {
            FontChanged(reinterpret_cast<HFONT>(wParam));
            LRESULT result = TPTCustomCombobox::WndProc(message, wParam, lParam);
            inFontChange_ = false;
            return result;
        } catch (...) {
            inFontChange_ = false;
            throw;
        }
    }
    }
    return TPTCustomCombobox::WndProc(message, wParam, lParam);
}

void TPTCustomImageCombo::EraseBackground(HDC dc) {
    auto* form = dynamic_cast<TForm*>(Owner());
    TCanvas canvas(dc);
    canvas.Brush().Color = form ? form->Color() : clWindow;
    RECT client;
    GetClientRect(Handle(), &client);
    canvas.FillRect(client);
}

void TPTCustomImageCombo::DrawItemMessage(const DRAWITEMSTRUCT& item) {
    if (static_cast<int>(item.itemID) >= 0) return DrawItem(item.hDC, static_cast<int>(item.itemID), item.rcItem, item.itemState);
    TCanvas canvas(item.hDC);
    canvas.Brush().Color = Color();
    canvas.FillRect(item.rcItem);
}

void TPTCustomImageCombo::DrawItem(HDC dc, int index, const RECT& rect, UINT state) {
    TPTImageComboItem* item = ImageComboItem(index);
    if (!item) return;
    PrepareItem(*item);
    const int indent = (state & ODS_COMBOBOXEDIT) ? 0 : item->Indent;
    const bool selected = state & ODS_SELECTED;
    TCanvas canvas(dc);
    canvas.Brush().Color = Color();
    canvas.FillRect(rect);
    const int x = rect.left + indentPixels_ * indent;
    if (images_) DrawItemImage(dc, *item, x + 2, rect);
    if (item->Text().empty()) return;
    // Only the text shows the selection; the image keeps the combo's colour.
    TSelectObject font(dc, Font().Handle());
    SetTextColor(dc, ColorToRGB(selected ? SystemColor(COLOR_HIGHLIGHTTEXT) : Font().Color()));
    SetBkColor(dc, ColorToRGB(selected ? clHighlight : Color()));
    SIZE size{};
    const std::wstring& text = item->Text();
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int textLeft = x + 1 + (images_ ? images_->Width() + 4 : 4);
    RECT textRect{textLeft, rect.top, textLeft + size.cx + 3, rect.bottom};
    ExtTextOutW(dc, textLeft + 1, rect.top + 1, ETO_CLIPPED | ETO_OPAQUE, &textRect, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
}

void TPTCustomImageCombo::DrawItemImage(HDC dc, const TPTImageComboItem& item, int x, const RECT& rect) {
    if (item.ImageIndex() < 0) return;
    HIMAGELIST list = images_->Handle();
    // The images' background is the combo's for the drawing only: the list
    // may be the system's, shared with every shell control.
    COLORREF background = ImageList_SetBkColor(list, ColorToRGB(Color()));
    UINT style = ILD_NORMAL;
    if (item.OverlayIndex() >= 0) style |= INDEXTOOVERLAYMASK(item.OverlayIndex() + 1);
    ImageList_Draw(list, item.ImageIndex(), dc, x, (rect.top + rect.bottom - images_->Height()) / 2, style);
    ImageList_SetBkColor(list, background);
}

}  // namespace kf
