#pragma once
// Page controls: a tab control whose tab sheets (windows of their own,
// children of the page control) show one at a time in its display area.
// Tab controls: a row of tabs over one display area that the children
// share; what a change of tab means is the program's.
#include "ui/StringList.h"
#include "ui/WinControl.h"

namespace kf {

class TPageControl;

class TTabSheet : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const;
    void SetPageControl(TPageControl* pageControl);
    void SetParent(TWinControl* parent) override;
    void SetText(const std::wstring& text) override;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    // The sheet's tab in the tab control, -1 without one.
    int TabIndex() const;

private:
    bool tabVisible_ = true;
};

class TPageControl : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TPageControl(TComponent* owner);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    void SetBounds(int left, int top, int width, int height) override;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    // Rebuilds the tabs from the visible sheets and places the sheets.
    void UpdateTabs();
    void PlaceSheets();
    TTabSheet* SheetOfTab(int tab) const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};

class TTabControl : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TTabControl(TComponent* owner);
    TStrings& Tabs() { return tabs_; }
    // The selected tab, -1 for none.
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    RECT AlignArea() override;

private:
    TStrings* TabsObject() const { return const_cast<TStringList*>(&tabs_); }
    void TabsChanged(TObject*);

    TStringList tabs_;
    int tabIndex_ = -1;
};

}  // namespace kf
