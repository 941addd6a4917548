#pragma once
// The trace file: the engine's one diagnostic file, UTF-16LE text without a
// byte-order mark, one CR LF ended line per call, written by the main thread
// and the workers alike under one lock. The first write of the process
// empties the file; a file named later is only appended to.
//
// The file stays open between lines: a setup traces several lines per file
// it installs, and opening the file for each line cost more than the copy.
// Each line is one appending write, so it reaches the system (and survives
// a crash of this process) before Append returns, and lines that another
// process appends meanwhile are not overwritten.

#include "engine/core/TextParts.h"
#include "engine/core/UniqueHandle.h"

#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace kf {

class TTraceLog {
public:
    // Empty: nothing is written. Set from "/l=" and, between commands, from
    // the variable "LOGGED".
    void SetFileName(std::wstring_view fileName);
    std::wstring FileName() const;

    // Appends the parts and CR LF; never raises. A line that cannot be
    // written is lost and the next line tries again.
    void Append(std::initializer_list<TTextPart> parts) noexcept;
    void AppendParts(std::span<const TTextPart> parts) noexcept;
    // Appends Text, a value as a whole, as Append does.
    void Append(std::wstring_view text) noexcept;
    // The parts as the text of an error that ends the run: one indented
    // line whose line breaks become spaces, so that the trace stays one
    // entry per line.
    void AppendError(std::initializer_list<TTextPart> parts) noexcept;
    // Appends as AppendError does unless another thread is writing
    // meanwhile (a write that may never come back, to a server that
    // stopped answering): then the line is dropped at once. False when it
    // was not written.
    bool TryAppendError(std::initializer_list<TTextPart> parts) noexcept;

    // For a writer that sets up the trace file itself (the Windows Installer
    // runner): true when no line has been written yet, and from then on false.
    bool TakeFirstWrite();

private:
    bool AppendLocked(const TJoinedText& line);

    mutable std::mutex lock_;
    std::wstring fileName_;
    UniqueHandle file_;  // open on fileName_, or empty until the next line
    bool firstWrite_ = true;
};

// The call that opens the trace file (the system's unless a test put in
// one that blocks as a server that stopped answering does); gives the
// former one.
using TTraceFileOpen = UniqueHandle (*)(const std::wstring& fileName, bool empty);
TTraceFileOpen SetTraceFileOpen(TTraceFileOpen open);

// The process-wide trace.
TTraceLog& Trace();
void AppendLogLine(TTextPart part) noexcept;
void AppendLogLine(std::initializer_list<TTextPart> parts) noexcept;
// The text of an error that ends the run, as TTraceLog::AppendError
// writes it.
void AppendLogError(TTextPart part) noexcept;
void AppendLogError(std::initializer_list<TTextPart> parts) noexcept;
// The same through TryAppendError: for an end that must not wait on a
// worker.
bool TryAppendLogError(std::wstring_view text) noexcept;

}  // namespace kf
