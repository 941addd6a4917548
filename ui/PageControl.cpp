#include "ui/PageControl.h"

#include <algorithm>

#include "ui/ComCtrls.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr TTypeInfo TypePageControl = ClassTypeInfo(L"TPageControl", &TPageControl::StaticClassInfo);
constexpr TTypeInfo TypeTabSheet = ClassTypeInfo(L"TTabSheet", &TTabSheet::StaticClassInfo);

}  // namespace

const TClassInfo& TTabSheet::StaticClassInfo() {
    using S = TTabSheet;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 4>{
        ControlProps::Caption,
        Prop<&S::PageControl, &S::SetPageControl>(L"PageControl", TypePageControl),
        Prop<&S::TabVisible, &S::SetTabVisible>(L"TabVisible", TypeBoolean, 1),
        ControlProps::Hint,
    });
    static const TClassInfo info{L"TTabSheet", &TWinControl::StaticClassInfo(), &Construct<TTabSheet>, props};
    return info;
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { SetVisible(false); }

TTabSheet::~TTabSheet() {
    Destroying();
    if (auto* pages = PageControl()) pages->RemovePage(this);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

void TTabSheet::SetPageControl(TPageControl* pageControl) { SetParent(pageControl); }

void TTabSheet::SetParent(TWinControl* parent) {
    if (auto* old = PageControl(); old && old != parent) old->RemovePage(this);
    TWinControl::SetParent(parent);
    if (auto* pages = PageControl()) pages->AddPage(this);
}

void TTabSheet::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    if (auto* pages = PageControl()) pages->UpdateTabs();
}

void TTabSheet::SetTabVisible(bool visible) {
    tabVisible_ = visible;
    if (auto* pages = PageControl()) pages->UpdateTabs();
}

int TTabSheet::PageIndex() const {
    auto* pages = PageControl();
    if (!pages) return -1;
    auto it = std::find(pages->pages_.begin(), pages->pages_.end(), this);
    return static_cast<int>(it - pages->pages_.begin());
}

int TTabSheet::TabIndex() const {
    auto* pages = PageControl();
    if (!pages || !tabVisible_) return -1;
    int tab = 0;
    for (TTabSheet* page : pages->pages_) {
        if (page == this) return tab;
        if (page->tabVisible_) ++tab;
    }
    return -1;
}

const TClassInfo& TPageControl::StaticClassInfo() {
    using P = TPageControl;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 2>{
        Prop<&P::ActivePage, &P::SetActivePage>(L"ActivePage", TypeTabSheet),
        Prop<&P::OnChange>(L"OnChange", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TPageControl", &TWinControl::StaticClassInfo(), &Construct<TPageControl>, props};
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

void TPageControl::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_TAB_CLASSES);
    TWinControl::CreateParams(params);
    params.UseSystemClass(WC_TABCONTROLW);
}

void TPageControl::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateTabs();
}

LRESULT TPageControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
        SetActivePage(SheetOfTab(static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0))));
        OnChange(this);
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TPageControl::AddPage(TTabSheet* page) {
    if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
    if (!active_ && !InState(csLoading)) active_ = page;
    UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* page) {
    std::erase(pages_, page);
    if (active_ == page) active_ = pages_.empty() ? nullptr : pages_.front();
    if (!InState(csDestroying)) UpdateTabs();
}

TTabSheet* TPageControl::SheetOfTab(int tab) const {
    for (TTabSheet* page : pages_)
        if (page->TabIndex() == tab && tab >= 0) return page;
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this) return;
    active_ = page;
    UpdateTabs();
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    PlaceSheets();
}

void TPageControl::UpdateTabs() {
    if (!active_ && !pages_.empty() && !InState(csLoading)) active_ = pages_.front();
    if (HandleAllocated()) {
        SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
        int tab = 0;
        for (TTabSheet* page : pages_) {
            if (!page->TabVisible()) continue;
            std::wstring caption = page->TControl::Text();
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = caption.data();
            SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(active_ ? active_->TabIndex() : -1), 0);
    }
    for (TTabSheet* page : pages_) page->SetVisible(page == active_);
    PlaceSheets();
}

void TPageControl::PlaceSheets() {
    RECT r{0, 0, Width(), Height()};
    if (HandleAllocated()) {
        GetClientRect(Handle(), &r);
        SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    }
    for (TTabSheet* page : pages_) page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

const TClassInfo& TTabControl::StaticClassInfo() {
    using T = TTabControl;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 3>{
        ReadOnlyProp<&T::TabsObject>(L"Tabs", TypeStrings),
        Prop<&T::TabIndex, &T::SetTabIndex>(L"TabIndex", TypeInteger, -1),
        Prop<&T::OnChange>(L"OnChange", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TTabControl", &TWinControl::StaticClassInfo(), &Construct<TTabControl>, props};
    return info;
}

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    tabs_.OnChange = TNotifyEvent::Bind<&TTabControl::TabsChanged>(this);
}

void TTabControl::CreateParams(TCreateParams& params) {
    InitCommonControlClasses(ICC_TAB_CLASSES);
    TWinControl::CreateParams(params);
    params.UseSystemClass(WC_TABCONTROLW);
    params.Style |= WS_CLIPCHILDREN;
}

void TTabControl::CreateWnd() {
    TWinControl::CreateWnd();
    TabsChanged(this);
}

void TTabControl::TabsChanged(TObject*) {
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < tabs_.Count(); ++i) {
        std::wstring caption = tabs_.Get(i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(tabIndex_), 0);
    AlignControls();
}

void TTabControl::SetTabIndex(int index) {
    tabIndex_ = index;
    if (HandleAllocated()) SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

LRESULT TTabControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
        tabIndex_ = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
        OnChange(this);
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

RECT TTabControl::AlignArea() {
    RECT r = ClientRect();
    if (HandleAllocated()) SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

}  // namespace kf
