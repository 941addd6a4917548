#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Text.h"
#include "html/HtmlBuffer.h"
#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "ui/Colors.h"
#include "ui/Form.h"

namespace kf {
namespace {

// Writes down what the viewer tells, in order, with whether it was processing.
class TRecorder : public TObject {
public:
    explicit TRecorder(THtmlViewer& viewer) : viewer_(viewer) {}
    void Processing(TObject*, bool on) { Note(on ? L"processing on" : L"processing off"); }
    void Progress(TObject*, TProgressStage stage, int percent) {
        if (stage != TProgressStage::psRunning) Note(L"progress " + std::to_wstring(percent));
    }
    void Meta(TObject*, const std::wstring& httpEq, const std::wstring& name, const std::wstring& content) {
        Note(L"meta " + httpEq + L"|" + name + L"|" + content);
    }
    void Link(TObject*, const std::wstring& rel, const std::wstring&, const std::wstring& href) {
        Note(L"link " + rel + L" " + href);
    }
    void Refresh(TObject*, int delay, const std::wstring& url) {
        Note(L"refresh " + std::to_wstring(delay) + L" " + url);
        viewer_.LoadTextFromString(L"loaded from the refresh handler");
    }
    void ParseBegin(TObject*, std::unique_ptr<TBuffer>& source) {
        Note(L"parse begin");
        if (replacement) source = std::make_unique<TBuffer>(std::wstring_view(replacement), L"");
        viewer_.LoadTextFromString(L"ignored: a load is processing");
    }
    void ParseEnd(TObject*) { Note(L"parse end"); }
    void Expanded(TObject*, std::wstring& name) {
        if (name.ends_with(L"old.htm")) name.replace(name.size() - 7, 7, L"new.htm");
    }
    void Sound(TObject*, const std::wstring& src, int, bool stop) { Note(stop ? L"sound stop" : L"sound " + src); }

    std::vector<std::wstring> notes;
    const wchar_t* replacement = nullptr;

private:
    void Note(const std::wstring& what) { notes.push_back(what + (viewer_.IsProcessing() ? L" (busy)" : L"")); }
    THtmlViewer& viewer_;
};

class ViewerLoadEvents : public testing::Test {
protected:
    void SetUp() override {
        viewer.OnProcessing = TProcessingEvent::Bind<&TRecorder::Processing>(&recorder);
        viewer.OnProgress = ThtProgressEvent::Bind<&TRecorder::Progress>(&recorder);
        viewer.OnMeta = TMetaType::Bind<&TRecorder::Meta>(&recorder);
        viewer.OnLink = TLinkType::Bind<&TRecorder::Link>(&recorder);
        viewer.OnMetaRefresh = TMetaRefreshEvent::Bind<&TRecorder::Refresh>(&recorder);
        viewer.OnParseBegin = TParseEvent::Bind<&TRecorder::ParseBegin>(&recorder);
        viewer.OnParseEnd = TNotifyEvent::Bind<&TRecorder::ParseEnd>(&recorder);
        viewer.OnFilenameExpanded = TFilenameExpanded::Bind<&TRecorder::Expanded>(&recorder);
        viewer.OnSoundRequest = TSoundType::Bind<&TRecorder::Sound>(&recorder);
    }
    std::wstring Page(const std::string& html) {
        test::WriteBytes(folder / L"page.htm", html);
        return folder / L"page.htm";
    }

