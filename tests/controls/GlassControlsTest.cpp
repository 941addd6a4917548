#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>

#include "controls/AeroButtons.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/DialogControls.h"
#include "controls/FlashFrame.h"
#include "controls/FormShapeImage.h"
#include "controls/GlowLabel.h"
#include "controls/VistaGlass.h"
#include "controls/Win11Forms.h"
#include "engine/platform/Platform.h"
#include "tests/MessagePumping.h"
#include "tests/controls/FakeComposition.h"
#include "tests/controls/MovieHeader.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Edit.h"
#include "ui/Reader.h"
#include "ui/Screenshot.h"

namespace kf {
namespace {

// Counts the events it is bound to.
struct TCounter : TObject {
    void Hit(TObject*) { ++count; }
    int count = 0;
};

void FillPng(TPngImage& png, int size, uint8_t red) {
    png.CreateBlank(pctRgbAlpha, size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = png.Scanline(y) + x * 3;
            p[0] = 0, p[1] = 0, p[2] = red;
            png.AlphaScanline(y)[x] = 255;
        }
    }
}

class AeroPngButtonTest : public testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(0, 0, 200, 120);
        button = new TAeroPngButton(&form);
        button->SetParent(&form);
        button->SetBounds(10, 10, 60, 50);
        button->OnClick = TNotifyEvent::Bind<&TCounter::Hit>(&clicks);
        form.Show();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(button->Handle(), message, wParam, lParam);
    }
    // The colour the button paints at its centre into a bitmap.
    uint32_t PaintedCentre() {
        TBitmap target(button->Width(), button->Height());
        target.Canvas().Brush().Color = clWhite;
        target.Canvas().FillRect({0, 0, target.Width(), target.Height()});
        Send(WM_PAINT, reinterpret_cast<WPARAM>(target.Canvas().Handle()), reinterpret_cast<LPARAM>(target.Canvas().Handle()));
        GdiFlush();
        return target.ScanLine(target.Height() / 2)[target.Width() / 2] & 0xFFFFFF;
    }
    TForm form{nullptr};
    TAeroPngButton* button = nullptr;
    TCounter clicks;
};

TEST_F(AeroPngButtonTest, TakesTheNormalImageSizePlusItsInset) {
    TPngImage png;
    FillPng(png, 24, 200);
    button->Set<TAeroPngButton::piNormal>(&png);
    EXPECT_EQ(button->Width(), 28);
    EXPECT_EQ(button->Height(), 28);
    EXPECT_EQ(button->Left(), 10);
    TPngImage hot;
    FillPng(hot, 40, 10);
    button->Set<TAeroPngButton::piHot>(&hot);
    EXPECT_EQ(button->Width(), 28) << "only the normal image's size counts";
}

TEST_F(AeroPngButtonTest, PaintsTheImageOfItsState) {
    EXPECT_EQ(PaintedCentre(), 0xFFFFFFu) << "no image: nothing";
    TPngImage png;
    FillPng(png, 24, 200);
    button->Set<TAeroPngButton::piNormal>(&png);
    EXPECT_EQ(PaintedCentre(), 0xC80000u);
    button->SetEnabled(false);
    uint32_t grey = PaintedCentre();
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << "the normal image in grey";
    TPngImage disabled;
    FillPng(disabled, 24, 50);
    button->Set<TAeroPngButton::piDisabled>(&disabled);
    EXPECT_EQ(PaintedCentre(), 0x320000u);
    button->SetEnabled(true);
}

TEST_F(AeroPngButtonTest, KeysAndMouseClickAsAButton) {
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(clicks.count, 1);
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(button->Pressed());
    Send(WM_KEYUP, 'Q');
    EXPECT_EQ(clicks.count, 2);
    EXPECT_FALSE(button->Pressed());

    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(button->Pressed());
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 500));
    EXPECT_FALSE(button->Pressed()) << "dragged out, it shows released";
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 500));
    EXPECT_EQ(clicks.count, 2);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks.count, 3);
}

