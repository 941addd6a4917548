// The framing of chunked bodies: what a valid body delivers, fed whole and
// a byte at a time, and the framings that are refused instead of ending the
// body early or slipping framing into the document.
#include "net/ChunkDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace kf {
namespace {

struct TDecoded {
    std::string Data;
    size_t Consumed = 0;
    bool Done = false;
    bool Failed = false;
};

TDecoded Decode(const std::string& framed, size_t step) {
    TChunkDecoder decoder;
    TDecoded result;
    for (size_t at = 0; at < framed.size() && !decoder.Done() && decoder.Error().empty(); at += step) {
        size_t count = std::min(step, framed.size() - at);
        size_t used = decoder.Feed(framed.data() + at, count,
                                   [&](const char* data, size_t n) { result.Data.append(data, n); });
        result.Consumed += used;
        if (used < count) break;
    }
    result.Done = decoder.Done();
    result.Failed = !decoder.Error().empty();
    return result;
}

TEST(ChunkDecoder, DeliversTheDataAndStopsAtTheEndOrTheFirstFault) {
    const std::string tail = "after";
    struct TCase {
        const char* Name;
        std::string Framed;
        const char* Data;  // what is delivered
        bool Done;
    } cases[] = {
        {"two chunks", "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world", true},
        {"extension, blanks, bare LF, trailer", "5 ;x=1\nhello\n0\nX-T: t\r\n\r\n", "hello", true},
        {"upper-case digits", "A\r\n0123456789\r\n0\r\n\r\n", "0123456789", true},
        {"not ended yet", "5\r\nhel", "hel", false},
        {"0x10", "0x10\r\n0123456789abcdef\r\n0\r\n\r\n", "", false},
        {"no digits", "\r\nhello\r\n0\r\n\r\n", "", false},
        {"digits after a blank", "5 5\r\nhello\r\n0\r\n\r\n", "", false},
        {"data longer than its size", "5\r\nhello, world\r\n0\r\n\r\n", "hello", false},
        {"leading zeros", "0000000000000005\r\nhello\r\n0\r\n\r\n", "hello", true},
        {"sixteen digits", "1000000000000000\r\n", "", false},
        {"endless zeros", std::string(5000, '0'), "", false},
        {"endless size line", "5;" + std::string(5000, 'e'), "", false},
        {"endless trailer", "0\r\n" + std::string(70000, 't'), "", false},
    };
    for (const TCase& c : cases) {
        for (size_t step : {c.Framed.size() + tail.size(), size_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", fed " << step << " at a time");
            bool valid = c.Done || std::string(c.Name) == "not ended yet";
            TDecoded decoded = Decode(c.Framed + (c.Done ? tail : ""), step);
            EXPECT_EQ(decoded.Data, c.Data);
            EXPECT_EQ(decoded.Done, c.Done);
            EXPECT_EQ(decoded.Failed, !valid);
            // The bytes after the body are left to the caller.
            if (c.Done) {
                EXPECT_EQ(decoded.Consumed, c.Framed.size());
            }
        }
    }
}

}  // namespace
}  // namespace kf
