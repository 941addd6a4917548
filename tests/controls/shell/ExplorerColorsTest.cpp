// Explorer's colours of compressed and encrypted item names: read from the
// user's Explorer settings (defaults where a value is missing or malformed)
// and applied only while shown, encryption before compression.
#include <gtest/gtest.h>

#include <windows.h>

#include "controls/ExplorerColors.h"

using namespace kf;

namespace {

constexpr const wchar_t* kExplorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
constexpr const wchar_t* kAdvanced = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

void ClearSettings() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kAdvanced, L"ShowCompColor");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kExplorer, L"AltColor");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kExplorer, L"AltEncryptionColor");
}

class ExplorerColorsTest : public testing::Test {
protected:
    void SetUp() override { ClearSettings(); }
    void TearDown() override { ClearSettings(); }
};

}  // namespace

TEST_F(ExplorerColorsTest, TheUsersSettingsOrTheDefaults) {
    const TExplorerColors defaults = LoadExplorerColors();
    EXPECT_FALSE(defaults.Show);
    EXPECT_EQ(defaults.Compressed, 0xFF0000);
    EXPECT_EQ(defaults.Encrypted, 0x008000);

    const DWORD show = 1;
    const BYTE color[] = {0x11, 0x22, 0x33, 0x00}, tooLong[] = {1, 2, 3, 4, 5};
    RegSetKeyValueW(HKEY_CURRENT_USER, kAdvanced, L"ShowCompColor", REG_DWORD, &show, sizeof show);
    RegSetKeyValueW(HKEY_CURRENT_USER, kExplorer, L"AltColor", REG_BINARY, color, sizeof color);
    RegSetKeyValueW(HKEY_CURRENT_USER, kExplorer, L"AltEncryptionColor", REG_BINARY, tooLong, sizeof tooLong);
    const TExplorerColors set = LoadExplorerColors();
    EXPECT_TRUE(set.Show);
    EXPECT_EQ(set.Compressed, 0x332211);
    EXPECT_EQ(set.Encrypted, 0x008000) << "five bytes are no colour";
}

TEST(ExplorerColors, AnItemsMarksChooseItsColourWhileShown) {
    const TExplorerColors shown{0x0000FF, 0x00FF00, true}, hidden{0x0000FF, 0x00FF00, false};
    const struct {
        SFGAOF Attributes;
        const TExplorerColors* Colors;
        TColor Expected;
    } cases[] = {
        {SFGAO_COMPRESSED, &shown, 0x0000FF},
        {SFGAO_ENCRYPTED | SFGAO_COMPRESSED, &shown, 0x00FF00},
        {SFGAO_FOLDER, &shown, 0x123456},
        {SFGAO_COMPRESSED, &hidden, 0x123456},
    };
    for (const auto& c : cases) {
        TColor color = 0x123456;
        ApplyAttributeColor(color, c.Attributes, *c.Colors);
        EXPECT_EQ(color, c.Expected) << std::hex << c.Attributes;
    }

    // The custom drawing of a tree or list view: the items' notices asked
    // for, then a selected item left as it is, another coloured.
    NMCUSTOMDRAW draw{};
    COLORREF text = 0x123456;
    LRESULT result = 0;
    const auto compressed = [] { return SFGAOF(SFGAO_COMPRESSED); };
    draw.dwDrawStage = CDDS_PREPAINT;
    EXPECT_TRUE(AttributeCustomDraw(draw, text, compressed, result, shown));
    EXPECT_EQ(result, CDRF_NOTIFYITEMDRAW);
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.uItemState = CDIS_SELECTED;
    EXPECT_FALSE(AttributeCustomDraw(draw, text, compressed, result, shown));
    draw.uItemState = 0;
    EXPECT_TRUE(AttributeCustomDraw(draw, text, compressed, result, shown));
    EXPECT_EQ(text, 0x0000FFu);
    EXPECT_EQ(result, CDRF_NEWFONT);
    EXPECT_FALSE(AttributeCustomDraw(draw, text, compressed, result, hidden));
}
