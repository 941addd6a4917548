#include <gtest/gtest.h>

#include "controls/AeroPngImage.h"
#include "controls/DialogControls.h"
#include "controls/GlowLabel.h"
#include "tests/controls/FakeComposition.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"
#include "ui/Reader.h"

namespace kf {
namespace {

class GlowLabelTest : public testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(0, 0, 400, 200);
        label = new TGlowLabel(&form);
        label->SetParent(&form);
        label->SetBounds(50, 10, 10, 10);
        label->SetText(L"Kestrelforge is preparing");
        plain = label->BoundsRect();
    }
    TForm form{nullptr};
    TGlowLabel* label = nullptr;
    RECT plain{};
};

TEST_F(GlowLabelTest, GlowGrowsTheBoundsByItsMargin) {
    label->SetGlow(true);
    EXPECT_EQ(GlowMargin(10), 6);
    EXPECT_EQ(label->Left(), plain.left - 6);
    EXPECT_EQ(label->Top(), plain.top - 6);
    EXPECT_EQ(label->Width(), plain.right - plain.left + 12);
    EXPECT_EQ(label->Height(), plain.bottom - plain.top + 12);
    label->SetGlowSize(3);  // margin 3
    EXPECT_EQ(label->Width(), plain.right - plain.left + 6);
    label->SetGlow(false);
    EXPECT_EQ(label->BoundsRect().left, plain.left);
    EXPECT_EQ(label->BoundsRect().right, plain.right);
    EXPECT_EQ(label->BoundsRect().bottom, plain.bottom);
}

TEST_F(GlowLabelTest, StreamedBoundsAlreadyHoldTheMargin) {
    RegisterDialogControlClasses();
    TForm root(nullptr);
    std::string stream = test::Binary(
        L"object Root: TForm\n"
        L"  object Fixed: TGlowLabel\n"
        L"    Left = 50\n    Top = 10\n    Width = 309\n    Height = 45\n"
        L"    AutoSize = False\n    Caption = 'x'\n    Glow = True\n    GlowSize = 10\n"
        L"  end\n"
        L"  object Sized: TGlowLabel\n"
        L"    Left = 50\n    Top = 100\n    Width = 300\n    Height = 40\n"
        L"    Caption = 'Kestrelforge is preparing'\n    Glow = True\n    GlowSize = 10\n"
        L"  end\n"
        L"end\n");
    TReader reader(test::Bytes(stream));
    reader.ReadRootComponent(root);
    auto* fixed = static_cast<TGlowLabel*>(root.FindComponent(L"Fixed"));
    EXPECT_EQ(fixed->BoundsRect().left, 50);
    EXPECT_EQ(fixed->Width(), 309);
    EXPECT_EQ(fixed->Height(), 45);
    auto* sized = static_cast<TGlowLabel*>(root.FindComponent(L"Sized"));
    EXPECT_EQ(sized->Left(), 50);
    EXPECT_EQ(sized->Top(), 100);
    EXPECT_EQ(sized->Width(), plain.right - plain.left + 12);
}

TEST_F(GlowLabelTest, OffGlassTheTextIsDrawnPlainInsideTheMargin) {
    test::TFakeComposition fake;  // composition off, as under Wine
    label->SetGlow(true);
    label->Font().SetColor(clBlack);
    form.Font().SetColor(clBlack);
    TBitmap target(400, 200);
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect({0, 0, 400, 200});
    label->SetTransparent(true);
    label->PaintAt(target.Canvas());
    GdiFlush();
    EXPECT_TRUE(fake.GlowSizes.empty());
    // No ink in the margin, some inside it.
    auto inkIn = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if ((target.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    };
    EXPECT_FALSE(inkIn(label->Left(), label->Top(), label->Left() + label->Width(), label->Top() + 6));
    EXPECT_TRUE(inkIn(label->Left() + 6, label->Top() + 6, label->Left() + label->Width() - 6, label->Top() + label->Height() - 6));
}

TEST(AeroPngImage, TakesTheImageSizeAndFadesWhenDisabled) {
    TForm form(nullptr);
    TAeroPngImage image(&form);
    image.SetParent(&form);
    image.SetBounds(16, 16, 32, 32);
    TPngImage png;
    png.CreateBlank(pctRgbAlpha, 48, 48);
    image.SetPngImage(&png);
    EXPECT_EQ(image.Width(), 48);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_EQ(image.Left(), 16);

    image.SetEnabled(false);
    TBitmap target(100, 100);
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect({0, 0, 100, 100});
    image.PaintAt(target.Canvas());
    GdiFlush();
    EXPECT_NEAR(static_cast<int>(target.ScanLine(40)[40] & 0xFF), 127, 3);  // black at half over white
    EXPECT_EQ(png.AlphaScanline(0)[0], 255);  // the given image is untouched
}

}  // namespace
}  // namespace kf
