#pragma once
// Windows Installer's own log of a run, appended to the trace file. The
// installer writes it into a secret file of its own in the run's private
// folder (it writes its log in its own encoding, which would garble the
// UTF-16 trace, and some installers write from the start of an existing
// file instead of appending); after the run the engine appends it to the
// trace, line by line, and deletes it.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TMsiRunLog {
public:
    // Starts the installer's log, when there is a trace file.
    TMsiRunLog();
    TMsiRunLog(const TMsiRunLog&) = delete;
    TMsiRunLog& operator=(const TMsiRunLog&) = delete;
    // Ends the log and appends it to the trace.
    ~TMsiRunLog();

private:
    std::wstring path_;
};

// The log's lines: UTF-16 with its byte-order mark, else the system's
// code page.
std::vector<std::wstring> MsiLogLines(std::string_view bytes);

}  // namespace kf