TEST(AeroBackButton, ImageNamesFollowDensityAndSystem) {
    struct Case {
        int Dpi;
        DWORD Major, Minor;
        const wchar_t* Hot;
    } cases[] = {
        {96, 6, 1, L"AEROBUTTONS_BACK_100_HOT"},
        {120, 10, 0, L"AEROBUTTONS_BACK_125_HOT_8"},
        {144, 6, 2, L"AEROBUTTONS_BACK_125_HOT_8"},
        {96, 6, 0, L"AEROBUTTONS_BACK_100_HOT"},
    };
    for (const Case& c : cases) EXPECT_EQ(TAeroBackButton::BackImageNames(c.Dpi, c.Major, c.Minor)[3], c.Hot);
    EXPECT_EQ(TAeroBackButton::BackImageNames(96, 10, 0)[0], L"AEROBUTTONS_BACK_100_8");
    EXPECT_EQ(TAeroBackButton::BackImageNames(96, 10, 0)[1], L"AEROBUTTONS_BACK_100_DISABLED_8");
}

// What a control paints into a white bitmap of its size.
std::unique_ptr<TBitmap> PaintedOnWhite(TWinControl& control) {
    auto target = std::make_unique<TBitmap>(control.Width(), control.Height());
    target->Canvas().Brush().Color = clWhite;
    target->Canvas().FillRect({0, 0, target->Width(), target->Height()});
    HDC dc = target->Canvas().Handle();
    SendMessageW(control.Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    GdiFlush();
    return target;
}

// The back button shows the arrow of the program's resources, 30 pixels
// inside a 34-pixel button at 96 pixels per inch, pointing left, in its
// state's colour: white on a round blue button up to Windows 7 (as Wine
// reports itself here), the flat arrow of the newer systems after it.
TEST(AeroBackButton, ShowsALeftArrowInTheColourOfItsState) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 120);
    auto* button = new TAeroBackButton(&form);
    button->SetParent(&form);
    form.Show();
    ASSERT_EQ(button->Width(), 34);
    const TVersionRecord version = ReadVersionRecord();
    const bool flat = version.major > 6 || (version.major == 6 && version.minor > 1);
    auto send = [&](UINT message, WPARAM wParam = 0) { SendMessageW(button->Handle(), message, wParam, 0); };
    auto pixel = [](const auto& bitmap, int x, int y) { return bitmap->ScanLine(2 + y)[2 + x] & 0xFFFFFF; };
    // The arrow's colour by state (normal, hot, down, disabled) and what lies around it.
    const uint32_t arrow[] = {flat ? 0x606060u : 0xFFFFFFu, flat ? 0x3399FFu : 0xFFFFFFu,
                              flat ? 0x0054A6u : 0xEBEBEBu, flat ? 0xC8C8C8u : 0xECECECu};

    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SaveWindowScreenshot(button->Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\back-button.png");
    const auto normal = PaintedOnWhite(*button);
    EXPECT_EQ(pixel(normal, 15, 15), arrow[0]) << "the shaft";
    EXPECT_EQ(pixel(normal, 21, 15), arrow[0]) << "the shaft reaches to the right";
    for (int corner : {0, 29}) EXPECT_EQ(pixel(normal, corner, corner), 0xFFFFFFu) << "outside the button";
    const uint32_t below = pixel(normal, 15, 24);  // under the arrow
    if (flat) {
        EXPECT_EQ(below, 0xFFFFFFu) << "no round button";
    } else {
        EXPECT_GT(below & 0xFF, ((below >> 16) & 0xFF) + 100) << "a blue button";
    }
    // Above the shaft only the upper arm, near the tip on the left (within
    // the button: the page shows around it).
    bool leftArm = false, rightOfArm = false;
    for (int x = 4; x < 26; ++x) (x < 15 ? leftArm : rightOfArm) |= pixel(normal, x, 10) == arrow[0];
    EXPECT_TRUE(leftArm);
    EXPECT_FALSE(rightOfArm) << "the arrow points left";

    const struct {
        const wchar_t* State;
        std::function<void()> Enter, Leave;
        uint32_t Shaft;
    } states[] = {
        {L"hot", [&] { send(WM_MOUSEMOVE); }, [&] { send(WM_MOUSELEAVE); }, arrow[1]},
        {L"down", [&] { send(WM_KEYDOWN, VK_SPACE); }, [&] { send(WM_KEYUP, VK_SPACE); }, arrow[2]},
        {L"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }, arrow[3]},
    };
    for (const auto& state : states) {
        state.Enter();
        const auto shown = PaintedOnWhite(*button);
        EXPECT_EQ(pixel(shown, 15, 15), state.Shaft) << state.State;
        if (!flat) {
            EXPECT_NE(pixel(shown, 15, 24), below) << state.State << ": the button's own shade";
        }
        state.Leave();
    }
}

TEST(GlassMargin, ButtonsReachIntoTheBands) {
    Win11Forms::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.GlassFrame().SetEnabled(true);
    form.GlassFrame().SetBottom(40);
    TAeroPngButton inBand(&form), above(&form);
    inBand.SetParent(&form);
    above.SetParent(&form);
    int clientHeight = form.ClientRect().bottom;
    inBand.SetBounds(10, clientHeight - 30, 28, 28);
    above.SetBounds(10, 10, 28, 28);
    EXPECT_TRUE(ReachesGlassMargin(form, inBand));
    EXPECT_FALSE(ReachesGlassMargin(form, above));
    form.GlassFrame().SetSheetOfGlass(true);
    EXPECT_TRUE(ReachesGlassMargin(form, above));
}

TEST(GlowLabelOnGlass, ABandCountsWhereTheLabelReachesIt) {
    test::TFakeComposition fake;
    fake.Composited = true;
    Win11Forms::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.GlassFrame().SetEnabled(true);
    form.GlassFrame().SetTop(40);
    TGlowLabel onBand(&form), below(&form);
    onBand.SetParent(&form);
    below.SetParent(&form);
    onBand.SetBounds(10, 10, 100, 20);
    below.SetBounds(10, 100, 100, 20);
    EXPECT_TRUE(Win11Forms::IsOnGlassFrame(onBand));
    EXPECT_FALSE(Win11Forms::IsOnGlassFrame(below));
    form.GlassFrame().SetEnabled(false);
    EXPECT_FALSE(Win11Forms::IsOnGlassFrame(onBand));
}

TEST(AeroButton, DrawsItsOwnFaceAndCaption) {
    test::TFakeComposition fake;  // no visual styles: the classic face
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* button = new TAeroButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 90, 26);
    button->SetText(L"&Next");
    form.Show();
    EXPECT_EQ(GetWindowLongPtrW(button->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    auto draw = [&](UINT state) {
        TBitmap target(90, 26);
        DRAWITEMSTRUCT item{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, state, button->Handle(), target.Canvas().Handle(),
                            {0, 0, 90, 26}, 0};
        button->Perform(CN_BASE + WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        GdiFlush();
        bool ink = false;
        for (int x = 30; x < 60; ++x)
            for (int y = 6; y < 20; ++y) ink = ink || (target.ScanLine(y)[x] & 0xFFFFFF) == 0;
        return std::pair{ink, target.ScanLine(13)[5] & 0xFFFFFF};
    };
    auto [ink, face] = draw(0);
    EXPECT_TRUE(ink) << "the caption";
    uint32_t btnFace = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(face, ((btnFace & 0xFF) << 16) | (btnFace & 0xFF00) | ((btnFace >> 16) & 0xFF));
    EXPECT_TRUE(fake.ThemeElements.empty());

    // With visual styles the theme draws the face in the state of the request.
    fake.Themed = true;
    struct Case {
        UINT State;
        bool Enabled, Default;
        int ThemeState;
    } cases[] = {{0, true, false, 1}, {ODS_SELECTED, true, false, 3}, {0, false, false, 4}, {0, true, true, 5},
                 {ODS_FOCUS, true, false, 5}};
    for (const Case& c : cases) {
        button->SetEnabled(c.Enabled);
        button->SetDefault(c.Default);
        fake.ThemeElements.clear();
        draw(c.State);
        ASSERT_EQ(fake.ThemeElements.size(), 1u);
        EXPECT_EQ(fake.ThemeElements[0].Class, L"BUTTON");
        EXPECT_EQ(fake.ThemeElements[0].Part, 1);
        EXPECT_EQ(fake.ThemeElements[0].State, c.ThemeState) << c.State << c.Enabled << c.Default;
    }
}

// A form with an edit, a glass button and a Qz check box, the glass component
// between the edit and a memo.
constexpr wchar_t GlassPage[] =
    L"object Page: TForm\n"
    L"  Tag = %TAG%\n"
    L"  object Edit1: TEdit\n  end\n"
    L"  object AeroButton1: TAeroButton\n  end\n"
    L"  object QzCheckBox1: TQzCheckBox\n  end\n"
    L"  object VistaGlass1: TVistaGlass\n"
    L"    GlassBottom = 7\n    GlassTop = 30\n    GlassLeft = 0\n    GlassRight = 0\n"
    L"    GlassEnabled = True\n    SheetofGlass = False\n"
    L"  end\n"
    L"  object Memo1: TMemo\n  end\n"
    L"end\n";

std::unique_ptr<Win11Forms::TForm> LoadGlassPage(int tag) {
    RegisterDialogControlClasses();
    std::wstring text = GlassPage;
    text.replace(text.find(L"%TAG%"), 5, std::to_wstring(tag));
    auto form = std::make_unique<Win11Forms::TForm>(nullptr);
    std::string binary = test::Binary(text);
    TReader reader(test::Bytes(binary));
    reader.ReadRootComponent(*form);
    return form;
}

TEST(VistaGlass, EnablingBuffersTheStandardControlsBeforeIt) {
    auto form = LoadGlassPage(0);
    auto& glass = *static_cast<TVistaGlass*>(form->FindComponent(L"VistaGlass1"));
    auto buffered = [&](const wchar_t* name) { return static_cast<TWinControl*>(form->FindComponent(name))->DoubleBuffered(); };
    EXPECT_TRUE(form->GlassFrame().Enabled());
    EXPECT_TRUE(buffered(L"Edit1"));
    EXPECT_FALSE(buffered(L"QzCheckBox1"));
    EXPECT_FALSE(buffered(L"Memo1")) << "streamed after the glass component";
    EXPECT_EQ(glass.Margin<1>(), 0) << "streamed margins are held, the form's own are read";

    glass.SetGlassEnabled(true);
    EXPECT_TRUE(buffered(L"Memo1"));
    // The glass button keeps its own rule (buffered off glass) either way.
    bool aeroBuffered = buffered(L"AeroButton1");
    glass.SetGlassEnabled(false);
    EXPECT_FALSE(buffered(L"Edit1"));
    EXPECT_EQ(buffered(L"AeroButton1"), aeroBuffered);
    glass.SetGlassEnabled(true);
    glass.SetMargin<0>(20);
    EXPECT_EQ(form->GlassFrame().Left(), 20);
    glass.SetSheetofGlass(true);
    EXPECT_TRUE(form->GlassFrame().SheetOfGlass());
}

TEST(VistaGlass, AFormTaggedOneKeepsItsFrameAndControls) {
    auto form = LoadGlassPage(1);
    auto& glass = *static_cast<TVistaGlass*>(form->FindComponent(L"VistaGlass1"));
    EXPECT_TRUE(glass.GlassEnabled());
    EXPECT_FALSE(form->GlassFrame().Enabled());
    EXPECT_FALSE(static_cast<TWinControl*>(form->FindComponent(L"Edit1"))->DoubleBuffered());
}

// A 300 x 200 picture: an ellipse on magenta.
class FormShapeTest : public testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(20, 20, 320, 240);
        shape = new TQzFormShape(&form);
        shape->SetParent(&form);
        auto bitmap = std::make_unique<TBitmap>(300, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                double dx = (x - 150) / 150.0, dy = (y - 100) / 100.0;
                bitmap->ScanLine(y)[x] = dx * dx + dy * dy < 1 ? 0x2060C0 : 0xFF00FF;
            }
        // Row 100 opaque up to its last pixel.
        for (int x = 0; x < 300; ++x) bitmap->ScanLine(100)[x] = 0x2060C0;
        shape->Picture().SetGraphic(std::move(bitmap));
    }
    TForm form{nullptr};
    TQzFormShape* shape = nullptr;
    TCounter shows;
};

TEST_F(FormShapeTest, TheFormTakesThePicturesShapeOnce) {
    EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsNone);
    shape->OnFormShow = TNotifyEvent::Bind<&TCounter::Hit>(&shows);
    form.Show();
    EXPECT_TRUE(shape->RegionBuilt());
    EXPECT_EQ(shows.count, 1);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form.Handle(), region), ERROR);
    EXPECT_TRUE(PtInRegion(region, 150, 100));
    EXPECT_FALSE(PtInRegion(region, 5, 5)) << "outside the ellipse";
    EXPECT_TRUE(PtInRegion(region, 299, 100)) << "the last opaque pixel of a row";
    EXPECT_FALSE(PtInRegion(region, 300, 100));
    DeleteObject(region);
    form.Hide();
    form.Show();
    EXPECT_EQ(shows.count, 2);  // no second region, but the event again
}

