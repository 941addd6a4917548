#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/ClassRegistry.h"
#include "ui/Colors.h"
#include "ui/Cursors.h"
#include "ui/Form.h"
#include "ui/FormText.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"
#include "ui/Writer.h"

namespace kf {
namespace {

// The page of the fixture: it publishes the handlers the file binds.
class TViewerPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void FilenameExpanded(TObject*, std::wstring&) {}
    void ImageClick(TObject*, TFloatingObj*, TMouseButton, TShiftState, int, int) {}
    void Meta(TObject*, const std::wstring&, const std::wstring&, const std::wstring&) {}
    void Progress(TObject*, TProgressStage, int) {}
};

const TClassInfo& TViewerPage::StaticClassInfo() {
    using P = TViewerPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TFilenameExpanded, &P::FilenameExpanded>(L"ReadmeFilenameExpanded"),
        PublishedMethod<TImageClickEvent, &P::ImageClick>(L"ReadmeImageClick"),
        PublishedMethod<TMetaType, &P::Meta>(L"ReadmeMeta"),
        PublishedMethod<ThtProgressEvent, &P::Progress>(L"ReadmeProgress"),
    };
    static const TClassInfo info{L"TViewerPage", &TForm::StaticClassInfo(), &Construct<P>, {}, {}, methods};
    return info;
}

void ReadText(TComponent& root, const std::wstring& text) {
    const std::string binary = ObjectTextToBinary(text);
    TReader(test::Bytes(binary)).ReadRootComponent(root);
}

THtmlViewer& Readme(TComponent& page) { return dynamic_cast<THtmlViewer&>(*page.FindComponent(L"Readme")); }

class ViewerProperties : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardClasses();
        RegisterHtmlViewerClass();
    }
};

TEST_F(ViewerProperties, APageFileSetsThemAndTheyWriteBackAsRead) {
    TViewerPage page(nullptr);
    ReadText(page, Utf8ToWide(test::ReadBytes(std::wstring(KF_SOURCE_FIXTURES) + L"\\html\\viewer-page.txt")));
    THtmlViewer& viewer = Readme(page);
    EXPECT_EQ(viewer.BorderStyle(), THTMLBorderStyle::htSingle);
    EXPECT_EQ(viewer.CharSet(), ANSI_CHARSET);
    EXPECT_EQ(viewer.DefBackground(), clWindow);
    EXPECT_EQ(viewer.DefFontSize(), 10);
    EXPECT_EQ(viewer.DefPreFontName(), L"Lucida Console");
    EXPECT_EQ(viewer.HtOptions(), (1u << htOverLinksActive) | (1u << htNoLinkUnderline) | (1u << htPrintBackground));
    EXPECT_EQ(viewer.ImageCacheCount(), 20);  // the most there is
    EXPECT_EQ(viewer.QuirksMode, THtQuirksMode::qmStandards);
    EXPECT_EQ(viewer.ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_FALSE(viewer.ViewImages());
    EXPECT_DOUBLE_EQ(viewer.PrintScale(), 0.5);
    EXPECT_TRUE(viewer.OnMeta && viewer.OnImageClick && viewer.OnProgress && viewer.OnFilenameExpanded);
    const TStyleDefaults defaults = viewer.StyleDefaults();
    EXPECT_EQ(defaults.FontName, L"Arial");
    EXPECT_EQ(defaults.FontColor, clNavy);
    EXPECT_EQ(defaults.LinkColor, clRed);
    EXPECT_EQ(defaults.HoverColor, clFuchsia);
    EXPECT_EQ(defaults.VisitedColor, clGreen);
    EXPECT_EQ(defaults.MarginHeight, 2);
    EXPECT_EQ(defaults.MarginWidth, 4);
    EXPECT_FALSE(defaults.UnderlineLinks);

    const std::wstring written = ComponentToText(page);
    TViewerPage again(nullptr);
    ReadText(again, written);
    // The second page's name is made unique; all below its first line is the same.
    const auto body = [](const std::wstring& text) { return text.substr(text.find(L'\n')); };
    EXPECT_EQ(body(ComponentToText(again)), body(written));
    EXPECT_NE(written.find(L"ImageCacheCount = 20"), std::wstring::npos) << written;
    EXPECT_NE(written.find(L"OnMeta = ReadmeMeta"), std::wstring::npos) << written;
}

// Defaults are not written; the properties without one always are.
TEST_F(ViewerProperties, AFreshViewerStoresOnlyWhatHasNoDefault) {
    TForm page(nullptr);
    auto* viewer = new THtmlViewer(&page);
    viewer->SetName(L"Readme");
    viewer->SetParent(&page);
    const std::wstring text = ComponentToText(page);
    for (const wchar_t* line :
         {L"BorderStyle = htFocused", L"CharSet = DEFAULT_CHARSET", L"DefFontName = 'Times New Roman'",
          L"DefPreFontName = 'Courier New'", L"QuirksMode = qmDetect", L"PrintScale = 1.0"})
        EXPECT_NE(text.find(line), std::wstring::npos) << testing::PrintToString(WideToUtf8(line)) << text;
    for (const wchar_t* name :
         {L"DefBackground", L"DefFontColor", L"DefFontSize", L"DefHotSpotColor", L"DefOverLinkColor",
          L"DefVisitedLinkColor", L"HtOptions", L"ImageCacheCount", L"MarginHeight", L"MarginWidth",
          L"PrintMaxHPages", L"ScrollBars", L"ViewImages", L"Cursor", L"OnMeta"})
        EXPECT_EQ(text.find(std::wstring(name) + L" ="), std::wstring::npos) << WideToUtf8(name) << text;
}

TEST_F(ViewerProperties, SettersKeepValuesInRange) {
    THtmlViewer viewer(nullptr);
    struct Case {
        int set, stored;
    } cacheCounts[] = {{25, 20}, {-3, 0}, {7, 7}};
    for (const auto& c : cacheCounts) {
        viewer.SetImageCacheCount(c.set);
        EXPECT_EQ(viewer.ImageCacheCount(), c.stored) << c.set;
    }
    viewer.SetViewerCursor(2);
    EXPECT_EQ(viewer.Cursor(), crIBeam);
    viewer.SetViewerCursor(crArrow);
    EXPECT_EQ(viewer.Cursor(), crArrow);
    viewer.SetDefPreFontName(L"courier new");
    EXPECT_EQ(viewer.DefPreFontName(), L"Courier New");
    viewer.SetDefPreFontName(L"Consolas");
    EXPECT_EQ(viewer.DefPreFontName(), L"Consolas");
}

}  // namespace
}  // namespace kf
