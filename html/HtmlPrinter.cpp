#include "html/HtmlPrinter.h"

#include "html/HtmlDraw.h"
#include "html/HtmlErrors.h"

namespace kf {

TMetaFilePrinter::TMetaFilePrinter(int paperWidthMm, int paperHeightMm)
    : reference_(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
    if (!reference_) throw EhtException(L"The screen cannot be used as the reference of a metafile printer.");
    PixelsPerInchX = GetDeviceCaps(reference_, LOGPIXELSX);
    PixelsPerInchY = GetDeviceCaps(reference_, LOGPIXELSY);
    PageWidth = PaperWidth = MulDiv(paperWidthMm, PixelsPerInchX * 10, 254);
    PageHeight = PaperHeight = MulDiv(paperHeightMm, PixelsPerInchY * 10, 254);
}

TMetaFilePrinter::~TMetaFilePrinter() {
    Clear();
    DeleteDC(reference_);
}

void TMetaFilePrinter::BeginDoc() {
    Clear();
    StartPage();
    Printing = true;
}

void TMetaFilePrinter::NewPage() {
    if (!Printing) return;
    FinishPage();
    StartPage();
}

void TMetaFilePrinter::EndDoc() {
    if (!Printing) return;
    FinishPage();
    Printing = false;
}

void TMetaFilePrinter::Abort() {
    Clear();
    Printing = false;
}

void TMetaFilePrinter::Clear() {
    DiscardRecording();
    for (HENHMETAFILE page : pages_) DeleteEnhMetaFile(page);
    pages_.clear();
}

// The frame is the paper, in hundredths of a millimetre.
void TMetaFilePrinter::StartPage() {
    const RECT frame{0, 0, MulDiv(PaperWidth, 2540, PixelsPerInchX), MulDiv(PaperHeight, 2540, PixelsPerInchY)};
    recording_ = CreateEnhMetaFileW(reference_, nullptr, &frame, nullptr);
    if (!recording_) throw EhtException(L"A page cannot be recorded.");
}

void TMetaFilePrinter::FinishPage() {
    HENHMETAFILE page = CloseEnhMetaFile(recording_);
    recording_ = nullptr;
    if (!page) throw EhtException(L"A page cannot be recorded.");
    pages_.push_back(page);
}

void TMetaFilePrinter::DiscardRecording() {
    if (recording_) DeleteEnhMetaFile(CloseEnhMetaFile(recording_));
    recording_ = nullptr;
}

void TMetaFilePrinter::DrawPage(int index, HDC dc, const RECT& rect) const {
    FillSolidRect(dc, rect, clWhite);
    if (index >= 0 && index < PageCount()) PlayEnhMetaFile(dc, pages_[static_cast<size_t>(index)], &rect);
}

std::unique_ptr<TBitmap> TMetaFilePrinter::PageBitmap(int index) const {
    auto bitmap = std::make_unique<TBitmap>(PaperWidth, PaperHeight);
    DrawPage(index, bitmap->Canvas().Handle(), {0, 0, PaperWidth, PaperHeight});
    GdiFlush();
    return bitmap;
}

// The "device" entry of the system's settings: "name,driver,port".
std::wstring DefaultPrinterName() {
    wchar_t device[512] = {};
    GetProfileStringW(L"windows", L"device", L"", device, static_cast<DWORD>(std::size(device)));
    std::wstring name = device;
    return name.substr(0, name.find(L','));
}

TSystemPrinter::TSystemPrinter(const std::wstring& name) : name_(name.empty() ? DefaultPrinterName() : name) {
    if (name_.empty()) throw EhtException(L"No printer is installed.");
    dc_ = CreateDCW(L"WINSPOOL", name_.c_str(), nullptr, nullptr);
    if (!dc_) throw EhtException(L"The printer \"" + name_ + L"\" cannot be opened.");
    PixelsPerInchX = GetDeviceCaps(dc_, LOGPIXELSX);
    PixelsPerInchY = GetDeviceCaps(dc_, LOGPIXELSY);
    OffsetX = GetDeviceCaps(dc_, PHYSICALOFFSETX);
    OffsetY = GetDeviceCaps(dc_, PHYSICALOFFSETY);
    PaperWidth = GetDeviceCaps(dc_, PHYSICALWIDTH);
    PaperHeight = GetDeviceCaps(dc_, PHYSICALHEIGHT);
    PageWidth = GetDeviceCaps(dc_, HORZRES);
    PageHeight = GetDeviceCaps(dc_, VERTRES);
}

TSystemPrinter::~TSystemPrinter() {
    if (Printing) AbortDoc(dc_);
    DeleteDC(dc_);
}

void TSystemPrinter::Check(bool ok, const wchar_t* what) {
    if (ok) return;
    if (Printing) AbortDoc(dc_);
    Printing = false;
    throw EhtException(L"The printer \"" + name_ + L"\" cannot " + what + L".");
}

void TSystemPrinter::BeginDoc() {
    const std::wstring title = Title.empty() ? L"Document" : Title;
    DOCINFOW info{sizeof(info), title.c_str(), nullptr, nullptr, 0};
    Check(StartDocW(dc_, &info) > 0, L"start the document");
    Printing = true;
    Check(StartPage(dc_) > 0, L"start a page");
}

void TSystemPrinter::NewPage() {
    if (!Printing) return;
    Check(EndPage(dc_) > 0, L"finish a page");
    Check(StartPage(dc_) > 0, L"start a page");
}

void TSystemPrinter::EndDoc() {
    if (!Printing) return;
    Check(EndPage(dc_) > 0, L"finish a page");
    Check(::EndDoc(dc_) > 0, L"finish the document");
    Printing = false;
}

void TSystemPrinter::Abort() {
    if (Printing) AbortDoc(dc_);
    Printing = false;
}

}  // namespace kf
