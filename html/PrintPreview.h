#pragma once
// A print preview: the pages a metafile printer recorded, one at a time on
// a grey desk, fitted to the window, to its width or at a zoom, scrolled
// when larger than the window. Page Up and Page Down (and the wheel with
// Ctrl) turn pages, Home and End go to the first and last, + and - zoom.
#include "html/HtmlPrinter.h"
#include "ui/WinControl.h"

namespace kf {

enum TPreviewZoomMode { zmFitPage, zmFitWidth, zmPercent };

class TPrintPreview : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TPrintPreview(TComponent* owner);

    // The pages shown, from the first; the printer must outlive the preview
    // or be replaced. Call again after the printer recorded new pages.
    void SetPrinter(const TMetaFilePrinter* printer);
    int PageCount() const { return printer_ ? printer_->PageCount() : 0; }
    // From 1; 0 without pages.
    int CurrentPage() const { return page_; }
    void SetCurrentPage(int page);
    void FirstPage() { SetCurrentPage(1); }
    void PriorPage() { SetCurrentPage(page_ - 1); }
    void NextPage() { SetCurrentPage(page_ + 1); }
    void LastPage() { SetCurrentPage(PageCount()); }

    TPreviewZoomMode ZoomMode() const { return mode_; }
    void SetZoomMode(TPreviewZoomMode mode);
    // Percent of the paper's size (on screen, at the screen's resolution);
    // setting it selects zmPercent. 10 to 800.
    int Zoom();
    void SetZoom(int percent);

    TNotifyEvent OnPageChange;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    SIZE PaperOnScreen() const;
    SIZE ShownPage();
    void Changed();
    void ScrollTo(int x, int y);
    bool Key(UINT key);
    void ScrollMessage(int bar, WORD code);

    const TMetaFilePrinter* printer_ = nullptr;
    int page_ = 0;
    TPreviewZoomMode mode_ = zmFitPage;
    int zoom_ = 100;
    POINT scroll_{};
};

}  // namespace kf
