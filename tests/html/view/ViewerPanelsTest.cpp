// Panels of PANEL and OBJECT elements in a viewer shown under Wine: the
// application hears of every window made and freed, the windows stand at
// their boxes, move with scrolling, hide when out of view and go with the
// document; floating panels stand side by side. A screenshot is saved for
// review.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "html/PanelObj.h"
#include "tests/html/ShownViewer.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// Gives every new panel a colour and a size of its own, as an application
// that fills it would; a panel named "hidden" is not to be shown.
struct TPanelRecorder : TObject {
    void Create(TObject*, const std::wstring& name, const std::wstring& type, const std::wstring& src,
                TObject* panel) {
        auto& window = dynamic_cast<ThvPanel&>(*panel);
        created.push_back(name + L"|" + type + L"|" + src);
        window.SetColor(clYellow);
        window.SetBounds(window.Left(), window.Top(), 40, 30);
        window.ShowPanel = name != L"hidden";
        panels[name] = &window;
    }
    void Destroy(TObject*, TObject* panel) { destroyed.push_back(dynamic_cast<ThvPanel*>(panel)); }
    void Object(TObject*, TObject* panel, const std::vector<std::wstring>&, const std::vector<std::wstring>& params,
                bool& wantPanel) {
        objectParams = params;
        auto& window = dynamic_cast<ThvPanel&>(*panel);
        window.SetColor(clAqua);
        panels[L"object"] = &window;
        wantPanel = true;
    }

    std::vector<std::wstring> created, objectParams;
    std::vector<ThvPanel*> destroyed;
    std::map<std::wstring, ThvPanel*> panels;
};

class ViewerPanels : public ShownViewer {
protected:
    void Show(const std::string& html, int width) {
        viewer.OnPanelCreate = TPanelCreateEvent::Bind<&TPanelRecorder::Create>(&recorder);
        viewer.OnPanelDestroy = TPanelDestroyEvent::Bind<&TPanelRecorder::Destroy>(&recorder);
        viewer.OnObjectTag = TObjectTagEvent::Bind<&TPanelRecorder::Object>(&recorder);
        ShowViewer(html, width, 400);
        UpdateWindow(viewer.Handle());
    }
    // The recorder goes before the viewer frees the panels left.
    void TearDown() override {
        viewer.OnPanelDestroy = TPanelDestroyEvent();
        ShownViewer::TearDown();
    }
    HWND Window(const wchar_t* name) { return recorder.panels.at(name)->Handle(); }
    // The window's box in the viewer's client area.
    RECT Place(const wchar_t* name) {
        RECT rect{};
        GetWindowRect(Window(name), &rect);
        MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void ScrollBar(WORD code, WORD position = 0) {
        SendMessageW(viewer.Handle(), WM_VSCROLL, MAKEWPARAM(code, position), 0);
        UpdateWindow(viewer.Handle());
    }

    TPanelRecorder recorder;
};

constexpr const char* kScrolledPage = R"(<p>Before <panel name=clock type="x/clock" src="clock.dat" width=120 height=60> after</p>
<p><object classid="x:map" width=80 height=40><param name=zoom value=3>fallback</object>
<panel name=hidden width=30 height=30></p>
<div style="height:900px"></div>
<p><panel name=far width=50 height=20></p>)";

}  // namespace

TEST_F(ViewerPanels, WindowsStandAtTheirBoxesMoveWithScrollingAndGoWithTheDocument) {
    Show(kScrolledPage, 500);
    EXPECT_EQ(recorder.created, (std::vector<std::wstring>{L"clock|x/clock|clock.dat", L"hidden||", L"far||"}));
    EXPECT_EQ(recorder.objectParams, std::vector<std::wstring>{L"zoom=3"});
    for (const wchar_t* name : {L"clock", L"object", L"hidden", L"far"})
        EXPECT_EQ(GetParent(Window(name)), viewer.Handle()) << name;
    SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-panels.png");

    const RECT clock = Place(L"clock"), object = Place(L"object");
    EXPECT_EQ(clock.right - clock.left, 120);
    EXPECT_EQ(clock.bottom - clock.top, 60);
    EXPECT_GT(clock.left, 40) << "after the word before it";
    EXPECT_EQ(object.right - object.left, 80);
    EXPECT_GE(object.top, clock.bottom) << "on the next line";
    EXPECT_TRUE(IsWindowVisible(Window(L"clock")));
    EXPECT_TRUE(IsWindowVisible(Window(L"object")));
    EXPECT_FALSE(IsWindowVisible(Window(L"hidden"))) << "the application hid it";
    EXPECT_FALSE(IsWindowVisible(Window(L"far"))) << "out of view";

    ScrollBar(SB_LINEDOWN);
    const RECT moved = Place(L"clock");
    EXPECT_EQ(moved.top, clock.top - THtmlViewer::kLine);
    EXPECT_EQ(moved.left, clock.left);
    ScrollBar(SB_THUMBPOSITION, 2000);
    EXPECT_FALSE(IsWindowVisible(Window(L"clock"))) << "scrolled out of view";
    EXPECT_TRUE(IsWindowVisible(Window(L"far")));

    const std::vector<ThvPanel*> made = {recorder.panels[L"clock"], recorder.panels[L"object"],
                                         recorder.panels[L"hidden"], recorder.panels[L"far"]};
    const HWND clockWindow = Window(L"clock");
    viewer.LoadTextFromString(L"another document");
    std::vector<ThvPanel*> destroyed = recorder.destroyed;
    std::ranges::sort(destroyed);
    std::vector<ThvPanel*> expected = made;
    std::ranges::sort(expected);
    EXPECT_EQ(destroyed, expected);
    EXPECT_FALSE(IsWindow(clockWindow));
}

// A percentage width keeps the proportions the application gave the window;
// floats stand side by side with their spaces (HSPACE at most 40).
TEST_F(ViewerPanels, SizesAndFloatsBesideEachOther) {
    Show(R"(<div style="width:600px"><panel name=half width=50%></div>
<panel name=left1 align=left width=100 height=50 hspace=-60><panel name=left2 align=left width=60 height=50>
<panel name=right align=right width=70 height=50>Text between the floating panels.)",
         700);
    const RECT half = Place(L"half"), left1 = Place(L"left1"), left2 = Place(L"left2"), right = Place(L"right");
    EXPECT_EQ(half.right - half.left, 300);
    EXPECT_EQ(half.bottom - half.top, 300 * 30 / 40);
    EXPECT_EQ(left1.left - half.left, 40) << "HSPACE -60 keeps 40 pixels";
    EXPECT_EQ(left2.left, left1.right + 40 + 3);
    EXPECT_EQ(left2.top, left1.top);
    EXPECT_EQ(right.top, left1.top);
    EXPECT_EQ(viewer.ClientRect().right - right.right, half.left + 3);
}
