#include "engine/core/TextDigest.h"

#include <gtest/gtest.h>

#include "engine/core/Text.h"

using namespace kf;

TEST(TextDigest, Rfc1321TestSuite) {
    struct Case {
        const wchar_t* text;
        const wchar_t* digest;
    } cases[] = {
        {L"", L"d41d8cd98f00b204e9800998ecf8427e"},
        {L"a", L"0cc175b9c0f1b6a831c399e269772661"},
        {L"abc", L"900150983cd24fb0d6963f7d28e17f72"},
        {L"message digest", L"f96b697d7cb7938d525a2f31aaf161d0"},
        {L"abcdefghijklmnopqrstuvwxyz", L"c3fcd3d76192e4007dfb496cca67e13b"},
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", L"d174ab98d277d9f5a5611c2c9f419d9f"},
        {L"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Md5HexOfText(c.text), c.digest) << WideToUtf8(c.text);
        EXPECT_EQ(Md5HexOfText(c.text, TextEncoding::Utf8), c.digest) << WideToUtf8(c.text);
    }
}

TEST(TextDigest, PaddingBoundaries) {
    // 55, 56 and 64 bytes: the length field fits in the last block, needs a
    // block of its own, and follows a full block.
    EXPECT_EQ(Md5HexOfText(std::wstring(55, L'a')), L"ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Md5HexOfText(std::wstring(56, L'a')), L"3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Md5HexOfText(std::wstring(64, L'a')), L"014842d480b571495a4a0363793f7367");
}

TEST(TextDigest, TheEncodingDecidesTheBytes) {
    const wchar_t* text = L"Gr\u00fc\u00dfe";
    EXPECT_NE(Md5HexOfText(text, TextEncoding::Utf8), Md5HexOfText(text, TextEncoding::Utf16LE));
    EXPECT_EQ(Md5HexOfText(text, TextEncoding::Utf8), L"49c5f675b49037b6044b803ac9d1a6d7");
    // Plain ASCII: what is not ASCII hashes as "?".
    EXPECT_EQ(Md5HexOfText(text), Md5HexOfText(L"Gr??e"));
    // UTF-16LE of "a" is 61 00.
    EXPECT_EQ(Md5HexOfText(L"a", TextEncoding::Utf16LE), L"4144e195f46de78a3623da7364d04f11");
}
