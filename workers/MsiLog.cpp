#include "workers/MsiLog.h"

#include "engine/GuidText.h"
#include "engine/PrivateAccess.h"
#include "engine/Text.h"
#include "engine/TextFile.h"
#include "engine/TraceLog.h"
#include "workers/MsiInstaller.h"

#include <windows.h>

namespace kf {

namespace {

// Every kind of message but the progress reports (0x400) and the
// records of the external interface (0x20).
constexpr DWORD kMsiLogMode = 0x3FDF;

std::wstring TemporaryLogPath() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::wstring guid = NewGuidText();
    return std::wstring(temp) + L"kf" + guid.substr(1, 8) + L".log";
}

std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::wstring> MsiLogLines(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return SplitLines({reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t)});
    return SplitLines(AnsiToWide(bytes));
}

TMsiRunLog::TMsiRunLog() {
    if (Trace().FileName().empty()) return;
    const std::wstring path = TemporaryLogPath();
    // Made private first: the log may hold what the package's actions print.
    if (!CreatePrivateFile(path)) return;
    path_ = path;
    MsiInstaller().EnableLog(kMsiLogMode, path_);
}

TMsiRunLog::~TMsiRunLog() {
    if (path_.empty()) return;
    MsiInstaller().EnableLog(0, L"");
    std::string bytes;
    if (ReadWholeFile(path_, bytes))
        for (const std::wstring& line : MsiLogLines(bytes)) AppendLogLine(line);
    DeleteFileW(path_.c_str());
}

}  // namespace kf
