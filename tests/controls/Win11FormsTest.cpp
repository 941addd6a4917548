#include <gtest/gtest.h>

#include "controls/Win11Forms.h"
#include "tests/controls/FakeComposition.h"
#include "ui/FormText.h"
#include "ui/Reader.h"

namespace kf {
namespace {

using Win11Forms::TForm;

TEST(Win11Forms, CornerPreferenceIsSentWithTheWindow) {
    const struct {
        const char* What;
        DWORD Major;
        std::vector<uint8_t> Settings;  // values set after the window exists
        std::vector<DWORD> Sent;
    } cases[] = {
        {"Windows 8.1 makes no call", 6, {2}, {}},
        {"values above 3 are sent as 0", 10, {7}, {0, 0}},
        {"the same value twice is sent twice", 10, {3, 3}, {0, 3, 3}},
    };
    for (const auto& c : cases) {
        test::TFakeComposition fake;
        fake.Major = c.Major;
        TForm form(nullptr);
        form.HandleNeeded();
        for (uint8_t value : c.Settings) form.SetCornerPreference(value);
        std::vector<DWORD> sent;
        for (const auto& a : fake.Attributes) {
            EXPECT_EQ(a.Window, form.Handle());
            EXPECT_EQ(a.Id, 33u);
            EXPECT_EQ(a.Size, 4u);
            sent.push_back(a.Value);
        }
        EXPECT_EQ(sent, c.Sent) << c.What;
    }
}

TEST(Win11Forms, PreferenceBeforeTheWindowWaitsForIt) {
    test::TFakeComposition fake;
    TForm form(nullptr);
    form.SetCornerPreference(3);
    EXPECT_TRUE(fake.Attributes.empty());
    form.HandleNeeded();
    ASSERT_EQ(fake.Attributes.size(), 1u);
    EXPECT_EQ(fake.Attributes[0].Value, 3u);
    form.RecreateWnd();
    EXPECT_EQ(fake.Attributes.size(), 2u);
}

TEST(Win11Forms, TheGlassFrameStreamedFromAFormFileExtendsTheFrameWhileComposited) {
    std::string stream = ObjectTextToBinary(LR"(object Glass: TForm
  GlassFrame.Enabled = True
  GlassFrame.Top = 40
  GlassFrame.Bottom = 8
end
)");
    test::TFakeComposition fake;
    TForm form(nullptr);
    TReader reader({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
    reader.ReadRootComponent(form);
    EXPECT_TRUE(form.GlassFrame().Enabled());
    EXPECT_FALSE(form.SheetOfGlass());
    form.HandleNeeded();
    EXPECT_TRUE(fake.Frames.empty());  // composition off: nothing to extend
    fake.Composited = true;
    form.RecreateWnd();
    form.HandleNeeded();
    form.GlassFrame().SetSheetOfGlass(true);
    ASSERT_EQ(fake.Frames.size(), 2u);
    EXPECT_EQ(fake.Frames[0].first, form.Handle());
    EXPECT_EQ(fake.Frames[0].second.cyTopHeight, 40);
    EXPECT_EQ(fake.Frames[0].second.cyBottomHeight, 8);
    EXPECT_EQ(fake.Frames[0].second.cxLeftWidth, 0);
    EXPECT_EQ(fake.Frames[1].second.cxLeftWidth, -1);
    EXPECT_TRUE(form.SheetOfGlass());
}

TEST(Win11Forms, RealCallFailureUnderWineIsTolerated) {
    TForm form(nullptr);
    form.HandleNeeded();
    form.SetCornerPreference(2);
    EXPECT_EQ(form.GetCornerPreference(), 2);
}

}  // namespace
}  // namespace kf
