#include <gtest/gtest.h>

#include "controls/Win11Forms.h"
#include "controls/WindowEffects.h"
#include "tests/controls/FakeComposition.h"

namespace kf {
namespace {

TEST(WindowEffects, AccentPolicyFollowsTheBuildAndTheUsersColour) {
    const DWORD topBitSet = 0x80D77800, plain = 0x00123456;
    const struct {
        const char* What;
        bool Acrylic;
        const DWORD* Color;
        TAccentPolicy Expected;
    } cases[] = {
        {"acrylic, colour without its top bit", true, &topBitSet, {4, 0x1E0, 0x00D77800, 0}},
        {"blur before build 17134", false, &plain, {3, 2, 0x00123456, 0}},
        {"no accent key: state only", false, nullptr, {3, 0, 0, 0}},
        {"no accent key on a later build", true, nullptr, {4, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TAccentPolicy p = AccentPolicyFor(c.Acrylic, c.Color);
        EXPECT_EQ(p.AccentState, c.Expected.AccentState) << c.What;
        EXPECT_EQ(p.AccentFlags, c.Expected.AccentFlags) << c.What;
        EXPECT_EQ(p.GradientColor, c.Expected.GradientColor) << c.What;
        EXPECT_EQ(p.AnimationId, 0u) << c.What;
    }
}

// The user's accent colour is read from the registry of the test prefix.
TEST(WindowEffects, AccentBlurHandsTheUsersColourToTheSystemFromWindows10On) {
    const wchar_t* path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD accent = 0x80ABCDEF;
    RegSetValueExW(key, L"AccentColorMenu", 0, REG_DWORD, reinterpret_cast<BYTE*>(&accent), sizeof accent);
    test::TFakeComposition fake;
    HWND window = reinterpret_cast<HWND>(0x1234);
    fake.Major = 6;
    EnableWindowAccentBlur(window);
    EXPECT_TRUE(fake.Accents.empty());
    fake.Major = 10;
    fake.Build = 17134;
    EnableWindowAccentBlur(window);
    RegDeleteValueW(key, L"AccentColorMenu");
    RegCloseKey(key);
    ASSERT_EQ(fake.Accents.size(), 1u);
    const auto& a = fake.Accents[0];
    EXPECT_EQ(a.Window, window);
    EXPECT_EQ(a.Attribute, kAccentPolicyAttribute);
    EXPECT_EQ(a.Size, 16u);
    EXPECT_EQ(a.State, 4u);
    EXPECT_EQ(a.Flags, 0x1E0u);
    EXPECT_EQ(a.Color, 0xABCDEFu);
}

TEST(WindowEffects, PageGlassNeedsTheSheetVistaAndComposition) {
    const struct {
        const char* What;
        DWORD Major;
        bool Sheet, Composited, IgnoreComposition, Active;
    } cases[] = {
        {"drawn now", 6, true, true, false, true},
        {"composition off", 10, true, false, false, false},
        {"wanted, but visual styles off", 10, true, false, true, false},
        {"no glass frame", 10, false, true, false, false},
        {"before Vista", 5, true, true, true, false},
    };
    for (const auto& c : cases) {
        test::TFakeComposition fake;
        fake.Major = c.Major;
        fake.Composited = c.Composited;
        Win11Forms::TForm form(nullptr);
        form.SetSheetOfGlass(c.Sheet);
        EXPECT_EQ(IsPageGlassActive(form, c.IgnoreComposition), c.Active) << c.What;
        EXPECT_EQ(IsClassicLook(), c.Major < 6 || !c.Composited) << c.What;
    }
}

}  // namespace
}  // namespace kf
