#include "engine/platform/RegistryTree.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(RegistryTreeTest, FieldsCarryAnyNameAndDataAndRefuseDamagedRecords) {
    TRegistryTree tree(3);
    tree[0].IsKey = true;
    tree[1] = {L"", false, L"line\r\nbreak, \"quoted\"", REG_BINARY, {0x00, 0xFF}};
    tree[2] = {L"Sub\\Deep", false, L"", REG_NONE, {}};
    std::vector<std::wstring> fields = RegistryTreeFields(tree);
    for (const auto& field : fields) EXPECT_EQ(field.find_first_of(L"\r\n,\""), std::wstring::npos) << field;
    TRegistryTree back;
    ASSERT_TRUE(RegistryTreeFromFields(fields, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[0].IsKey);
    EXPECT_EQ(back[1].Name, tree[1].Name);
    EXPECT_EQ(back[1].Data, tree[1].Data);
    EXPECT_EQ(back[2].SubKey, L"Sub\\Deep");
    EXPECT_EQ(back[2].Type, DWORD(REG_NONE));

    const std::vector<std::wstring> damaged[] = {
        {L"", L"", L"1"},             // not a whole entry
        {L"", L"6100", L"x", L"00"},  // type no number
        {L"", L"6100", L"1", L"0"},   // half a byte
        {L"", L"61", L"1", L"00"},    // half a character
        {L"", L"6100", L"1", L"zz"},  // no hexadecimal digits
    };
    for (const auto& fields : damaged) EXPECT_FALSE(RegistryTreeFromFields(fields, back)) << fields[2] << fields[3];
}

}  // namespace
}  // namespace kf
