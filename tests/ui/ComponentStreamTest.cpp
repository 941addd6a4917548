#include "ui/ComponentStream.h"

#include <gtest/gtest.h>

#include <cmath>

#include "StreamHelpers.h"
#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"
#include "ui/UiError.h"

using namespace kf;
using kf::test::Binary;
using kf::test::Bytes;

namespace {

// One of every value type the text form can carry, nested objects, an
// inherited object with a child position, an ordered collection item; the
// host's form-file writer makes its stream too (rich.bin).
std::wstring RichText() { return Utf8ToWide(test::ReadBytes(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\rich.txt")); }

}  // namespace

TEST(ComponentStream, BinaryTextBinaryRoundTripIsIdentical) {
    std::string binary = Binary(RichText());
    std::wstring text = ObjectBinaryToText(Bytes(binary));
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    EXPECT_EQ(ObjectBinaryToText(Bytes(ObjectTextToBinary(text))), text);
}

TEST(ComponentStream, HostWriterMakesTheSameStream) {
    std::string written = test::ReadBytes(std::wstring(KF_BUILT_FIXTURES) + L"\\rich.bin");
    EXPECT_EQ(written, Binary(RichText()));
}

TEST(ComponentStream, ValuesKeepTheirTypesAndContents) {
    TStreamObject root = ParseBinaryStream(Bytes(Binary(RichText())));
    auto value = [&](std::wstring_view name) -> const TStreamValue& {
        for (const TStreamProperty& p : root.Properties)
            if (p.Name == name) return p.Value;
        throw std::runtime_error("no such property");
    };
    EXPECT_EQ(value(L"Small").Type, TValueType::Int8);
    EXPECT_EQ(value(L"Medium").Type, TValueType::Int16);
    EXPECT_EQ(value(L"Large").Type, TValueType::Int32);
    EXPECT_EQ(value(L"Huge").Type, TValueType::Int64);
    EXPECT_EQ(value(L"Huge").Int, -5000000000);
    EXPECT_EQ(value(L"Sng").Type, TValueType::Single);
    EXPECT_EQ(value(L"Dbl").Float, 1e300);
    EXPECT_EQ(value(L"Cur").Int, -123456);
    EXPECT_EQ(value(L"Short").Type, TValueType::String);
    EXPECT_EQ(value(L"Short").Text, L"It's\r\n");
    EXPECT_EQ(value(L"Wide").Type, TValueType::WString);
    EXPECT_EQ(value(L"Wide").Text, L"caf\u00e9 \u65e5");
    EXPECT_EQ(value(L"Long").Type, TValueType::LString);
    EXPECT_EQ(value(L"Long").Text.size(), 300u);
    EXPECT_EQ(value(L"No").Type, TValueType::False);
    EXPECT_EQ(value(L"Data").Bytes.size(), 33u);
    EXPECT_EQ(value(L"Items.Strings").List[2].List[0].Text, L"nested");
    EXPECT_EQ(value(L"Columns").Items[1].Order->Int, 3);
    ASSERT_EQ(root.Children.size(), 4u);
    EXPECT_EQ(root.Children[0].Children[0].Name, L"Button1");
    EXPECT_EQ(root.Children[1].Flags, ffInherited | ffChildPos);
    EXPECT_EQ(root.Children[2].Flags, ffInline);
    EXPECT_EQ(root.Children[3].ClassName, L"TUnnamed");
    EXPECT_EQ(root.Children[3].Name, L"");
}

TEST(ComponentStream, EveryTruncationIsRefused) {
    std::string binary = Binary(RichText());
    for (size_t n = 0; n < binary.size(); ++n) {
        std::string cut = binary.substr(0, n);
        try {
            ParseBinaryStream(Bytes(cut));
            ADD_FAILURE() << "accepted a stream cut at " << n;
        } catch (const EReadError& e) {
            ASSERT_EQ(e.Message(), std::wstring(InvalidStreamFormat) + L": the stream ends at offset " +
                                       std::to_wstring(n));
        }
    }
}

TEST(ComponentStream, HostileStreamsAreRefused) {
    auto object = [](const std::string& props) {
        return std::string("TPF0\x06TProbe\x01P", 12) + props + std::string("\0\0", 2);
    };
    std::string deepList = std::string("\x01X", 2) + std::string(1000, '\x01') + std::string(1000, '\0');
    std::string deepObjects = "TPF0";
    for (int i = 0; i < 1000; ++i) deepObjects += std::string("\x01T\x00", 3);
    const std::string cases[] = {
        "",
        "TPF",
        std::string("TPX0\x01T\x00\x00\x00", 9),
        object(std::string("\x01X\x0C\xFF\xFF\xFF\x7F", 7) + "abc"),                    // 8-bit length past the end
        object(std::string("\x01X\x0C\xFF\xFF\xFF\xFF", 7)),                            // negative length
        object(std::string("\x01X\x12\x00\x00\x00\x40", 7) + "ab"),                     // wide count * 2 past the end
        object(std::string("\x01X\x14\x10\x00\x00\x00", 7) + "abc"),                    // UTF-8 length past the end
        object(std::string("\x01X\x0A\x00\x00\x00\x80", 7)),                            // binary count negative
        object(std::string("\x01X\x06\xFF", 4) + "abc"),                                // short string past the end
        object(std::string("\x01X\x16", 3)),                                            // unknown value type
        object(std::string("\x01X\x0E\x09\x00\x00", 6)),                                // item without its list
        object(std::string("\x01X\x05\x00\x00\x00", 6)),                                // extended cut short
        std::string("TPF0\xF2\x06TProbe\x01P\x00\x00", 14),                             // child position missing
        object(deepList),
        deepObjects,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            ParseBinaryStream(Bytes(cases[i]));
            ADD_FAILURE() << "accepted case " << i;
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().starts_with(InvalidStreamFormat)) << i;
        }
    }
}

TEST(ComponentStream, ExtendedFloatsConvertExactly) {
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(ExtendedToDouble(one), 1.0);
    for (double v : {0.0, -0.0, 1.5, -2.75, 1e300, 5e-324, 0.1, -1e-300}) {
        uint8_t bytes[10];
        DoubleToExtended(v, bytes);
        double back = ExtendedToDouble(bytes);
        EXPECT_EQ(back, v);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
}

TEST(FormText, ParseErrorsNameTheLine) {
    struct Case {
        const wchar_t* Text;
        const wchar_t* Message;
    } cases[] = {
        {L"objekt A: TA end", L"Line 1: 'object' expected"},
        {L"object A: TA\r\n  Caption = 'open\r\nend", L"Line 2: Unterminated string"},
        {L"object A: TA\n X = 1\n Y 2\nend", L"Line 3: '=' expected"},
        {L"object A: TA\n\n X = {0G}\nend", L"Line 3: Invalid binary value"},
        {L"object A: TA X = {012} end", L"Line 1: Invalid binary value"},
        {L"object A: TA X = #70000 end", L"Line 1: Invalid character code"},
        {L"object A: TA X = 99999999999999999999 end", L"Line 1: Invalid number 99999999999999999999"},
        {L"object A: TA X = 1.23456c end", L"Line 1: Invalid number 1.23456"},
        {L"object A: TA X = [a b] end", L"Line 1: ',' expected"},
        {L"object A: TA X = <item end", L"Line 1: 'item' expected"},
        {L"object A: TA end end", L"Line 1: End of file expected"},
        {L"object A: TA X = ", L"Line 1: Value expected"},
    };
    for (const Case& c : cases) {
        try {
            ParseTextForm(c.Text);
            ADD_FAILURE() << "accepted " << testing::PrintToString(std::wstring(c.Text));
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    std::wstring deep = L"object A: TA X = ";
    for (int i = 0; i < 500; ++i) deep += L"(";
    EXPECT_THROW(ParseTextForm(deep), EParserError);
}
