#include <gtest/gtest.h>

#include "controls/CheckAndRadioButtons.h"
#include "controls/ControlPainting.h"
#include "controls/FrameController.h"
#include "controls/GlyphArt.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"

namespace kf {
namespace {

// A pixel of a bitmap as a colour value ($00BBGGRR).
TColor PixelAt(TBitmap& bitmap, int x, int y) {
    GdiFlush();
    uint32_t p = bitmap.ScanLine(y)[x];
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

TEST(QzColours, ModelAndBlendsGiveTheKnownValues) {
    EXPECT_EQ(ColorToHsl(clRed), (THsl{0, 240, 120}));
    EXPECT_EQ(ColorToHsl(clWhite), (THsl{0, 0, 240}));
    EXPECT_EQ(HslToColor(0, 240, 120), clRed);
    // Hue 80 is read as 80 / 239 * 6 = 2.008: green with a trace of blue.
    EXPECT_EQ(HslToColor(80, 240, 120), 0x02FF00);
    EXPECT_EQ(DarkerColor(clBlack, 30), clBlack);
    EXPECT_EQ(LighterColor(clWhite, 20), clWhite);
    EXPECT_EQ(BlendColors(clWhite, clBlack, 128), 0x808080);
    EXPECT_EQ(BlendColors(clRed, clBlue, 255), clRed);
    ASSERT_EQ(ColorHue(clFuchsia), 200);
    EXPECT_EQ(ComplementaryColor(clFuchsia, 120), HslToColor(80, 240, 120));
    EXPECT_TRUE(ColorsAreSimilar(clGray, 0xA0A0A0));
    EXPECT_FALSE(ColorsAreSimilar(clBlack, clWhite));
    // A system colour is resolved before any arithmetic.
    EXPECT_EQ(BlendColors(clBtnFace, clBtnFace, 90), static_cast<TColor>(ColorToRGB(clBtnFace)));
}

TEST(QzColours, AcceleratorsAreStripped) {
    EXPECT_EQ(StripAccelerators(L"&Save && exit"), L"Save & exit");
    EXPECT_EQ(StripAccelerators(L"End&"), L"End&");
    EXPECT_EQ(StripAccelerators(L""), L"");
}

TEST(QzPainters, DottedFrameAndKeyedCopies) {
    TBitmap target(10, 6);
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect({0, 0, 10, 6});
    RECT inner = DrawDottedFrame(target.Canvas(), {0, 0, 10, 6}, clNone);
    EXPECT_EQ(inner.left, 1);
    EXPECT_EQ(inner.bottom, 5);
    EXPECT_EQ(PixelAt(target, 0, 1), clBlack);
    EXPECT_EQ(PixelAt(target, 0, 2), clWhite);
    EXPECT_EQ(PixelAt(target, 1, 0), clBlack);
    EXPECT_EQ(PixelAt(target, 2, 0), clWhite);
    EXPECT_EQ(PixelAt(target, 9, 3), clBlack);

    // Left half black (the key), right half red; drawn doubled over green.
    TBitmap source(2, 1);
    source.ScanLine(0)[0] = 0x000000;
    source.ScanLine(0)[1] = 0xFF0000;
    TBitmap dest(4, 2);
    dest.Canvas().Brush().Color = clGreen;
    dest.Canvas().FillRect({0, 0, 4, 2});
    CopyTransparent(dest.Canvas(), source, {0, 0, 4, 2}, clBlack, {0, 0, 2, 1});
    EXPECT_EQ(PixelAt(dest, 0, 0), clGreen);
    EXPECT_EQ(PixelAt(dest, 1, 1), clGreen);
    EXPECT_EQ(PixelAt(dest, 2, 0), clRed);
    EXPECT_EQ(PixelAt(dest, 3, 1), clRed);

    TBitmap tiled(5, 1);
    tiled.Canvas().Brush().Color = clGreen;
    tiled.Canvas().FillRect({0, 0, 5, 1});
    TileTransparent(tiled.Canvas(), source, {0, 0, 5, 1}, clBlack);
    EXPECT_EQ(PixelAt(tiled, 0, 0), clGreen);
    EXPECT_EQ(PixelAt(tiled, 1, 0), clRed);
    EXPECT_EQ(PixelAt(tiled, 3, 0), clRed);
    EXPECT_EQ(PixelAt(tiled, 4, 0), clGreen);
}

TEST(QzPainters, GradientRunsFromTheSecondColourTopLeft) {
    TBitmap target(20, 10);
    PaintGradient(target.Canvas(), {0, 0, 20, 10}, 1, 1, clBlack, clWhite);
    EXPECT_EQ(PixelAt(target, 0, 0), clWhite);
    EXPECT_EQ(PixelAt(target, 19, 9), clBlack);
    // Equal colour along the other diagonal.
    EXPECT_EQ(PixelAt(target, 19, 0), PixelAt(target, 0, 9));
}

// The glyphs drawn pixel by pixel.
class QzGlyphArt : public testing::Test {
protected:
    QzGlyphArt() {
        cell.Canvas().Brush().Color = clBlack;
        cell.Canvas().FillRect({0, 0, 13, 13});
        look.Fill = clWhite;
        look.Frame = clNavy;
        look.Mark = clRed;
        look.Background = clSilver;
    }
    // The cell's pixels as letters: O frame, M mark, F fill, . other.
    std::string Row(int y) {
        std::string row;
        for (int x = 0; x < 13; ++x) {
            TColor c = PixelAt(cell, x, y);
            row += c == look.Frame ? 'O' : c == look.Mark ? 'M' : c == look.Fill ? 'F' : '.';
        }
        return row;
    }
    TBitmap cell{13, 13};
    TQzGlyphLook look;
};

TEST_F(QzGlyphArt, CheckMarkAndGrayedSquare) {
    DrawQzCheckArt(cell.Canvas(), 0, 0, look, TQzCheckMark::Checked);
    const char* expected[] = {
        "OOOOOOOOOOOOO", "OFFFFFFFFFFFO", "OFFFFFFFFFFFO", "OFFFFFFFFMFFO", "OFFFFFFFMMFFO",
        "OFFMFFFMMMFFO", "OFFMMFMMMFFFO", "OFFMMMMMFFFFO", "OFFFMMMFFFFFO", "OFFFFMFFFFFFO",
        "OFFFFFFFFFFFO", "OFFFFFFFFFFFO", "OOOOOOOOOOOOO",
    };
    for (int y = 0; y < 13; ++y) EXPECT_EQ(Row(y), expected[y]) << "row " << y;

    DrawQzCheckArt(cell.Canvas(), 0, 0, look, TQzCheckMark::Grayed);
    EXPECT_EQ(Row(2), "OFFFFFFFFFFFO");
    EXPECT_EQ(Row(3), "OFFMMMMMMMFFO");
    EXPECT_EQ(Row(9), "OFFMMMMMMMFFO");
    EXPECT_EQ(Row(10), "OFFFFFFFFFFFO");

    // Hot with the frame style: a second frame in the track colour.
    look.State = TQzGlyphState::Hot;
    look.HotStyle = TQzHotTrackStyle::htsFrame;
    look.Track = clGreen;
    DrawQzCheckArt(cell.Canvas(), 0, 0, look, TQzCheckMark::None);
    EXPECT_EQ(PixelAt(cell, 1, 1), clGreen);
    EXPECT_EQ(PixelAt(cell, 11, 6), clGreen);
    EXPECT_EQ(PixelAt(cell, 2, 2), clWhite);
}

TEST_F(QzGlyphArt, RadioCircleWithBlendedEdgesAndDot) {
    DrawQzRadioArt(cell.Canvas(), 0, 0, look, true);
    EXPECT_EQ(PixelAt(cell, 0, 0), clSilver);                                  // B
    EXPECT_EQ(PixelAt(cell, 6, 0), clNavy);                                    // H
    EXPECT_EQ(PixelAt(cell, 0, 6), clNavy);                                    // H, row 6
    EXPECT_EQ(PixelAt(cell, 5, 0), LighterColor(clNavy, 10));                  // L
    EXPECT_EQ(PixelAt(cell, 4, 0), BlendColors(clNavy, clSilver, 128));        // E
    EXPECT_EQ(PixelAt(cell, 3, 0), BlendColors(clNavy, clSilver, 40));         // e
    EXPECT_EQ(PixelAt(cell, 1, 6), BlendColors(clNavy, clWhite, 40));          // h40 over the fill
    EXPECT_EQ(PixelAt(cell, 4, 1), BlendColors(clNavy, clWhite, 128));         // h128
    EXPECT_EQ(PixelAt(cell, 6, 6), clRed);                                     // D
    EXPECT_EQ(PixelAt(cell, 5, 4), BlendColors(clRed, clWhite, 153));          // d
    EXPECT_EQ(PixelAt(cell, 3, 3), clWhite);                                   // F
    EXPECT_EQ(PixelAt(cell, 6, 12), clNavy);                                   // the lower half mirrors
    EXPECT_EQ(PixelAt(cell, 12, 6), clNavy);

    DrawQzRadioArt(cell.Canvas(), 0, 0, look, false);
    EXPECT_EQ(PixelAt(cell, 6, 6), clWhite);
    EXPECT_EQ(PixelAt(cell, 5, 4), clWhite);

    // Transparent: the outer pixels take the key colour, to be dropped.
    look.Transparent = true;
    DrawQzRadioArt(cell.Canvas(), 0, 0, look, false);
    EXPECT_EQ(PixelAt(cell, 4, 0), look.KeyColor);
    EXPECT_EQ(PixelAt(cell, 3, 0), look.KeyColor);
}

TEST(QzGlyphColours, FillFollowsStateFocusAndReadOnly) {
    TQzGlyphColors from{0x00149BF0, clAqua, clWhite, clSilver, clYellow, clNavy, clRed,
                        TQzHotTrackColorType::htctActual, TQzHotTrackStyle::htsFrame, false, false, false};
    struct Case {
        TQzGlyphState State;
        bool Focused, ReadOnly, OnFocus;
        TColor Fill, Frame;
    } cases[] = {
        {TQzGlyphState::Normal, false, false, false, clWhite, clNavy},
        {TQzGlyphState::Normal, true, false, false, clAqua, clNavy},
        {TQzGlyphState::Normal, false, true, false, clYellow, clNavy},
        {TQzGlyphState::Normal, true, true, false, clAqua, clNavy},
        {TQzGlyphState::Normal, true, true, true, clYellow, clNavy},
        {TQzGlyphState::Disabled, false, false, false, clSilver, clNavy},
        {TQzGlyphState::Pressed, false, false, false, DarkerColor(clAqua, 20), clNavy},
        {TQzGlyphState::Hot, false, false, false, clWhite, 0x00149BF0},  // the frame takes the track colour
    };
    for (const Case& c : cases) {
        from.Focused = c.Focused, from.ReadOnly = c.ReadOnly, from.ReadOnlyColorOnFocus = c.OnFocus;
        TQzGlyphLook look;
        look.State = c.State;
        QzGlyphColors(from, look);
        EXPECT_EQ(look.Fill, c.Fill) << static_cast<int>(c.State) << c.Focused << c.ReadOnly << c.OnFocus;
        EXPECT_EQ(look.Frame, c.Frame);
    }
    from.ColorType = TQzHotTrackColorType::htctComplement;
    TQzGlyphLook look;
    QzGlyphColors(from, look);
    EXPECT_EQ(look.Light, ComplementaryColor(0x00149BF0, 180));
    EXPECT_EQ(look.Track, DarkerColor(look.Light, 30));
}

TEST(QzFrameController, PushesItsSettingsUnderEachControlsMask) {
    TForm form(nullptr);
    TQzFrameController controller(&form);
    auto* box = new TQzCheckBox(&form);
    box->SetFrameControllerNotifications(0xFFFF & ~(1u << fcpFrameColor));
    TColor ownFrame = box->FrameColor();

    controller.Set<&TQzFrameSettings::FrameColor, fcpFrameColor>(clRed);
    controller.SetColor(clYellow);
    box->SetFrameController(&controller);
    EXPECT_NE(box->FillColor(), clYellow) << "an invisible frame changes nothing";
    EXPECT_FALSE(box->HotTrack());

    controller.Set<&TQzFrameSettings::FrameVisible, fcpFrameVisible>(true);
    EXPECT_EQ(box->FillColor(), clYellow);
    EXPECT_EQ(box->FrameColor(), ownFrame);
    EXPECT_TRUE(box->HotTrack());

    // FocusColor moves along with Color while they are equal.
    controller.Set<&TQzFrameSettings::FocusColor, fcpFocusColor>(clYellow);
    controller.SetColor(clLime);
    EXPECT_EQ(controller.Settings().FocusColor, clLime);
    EXPECT_EQ(box->FocusColor(), clLime);

    // Changes inside an update reach the controls at its end, all at once.
    controller.BeginUpdate();
    controller.SetColor(clAqua);
    controller.Set<&TQzFrameSettings::DisabledColor, fcpDisabledColor>(clGray);
    EXPECT_EQ(box->FillColor(), clLime);
    controller.EndUpdate();
    EXPECT_EQ(box->FillColor(), clAqua);
    EXPECT_EQ(box->DisabledColor(), clGray);

    controller.SetFrameHotTrack(true);
    EXPECT_EQ(box->HotTrackStyle(), TQzHotTrackStyle::htsFrame);
    delete box;  // unlinks itself
    controller.SetColor(clRed);
}

}  // namespace
}  // namespace kf
