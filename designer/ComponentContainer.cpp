#include "designer/ComponentContainer.h"

#include "engine/core/Text.h"
#include "ui/Colors.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// The halves of a design position: left in the low, top in the high 16 bits.
POINT DesignPosition(int32_t info) {
    auto bits = static_cast<uint32_t>(info);
    return {static_cast<int16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
}

int32_t DesignInfoOf(int left, int top) {
    return static_cast<int32_t>((static_cast<uint32_t>(top) << 16) | (static_cast<uint32_t>(left) & 0xFFFF));
}

int TextWidth(TStaticText& text) {
    HDC screen = GetDC(nullptr);
    TCanvas canvas(screen);
    canvas.Font().Assign(text.Font());
    int width = canvas.TextExtent(text.Text()).cx;
    ReleaseDC(nullptr, screen);
    return width;
}

}  // namespace

const TClassInfo& TComponentContainer::StaticClassInfo() {
    static const TClassInfo info{L"TComponentContainer", &TWinControl::StaticClassInfo()};
    return info;
}

TComponentContainer::TComponentContainer(TComponent* owner)
    : TWinControl(owner), caption_(new TStaticText(this)) {
    caption_->SetAlignment(TAlignment::taCenter);
    caption_->SetAutoSize(false);  // the container sizes and centres it under itself
    SetBounds(0, 0, Size, Size);
}

TComponentContainer* TComponentContainer::CreateContainer(TComponent* owner, TCustomFormDesigner* designer,
                                                          TComponent* component) {
    auto* container = new TComponentContainer(owner);
    container->designer_ = designer;
    container->component_ = component;
    container->FreeNotification(designer);
    container->FreeNotification(component);
    container->LoadPicture();
    container->SetVisible(component != nullptr);
    container->SetShowHint(true);
    POINT at = component ? DesignPosition(component->DesignInfo()) : POINT{0, 0};
    container->SetBounds(at.x, at.y, Size, Size);
    container->UpdateContainerCaption();
    TCustomForm* form = designer ? designer->DesignedForm() : nullptr;
    if (designer && designer->ShowComponentCaptions()) container->caption_->SetParent(form);
    container->SetParent(form);
    return container;
}

// The designer's OnComponentBitmap, else the picture named after the
// component's class, else the one for any component.
void TComponentContainer::LoadPicture() {
    if (designer_ && designer_->OnComponentBitmap) {
        designer_->OnComponentBitmap(designer_, component_, &picture_);
    } else if (component_) {
        LoadBitmapResource(picture_, UpperCase(component_->ClassName()).c_str());
    }
    if (picture_.Empty()) LoadBitmapResource(picture_, L"CONTAINER");
    picture_.SetTransparent(true);
}

void TComponentContainer::SetBounds(int left, int top, int, int) { TWinControl::SetBounds(left, top, Size, Size); }

void TComponentContainer::UpdateContainerCaption() {
    caption_->SetText(designer_ ? GetComponentCaption(designer_, component_) : std::wstring());
    int width = TextWidth(*caption_) + 4;
    caption_->SetBounds(Left() + Width() / 2 - width / 2, Top() + Height() + 2, width, caption_->Height());
}

// Told while the component is being freed: the designer frees this
// container, which is not used after the call.
void TComponentContainer::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove || !component) return;
    if (component == designer_) designer_ = nullptr;
    if (component != component_) return;
    component_ = nullptr;
    if (designer_ && !InState(csDestroying)) designer_->DropContainer(this);
}

LRESULT TComponentContainer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGING: {
        // Sized by nobody: the square keeps its size whatever asks.
        auto& pos = *reinterpret_cast<WINDOWPOS*>(lParam);
        pos.cx = pos.cy = Size;
        break;
    }
    case WM_WINDOWPOSCHANGED: {
        // A move: the component keeps the new place, the caption follows.
        LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE) return result;
        if (component_) component_->SetDesignInfo(DesignInfoOf(Left(), Top()));
        UpdateContainerCaption();
        return result;
    }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

// The button face in a raised one-pixel frame, the picture at (2, 2).
void TComponentContainer::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    TGdiObject<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    TGdiObject<HPEN> shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    {
        TSelectObject pen(dc, light.Get());
        POINT upper[] = {{0, r.bottom - 1}, {0, 0}, {r.right, 0}};
        Polyline(dc, upper, 3);
    }
    TSelectObject pen(dc, shadow.Get());
    POINT lower[] = {{r.right - 1, 0}, {r.right - 1, r.bottom - 1}, {-1, r.bottom - 1}};
    Polyline(dc, lower, 3);
    TCanvas canvas(dc);
    canvas.Draw(2, 2, picture_);
}

std::wstring GetComponentCaption(TCustomFormDesigner* designer, TComponent* component) {
    std::wstring text = !component                 ? L"[none]"
                        : component->Name().empty() ? std::wstring(component->ClassName())
                                                    : component->Name();
    if (designer) designer->OnComponentCaption(designer, component, text);
    return text;
}

}  // namespace kf
