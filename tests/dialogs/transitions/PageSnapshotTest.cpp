#include <gtest/gtest.h>

#include <windows.h>

#include <tuple>

#include "dialogs/PageSnapshot.h"
#include "dialogs/TransparentCanvas.h"
#include "tests/MessagePumping.h"
#include "tests/controls/FakeComposition.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/TreeView.h"

namespace kf {
namespace {

// Under visual styles without composition, a bordered edit and tree view get
// the theme's border and their own painting inside it; a borderless edit
// is captured whole.
TEST(PageSnapshot, BorderedEditsAndTreeViewsGetTheThemesBorder) {
    test::TFakeComposition fake;
    fake.Themed = true;
    TForm form(nullptr);
    form.SetBounds(0, 0, 320, 200);
    auto* edit = new TEdit(&form);
    auto* tree = new TTreeView(&form);
    auto* flat = new TEdit(&form);
    for (auto [control, left, top] : {std::tuple<TWinControl*, int, int>{edit, 10, 10}, {tree, 10, 50}, {flat, 160, 10}}) {
        control->SetParent(&form);
        control->SetBounds(left, top, 120, 60);
    }
    edit->SetColor(clYellow);
    flat->SetColor(clYellow);
    flat->SetBorderStyle(TBorderStyle::bsNone);
    form.Show();
    test::DispatchPendingMessages();

    TTransparentCanvas canvas(form.ClientRect().right, form.ClientRect().bottom);
    DrawFormToCanvas(form, canvas);
    ASSERT_EQ(fake.ThemeElements.size(), 2u);
    const auto& editBorder = fake.ThemeElements[0];
    EXPECT_EQ(editBorder.Class, L"EDIT");
    EXPECT_EQ(std::pair(editBorder.Part, editBorder.State), std::pair(6, 1));
    EXPECT_EQ(std::pair(editBorder.Rect.right, editBorder.Rect.bottom), std::pair(120L, 60L)) << "the whole edit";
    const auto& treeBorder = fake.ThemeElements[1];
    EXPECT_EQ(treeBorder.Class, L"WINDOW");
    EXPECT_EQ(std::pair(treeBorder.Part, treeBorder.State), std::pair(38, 2));
    EXPECT_EQ(std::pair(treeBorder.Edge, treeBorder.Sides), std::pair(UINT{EDGE_ETCHED}, UINT{BF_RECT}));

    // The fake draws no border: the window colour stays in its two pixels,
    // and the edit's yellow client starts inside them.
    auto rgb = [&](int x, int y) { return canvas.Bitmap().Pixel(x, y) & 0xFFFFFF; };
    const uint32_t window = ColorToRGB(clWindow), yellow = 0xFFFF00;
    EXPECT_EQ(rgb(10 + 1, 10 + 1), (window & 0xFF) << 16 | (window & 0xFF00) | window >> 16);
    EXPECT_EQ(rgb(10 + 2, 10 + 2), yellow);
    EXPECT_EQ(rgb(160, 10), yellow) << "no border, no inset";
}

}  // namespace
}  // namespace kf
