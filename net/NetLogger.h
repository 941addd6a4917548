#pragma once
// A logger that sockets and HTTP clients can be linked to: they ask it
// whether a category of lines is wanted and hand it lines, which it writes,
// with an optional time stamp, to an event, the debugger output and a log
// file. Every operation takes the logger's lock, so components of several
// threads may share one logger.
#include "engine/core/EngineError.h"
#include "engine/core/UniqueHandle.h"

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kf {

class ELoggerException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

enum class TLogOption : int {
    loDestEvent, loDestFile, loDestOutDebug, loAddStamp,
    loWsockErr, loWsockInfo, loWsockDump,
    loSslErr, loSslInfo, loSslDump,
    loProtSpecErr, loProtSpecInfo, loProtSpecDump
};
using TLogOptions = uint16_t;
constexpr TLogOptions LogOptionBit(TLogOption option) { return static_cast<TLogOptions>(1u << static_cast<int>(option)); }

enum class TLogFileOption { lfoAppend, lfoOverwrite };
enum class TLogFileEncoding { lfeUtf8, lfeUtf16 };

using TIcsLogEvent = std::function<void(const void* sender, TLogOption option, const std::wstring& msg)>;

class TIcsLogger {
public:
    TIcsLogger() = default;
    ~TIcsLogger();
    TIcsLogger(const TIcsLogger&) = delete;
    TIcsLogger& operator=(const TIcsLogger&) = delete;

    void WriteLine(const void* sender, TLogOption option, const std::wstring& msg);
    bool Enabled(TLogOption option) const;

    // A linked component hears through OnGone that the logger goes away.
    void LinkComponent(const void* component, std::function<void()> onGone);
    void UnlinkComponent(const void* component);
    void CloseFile();

    TLogOptions LogOptions() const;
    void SetLogOptions(TLogOptions options);
    void SetOnIcsLogEvent(TIcsLogEvent handler);
    std::wstring LogFileName() const;
    // A different name closes the open file; the next line opens the new one.
    void SetLogFileName(const std::wstring& name);
    void SetLogFileOption(TLogFileOption option);
    void SetLogFileEncoding(TLogFileEncoding encoding);
    // Supports hh, nn, ss, zzz, yyyy, mm and dd; other characters stay.
    std::wstring TimeStampFormatString = L"hh:nn:ss:zzz";
    std::wstring TimeStampSeparator = L" ";

    // The stamp of a moment in the logger's format.
    std::wstring FormatStamp(const SYSTEMTIME& time) const;

private:
    void OpenFileLocked();
    void WriteFileLocked(const std::wstring& line);
    std::wstring LineLocked(const std::wstring& msg, bool stamp) const;

    mutable std::recursive_mutex lock_;
    bool destroying_ = false;
    TLogOptions options_ = 0;
    TIcsLogEvent onLogEvent_;
    std::wstring fileName_;
    TLogFileOption fileOption_ = TLogFileOption::lfoAppend;
    TLogFileEncoding fileEncoding_ = TLogFileEncoding::lfeUtf8;
    UniqueHandle file_;
    bool fileIsUtf16_ = false;
    std::map<const void*, std::function<void()>> linked_;
};

}  // namespace kf
