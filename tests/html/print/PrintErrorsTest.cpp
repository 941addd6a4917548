// The print routine's checks, the calls it makes on a printer for each
// mode, and a system printer that does not exist.
#include <gtest/gtest.h>

#include "html/HtmlErrors.h"
#include "html/HtmlPrinter.h"
#include "tests/html/print/PrintedPages.h"

using namespace kf;
using namespace kf::test;

namespace {

// Records the document calls; it draws on a memory context.
class TRecordingPrinter : public THtmlPrinter {
public:
    TRecordingPrinter() {
        PageWidth = PaperWidth = 794;
        PageHeight = PaperHeight = 1123;
    }
    HDC Canvas() override { return dc_.Get(); }
    void BeginDoc() override { Calls += L"B", Printing = true; }
    void NewPage() override { Calls += L"N"; }
    void EndDoc() override { Calls += L"E", Printing = false; }
    void Abort() override { Calls += L"A", Printing = false; }
    std::wstring ClassName() const override { return L"TRecordingPrinter"; }
    std::wstring Calls;

private:
    TMemoryDC dc_;
};

// The same, recording its pages.
class TRecordingMetaFilePrinter : public TMetaFilePrinter {
public:
    TRecordingMetaFilePrinter() : TMetaFilePrinter(100, 60) {}
    void BeginDoc() override { Calls += L"B", TMetaFilePrinter::BeginDoc(); }
    void NewPage() override { Calls += L"N", TMetaFilePrinter::NewPage(); }
    void EndDoc() override { Calls += L"E", TMetaFilePrinter::EndDoc(); }
    void Abort() override { Calls += L"A", TMetaFilePrinter::Abort(); }
    std::wstring Calls;
};

std::wstring Message(const std::function<void()>& run) {
    try {
        run();
    } catch (const EIllegalArgument& error) {
        return error.Message();
    }
    return L"";
}

const std::wstring kThreePages = L"<body style=\"margin:0;font-size:20px\">one<page>two<page>three";

}  // namespace

TEST(PrintErrors, AMissingOrUnfitPrinterIsRefusedBeforeAnyCall) {
    THtmlDocument document;
    ParseHtml(L"text", document);
    THtmlPrintSettings settings;
    TRecordingPrinter other;
    const auto run = [&](THtmlPrinter* printer, TPrintMode mode) {
        return Message([&] { PrintPages(document, printer, 1, 9999, mode, settings); });
    };
    EXPECT_EQ(run(nullptr, TPrintMode::Preview), L"No printer to print or preview to.");
    EXPECT_EQ(run(&other, TPrintMode::Count),
              L"Getting the total number of pages to print requires a printer based on TMetaFilePrinter but not a "
              L"TRecordingPrinter");
    EXPECT_EQ(run(&other, TPrintMode::Preview),
              L"Previewing a print requires a printer based on TMetaFilePrinter but not a TRecordingPrinter");
    EXPECT_EQ(other.Calls, L"");
    settings.MarginLeft = settings.MarginRight = 11;  // wider than the paper
    EXPECT_EQ(run(&other, TPrintMode::PrintOther), L"The print margins leave no room on the page.");
    EXPECT_EQ(other.Calls, L"");
}

// Counting and previewing close the document; printing to another printer
// leaves it open; a range that starts after the last page is abandoned.
TEST(PrintErrors, EachModeOpensAndClosesTheDocumentAsItShould) {
    struct TCase {
        TPrintMode Mode;
        int From, To;
        std::wstring Calls;
        int Result;
    };
    for (const TCase& c : {TCase{TPrintMode::Count, 1, 9999, L"BNNE", 3}, TCase{TPrintMode::Preview, 2, 3, L"BNE", 3},
                           TCase{TPrintMode::Preview, 1, 1, L"BE", 1}, TCase{TPrintMode::PrintRange, 5, 9, L"BA", 3},
                           TCase{TPrintMode::PrintRange, 2, 2, L"BE", 2}}) {
        THtmlDocument document;
        ParseHtml(kThreePages, document);
        TRecordingMetaFilePrinter printer;
        THtmlPrintSettings settings = SmallPageSettings();
        TRecordingDevice device;
        EXPECT_EQ(PrintPages(document, &printer, c.From, c.To, c.Mode, settings, {}, &device), c.Result);
        EXPECT_EQ(printer.Calls, c.Calls) << static_cast<int>(c.Mode) << " " << c.From;
    }
    THtmlDocument document;
    ParseHtml(kThreePages, document);
    TRecordingPrinter other;
    THtmlPrintSettings settings = SmallPageSettings();
    TRecordingDevice device;
    EXPECT_EQ(PrintPages(document, &other, 1, 9999, TPrintMode::Print, settings, {}, &device), 3);
    EXPECT_EQ(other.Calls, L"BNN");
    EXPECT_TRUE(other.Printing);
}

TEST(PrintErrors, APrinterThatDoesNotExistIsAClearError) {
    try {
        TSystemPrinter printer(L"No Such Printer");
        FAIL() << "opened";
    } catch (const EhtException& error) {
        EXPECT_EQ(error.Message(), L"The printer \"No Such Printer\" cannot be opened.");
    }
}
