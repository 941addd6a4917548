// The work of the caret's hit tests over a laid-out line of right-to-left
// text, counted in blocks allocated: a drag asks for the place under the
// pointer at every mouse move.
#include <gtest/gtest.h>

#include "html/IndentManager.h"
#include "html/SectionText.h"
#include "tests/html/paint/AllocationCount.h"
#include "tests/html/FakeDevice.h"

using namespace kf;
using namespace kf::test;

namespace {

// A hit test along a line of Arabic words in 300 styles (each word its own
// font run, so its own piece for the system's levels) asks for the line's
// levels once, not at every hit test: the tests after the first allocate
// a few blocks each, where each asked for every piece's levels again.
TEST(LineCaret, HitTestsAlongALineOfManyStylesAskForItsLevelsOnce) {
    std::vector<std::unique_ptr<TMyFont>> fonts;
    TSectionText s;
    s.Preformatted = true;
    for (int i = 0; i < 300; ++i) {
        fonts.push_back(FakeFont(20));
        s.ChangeFont(fonts.back().get());
        s.Append(i % 2 ? L"\x0643\x062A\x0627\x0628 " : L"\x0633\x0644\x0627\x0645 ", 5 * i);
    }
    s.FinishText(1500);
    TFakeDevice device;
    TIndentManager indent;
    indent.Init(0, 100);
    int maxWidth = 0, caret = 0;
    s.Arrange(device, 0, 0, 100, indent, maxWidth, caret);
    ASSERT_EQ(s.Lines.size(), 1u);
    const auto hitTests = [&] {
        for (int x = 5; x < 15000; x += 500) {
            int xr = 0, yr = 0, height = 0;
            bool inText = false;
            EXPECT_GE(s.PointToCaret(device, x, 5, xr, yr, height, inText), 0) << x;
        }
    };
    hitTests();
    allocations = 0;
    counting = true;
    hitTests();
    counting = false;
    EXPECT_LT(allocations.load(), 30 * 5);
}

}  // namespace