    test::TempDir folder;
    THtmlViewer viewer{nullptr};
    TRecorder recorder{viewer};
};

// A load is one processing span; the refresh comes after it, when a
// handler may load again; a load tried while one processes is ignored.
TEST_F(ViewerLoadEvents, ALoadReportsItsElementsInsideOneProcessingSpan) {
    viewer.LoadFromFile(Page("<html><head><title>T</title><meta name=author content=Ann>"
                             "<link rel=next href=b.htm><meta http-equiv=Refresh content=\"2; url=next.htm\">"
                             "<bgsound src=tune.wav></head><body>x</body></html>"));
    const std::vector<std::wstring> expected = {
        L"processing on (busy)", L"progress 0 (busy)",        L"parse begin (busy)",
        L"meta |author|Ann (busy)", L"link next b.htm (busy)", L"meta Refresh||2; url=next.htm (busy)",
        L"sound tune.wav (busy)",   L"parse end (busy)",       L"sound stop (busy)",
        L"progress 100 (busy)",     L"processing off",         L"refresh 2 next.htm",
        // the handler's own load
        L"processing on (busy)", L"progress 0 (busy)", L"sound stop (busy)", L"progress 100 (busy)", L"processing off",
    };
    EXPECT_EQ(recorder.notes, expected);
    EXPECT_EQ(viewer.Document().Runs.front().Text, L"loaded from the refresh handler");
}

TEST_F(ViewerLoadEvents, AParseBeginHandlerReplacesTheDocument) {
    recorder.replacement = L"<title>Replaced</title><p>other";
    viewer.LoadFromFile(Page("<title>Original</title><p>text"));
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Replaced");
}

TEST_F(ViewerLoadEvents, TheDefaultsReachTheDocumentAndExpandedNamesTheHandler) {
    viewer.SetDefault<&TStyleDefaults::FontName>(L"Arial");
    viewer.SetDefFontSize(10);
    viewer.SetDefault<&TStyleDefaults::LinkColor>(clRed);
    viewer.SetHtOptions(1u << htNoLinkUnderline);
    viewer.LoadFromFile(Page("<p>x"));
    const TStyleDefaults& settings = viewer.Document().Tree->StyleSettings;
    EXPECT_EQ(settings.FontName, L"Arial");
    EXPECT_EQ(settings.FontSize, 10);
    EXPECT_EQ(settings.LinkColor, clRed);
    EXPECT_FALSE(settings.UnderlineLinks);
    EXPECT_TRUE(viewer.ExpandSourceName(L"old.htm").ends_with(L"\\new.htm"));
    viewer.LoadTextFromString(L"plain");
    EXPECT_EQ(viewer.Document().Tree->StyleSettings.FontName, L"Arial");
}

class TProgressRecorder : public TObject {
public:
    void Progress(TObject*, TProgressStage stage, int percent) {
        if (stage == TProgressStage::psRunning && percent > 75) layout.push_back(percent);
    }
    std::vector<int> layout;
};

// Layout goes on from the parse's 75 per cent at every 50th section with
// text, once in each pass: 120 paragraphs report 85 and 95.
TEST(ViewerLoadProgress, LayoutReportsEveryFiftiethSectionOncePerPass) {
    test::TempDir folder;
    std::string html;
    for (int i = 0; i < 120; ++i) html += "<p>x";
    test::WriteBytes(folder / L"page.htm", html);
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 320, 300);
    viewer.SetBounds(0, 0, 300, 260);
    form.Show();
    TProgressRecorder recorder;
    viewer.OnProgress = ThtProgressEvent::Bind<&TProgressRecorder::Progress>(&recorder);
    viewer.LoadFromFile(folder / L"page.htm");
    ASSERT_FALSE(recorder.layout.empty());
    for (size_t i = 0; i < recorder.layout.size(); ++i) EXPECT_EQ(recorder.layout[i], i % 2 ? 95 : 85) << i;
    EXPECT_EQ(recorder.layout.size() % 2, 0u);
    recorder.layout.clear();
    viewer.SetBounds(0, 0, 250, 260);  // a layout after the load reports nothing
    EXPECT_TRUE(recorder.layout.empty());
    viewer.SetParent(nullptr);
}

// A long load answers another thread's message while it runs; a second load
// asked then is ignored, and a close posted at its start waits for its end.
class TLongLoad : public TObject {
public:
    explicit TLongLoad(THtmlViewer& viewer, TForm& form) : viewer_(viewer), form_(form) {
        instance_ = this;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Answer;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"kfLongLoadAnswer";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    }
    ~TLongLoad() {
        DestroyWindow(window);
        CloseHandle(started);
    }
    void Progress(TObject*, TProgressStage stage, int) {
        if (stage != TProgressStage::psStarting) return;
        PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);
        SetEvent(started);
    }

    HWND window = nullptr;
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool answeredWhileLoading = false;

private:
    static LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
        instance_->answeredWhileLoading = instance_->viewer_.IsProcessing();
        instance_->viewer_.LoadTextFromString(L"second");
        return 1;
    }
    static inline TLongLoad* instance_ = nullptr;
    THtmlViewer& viewer_;
    TForm& form_;
};

TEST(ViewerLoadProgress, ALongLoadAnswersMessagesAndKeepsItsCloseForTheEnd) {
    test::TempDir folder;
    std::string html = "<title>long</title><table border=1>";
    for (int i = 0; i < 30000; ++i) html += "<tr><td>cell";
    test::WriteBytes(folder / L"page.htm", html);
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 320, 300);
    viewer.SetBounds(0, 0, 300, 260);
    form.Show();
    TLongLoad load(viewer, form);
    viewer.OnProgress = ThtProgressEvent::Bind<&TLongLoad::Progress>(&load);
    std::thread other([&] {
        if (WaitForSingleObject(load.started, test::kFaultBoundMs) != WAIT_OBJECT_0) return;
        DWORD_PTR result = 0;
        SendMessageTimeoutW(load.window, WM_APP, 0, 0, SMTO_NORMAL, test::kFaultBoundMs, &result);
    });
    EXPECT_TRUE(viewer.LoadFromFile(folder / L"page.htm"));
    other.join();
    EXPECT_TRUE(load.answeredWhileLoading);
    EXPECT_EQ(viewer.GetDocumentTitle(), L"long");
    EXPECT_TRUE(form.Visible());
    test::DispatchPendingMessages();
    EXPECT_FALSE(form.Visible());
    viewer.SetParent(nullptr);
}

}  // namespace
}  // namespace kf
