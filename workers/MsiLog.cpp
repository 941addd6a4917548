#include "workers/MsiLog.h"

#include "engine/core/EngineValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TextLines.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/PrivateAccess.h"
#include "workers/MsiInstaller.h"

#include <windows.h>

namespace kf {

namespace {

// Every kind of message but the progress reports (0x400) and the
// records of the external interface (0x20).
constexpr DWORD kMsiLogMode = 0x3FDF;

// In the run's private folder: the installer writes it with the run's
// rights, and the run reads it back into the trace.
std::wstring TemporaryLogPath() { return HandedFilesFolder() + L"kf" + NewGuidText().substr(1, 8) + L".log"; }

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
    if (!CreateSecretFile(path)) return;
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