TEST_F(FormShapeTest, WithoutTransparencyNoRegionIsBuilt) {
    shape->SetTransparent(false);
    TBitmap bitmap(4, 4);
    EXPECT_EQ(shape->BuildRegion(bitmap), nullptr);
    form.Show();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(form.Handle(), region), ERROR);
    DeleteObject(region);
}

TEST(FormShape, TheFormsOwnShowHandlerIsDropped) {
    TCounter handler;
    TForm form(nullptr);
    form.OnShow = TNotifyEvent::Bind<&TCounter::Hit>(&handler);
    TQzFormShape shape(&form);
    form.Show();
    EXPECT_EQ(handler.count, 0);
}

TEST(FlashFrame, SizesFromTheMovieAndReportsThatNoPlayerPlaysIt) {
    test::TempDir folder;
    std::wstring movie = folder / L"movie.swf";
    // Nbits 15, Xmin 0, Xmax 11000, Ymin 0, Ymax 8000 twips.
    test::WriteBytes(movie, test::MovieHeader(550, 400));
    std::string header = ReadSwfHeader(movie);
    ASSERT_EQ(header.size(), 17u);
    EXPECT_EQ(SwfFrameWidth(header), 550);
    EXPECT_EQ(SwfFrameHeight(header), 400);

    TForm form(nullptr);
    TFlashFrame frame(&form);
    frame.SetParent(&form);
    frame.SetBounds(0, 0, 100, 80);
    frame.SetAutoSize(true);
    LoadMovie(frame, movie);
    RECT client = frame.ClientRect();
    EXPECT_EQ(client.right, 550);
    EXPECT_EQ(client.bottom, 400);
    EXPECT_EQ(frame.Text(), L"Unable to play Flash movie");

    // A short or missing file leaves the size.
    test::WriteBytes(movie, "FWS\x0A" "12345678901234");
    EXPECT_TRUE(ReadSwfHeader(movie).empty());
    EXPECT_TRUE(ReadSwfHeader(folder / L"none.swf").empty());
    frame.SetBounds(0, 0, 100, 80);
    LoadMovie(frame, movie);
    EXPECT_EQ(frame.Width(), 100);
}

}  // namespace
}  // namespace kf
