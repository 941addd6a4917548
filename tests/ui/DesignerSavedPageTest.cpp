#include <gtest/gtest.h>

#include "engine/core/Text.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Form.h"
#include "ui/FormText.h"
#include "ui/Graphic.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

using test::LenientReader;

// A page as the authoring designer saves it: each standard control with
// the published properties it stores when they are not at their default.
TEST(DesignerSavedPage, EveryStoredPropertyIsRead) {
    RegisterStandardClasses();
    std::string text = ReadPictureFile(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\designer-saved.txt");
    std::string stream = ObjectTextToBinary(Utf8ToWide(text));
    TForm page(nullptr);
    LenientReader reader(test::Bytes(stream));
    reader.ReadRootComponent(page);
    EXPECT_EQ(reader.Messages, std::vector<std::wstring>{});
}

}  // namespace
}  // namespace kf
