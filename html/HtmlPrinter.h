#pragma once
// The printers the viewer prints to: what the page loop asks of a printer
// (a page canvas, document and page starts, sizes in device pixels), a
// metafile printer that records each page as an enhanced metafile (for
// counting pages and previewing them), and a printer of the system.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Bitmap.h"

namespace kf {

class THtmlPrinter {
public:
    virtual ~THtmlPrinter() = default;
    // The device context of the page being printed; null outside a document.
    virtual HDC Canvas() = 0;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    // Counting and previewing need a printer that records its pages.
    virtual bool RecordsPages() const { return false; }
    // Named in the errors of a printer that does not record its pages.
    virtual std::wstring ClassName() const = 0;

    bool Printing = false;  // a document is open
    std::wstring Title;
    // In device pixels: the unprintable offsets, the paper and the printable area.
    int OffsetX = 0, OffsetY = 0;
    int PaperWidth = 0, PaperHeight = 0;
    int PageWidth = 0, PageHeight = 0;
    int PixelsPerInchX = 96, PixelsPerInchY = 96;
};

// Pages recorded as enhanced metafiles at the screen's resolution, the
// whole paper printable. The pages of the last document stay until the
// next BeginDoc or Abort.
class TMetaFilePrinter : public THtmlPrinter {
public:
    // Paper in millimetres; A4 unless given.
    explicit TMetaFilePrinter(int paperWidthMm = 210, int paperHeightMm = 297);
    ~TMetaFilePrinter() override;
    TMetaFilePrinter(const TMetaFilePrinter&) = delete;
    TMetaFilePrinter& operator=(const TMetaFilePrinter&) = delete;

    HDC Canvas() override { return recording_; }
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool RecordsPages() const override { return true; }
    std::wstring ClassName() const override { return L"TMetaFilePrinter"; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    HENHMETAFILE Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    // Page Index (0 the first) played into Rect on white paper.
    void DrawPage(int index, HDC dc, const RECT& rect) const;
    // The page at paper size.
    std::unique_ptr<TBitmap> PageBitmap(int index) const;

private:
    void StartPage();
    void FinishPage();
    void DiscardRecording();
    void Clear();

    HDC reference_;
    HDC recording_ = nullptr;
    std::vector<HENHMETAFILE> pages_;
};

// A printer of the system by name, the default printer when the name is
// empty; raises EhtException when there is no such printer.
class TSystemPrinter : public THtmlPrinter {
public:
    explicit TSystemPrinter(const std::wstring& name = L"");
    ~TSystemPrinter() override;
    TSystemPrinter(const TSystemPrinter&) = delete;
    TSystemPrinter& operator=(const TSystemPrinter&) = delete;

    HDC Canvas() override { return Printing ? dc_ : nullptr; }
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    std::wstring ClassName() const override { return L"TSystemPrinter"; }
    const std::wstring& Name() const { return name_; }

private:
    void Check(bool ok, const wchar_t* what);
    std::wstring name_;
    HDC dc_ = nullptr;
};

// The default printer's name from the system's settings; empty when none.
std::wstring DefaultPrinterName();

}  // namespace kf
