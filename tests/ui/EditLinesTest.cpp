#include <gtest/gtest.h>

#include "ui/Edit.h"
#include "ui/Form.h"

namespace kf {
namespace {

// A memo's text set as lines keeps its blank lines, also those that end a
// paragraph (first, inner and last).
TEST(EditLines, TextSetAsLinesKeepsBlankLines) {
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->HandleNeeded();
    const std::wstring text = L"\r\nTitle\r\n\r\nFirst paragraph.\r\n\r\n\r\nLast.\r\n";
    memo->Lines().SetText(text);
    EXPECT_EQ(memo->Text(), L"\r\nTitle\r\n\r\nFirst paragraph.\r\n\r\n\r\nLast.");
    EXPECT_EQ(memo->Lines().Count(), 7);
}

}  // namespace
}  // namespace kf
