// The logger's destinations, file encodings and time stamps, and the lines
// a socket writes to it.
#include "engine/core/Text.h"
#include "net/NetLogger.h"
#include "net/ThrottledWSocket.h"
#include "tests/engine/TestFiles.h"
#include "tests/net/Loopback.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

constexpr TLogOptions kFileInfo = LogOptionBit(TLogOption::loDestFile) | LogOptionBit(TLogOption::loWsockInfo);

TEST(IcsLogger, SocketWritesPlainLinesToTheFile) {
    test::TempDir dir;
    TIcsLogger logger;
    logger.SetLogFileName(dir / L"socket.log");
    logger.SetLogOptions(kFileInfo);
    {
        TWSocket socket;
        socket.SetIcsLogger(&logger);
        socket.SetAddr(L"127.0.0.1");
        socket.SetPort(test::TalkPort());
        socket.Connect();
        socket.Abort();
    }
    logger.CloseFile();
    std::string log = test::ReadBytes(dir / L"socket.log");
    EXPECT_NE(log.find("Socket handle created "), std::string::npos) << log;
    EXPECT_NE(log.find("TWSocket will connect to 127.0.0.1:" + WideToUtf8(test::TalkPort()) + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.substr(0, 3).find('\xEF'), std::string::npos);  // no byte-order mark, no stamp
}

TEST(IcsLogger, FileEncodingFollowsTheFileOrTheSetting) {
    test::TempDir dir;
    struct Case {
        std::string existing;  // "-" for no file
        TLogFileEncoding encoding;
        std::string expected;
    } cases[] = {
        {"-", TLogFileEncoding::lfeUtf16, std::string("\xFF\xFEx\0\r\0\n\0", 8)},
        {"-", TLogFileEncoding::lfeUtf8, "x\r\n"},
        {"\xFF\xFE", TLogFileEncoding::lfeUtf8, std::string("\xFF\xFEx\0\r\0\n\0", 8)},
        {"old\r\n", TLogFileEncoding::lfeUtf16, "old\r\nx\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::wstring path = dir / (L"log" + std::to_wstring(++n));
        if (c.existing != "-") test::WriteBytes(path, c.existing);
        TIcsLogger logger;
        logger.SetLogOptions(LogOptionBit(TLogOption::loDestFile));
        logger.SetLogFileEncoding(c.encoding);
        logger.SetLogFileName(path);
        logger.WriteLine(nullptr, TLogOption::loWsockInfo, L"x");
        logger.CloseFile();
        EXPECT_EQ(test::ReadBytes(path), c.expected) << n;
    }
}

TEST(IcsLogger, NewFileNameTakesTheNextLine) {
    test::TempDir dir;
    TIcsLogger logger;
    logger.SetLogOptions(LogOptionBit(TLogOption::loDestFile));
    logger.SetLogFileName(dir / L"first.log");
    logger.WriteLine(nullptr, TLogOption::loWsockInfo, L"one");
    logger.SetLogFileName(dir / L"second.log");
    logger.WriteLine(nullptr, TLogOption::loWsockInfo, L"two");
    logger.CloseFile();
    EXPECT_EQ(test::ReadBytes(dir / L"first.log"), "one\r\n");
    EXPECT_EQ(test::ReadBytes(dir / L"second.log"), "two\r\n");

    logger.SetLogFileName(L"");
    EXPECT_THROW(logger.WriteLine(nullptr, TLogOption::loWsockInfo, L"x"), ELoggerException);
}

TEST(IcsLogger, StampsAndEvents) {
    TIcsLogger logger;
    SYSTEMTIME time{};
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 3;
    time.wMilliseconds = 42;
    EXPECT_EQ(logger.FormatStamp(time), L"09:05:03:042");

    std::wstring seen;
    logger.SetOnIcsLogEvent([&](const void*, TLogOption, const std::wstring& line) { seen = line; });
    logger.SetLogOptions(LogOptionBit(TLogOption::loDestEvent) | LogOptionBit(TLogOption::loAddStamp));
    logger.WriteLine(nullptr, TLogOption::loWsockErr, L"text");
    ASSERT_EQ(seen.size(), 17u);
    EXPECT_EQ(seen.substr(12), L" text");
    EXPECT_EQ(seen[2], L':');
}

TEST(IcsLogger, DestroyedLoggerIsClearedFromItsSockets) {
    TWSocket socket;
    {
        TIcsLogger logger;
        socket.SetIcsLogger(&logger);
        EXPECT_EQ(socket.IcsLogger(), &logger);
    }
    EXPECT_EQ(socket.IcsLogger(), nullptr);
}

}  // namespace
}  // namespace kf
