#pragma once
// The engine's own text files: UTF-8 lines ended by CR LF, each line a
// record line (RecordLine.h), so that a line written holding any text
// reads back as itself. Readers skip a leading byte-order mark and accept
// LF alone; a CR alone in a line an older build wrote is the line's text;
// a file written whole replaces the old one atomically (written beside it
// first, then moved over it), so that a failure leaves either the old file
// or the new one, never half.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Text.h"

namespace kf {

class UniqueHandle;

// The whole file; false when it cannot be opened or read, or is larger
// than MaxSize (2 GB at the most).
bool ReadWholeFile(std::wstring_view path, std::string& bytes, uint64_t maxSize = 0x7FFFFFFF);
// The file opened for reading when the name itself is a plain file. Null
// (the thread's last error says why) when it cannot be opened, or when the
// name is a link (a reparse point, or a file with another name): its
// content may be a file of someone else's that the caller would pass on,
// as a rewrite copies it to where the folder's users can read it.
UniqueHandle OpenUnlinkedFile(std::wstring_view path);
// The same for writing in place, shared with no one: a link would take
// the write into a file of someone else's.
UniqueHandle OpenUnlinkedFileForWriting(std::wstring_view path);
// Whether the open file is a plain file with no other name (no reparse
// point, folder or device): its content and its list are its own. False
// with ERROR_CANT_ACCESS_FILE as the thread's last error when not.
bool IsPlainFile(void* file);
// The whole file of OpenUnlinkedFile (2 GB at the most); false (the last
// error says why) when it cannot be read or is a link.
bool ReadUnlinkedFile(std::wstring_view path, std::string& bytes);
// Bytes as the whole file, replacing the old one atomically. The new file
// keeps the old one's access list and attributes (a file restricted more
// tightly than its folder stays so; a read-only or hidden one stays so); a link at the name is replaced, never
// written through, and gives nothing of its target. A copy names the file
// whose list and attributes it takes in Like. Raises EEngineError on
// failure; the old file then stays.
void SaveWholeFile(std::wstring_view path, std::string_view bytes, std::wstring_view like = {});
// Bytes as the whole file, written in place and not flushed: for a scratch
// file in a folder of this run's own, which nothing reads before the run
// writes it and which goes with the run. Raises EEngineError on failure and
// leaves no file then.
void WriteScratchFile(std::wstring_view path, std::string_view bytes);
// Marks the open file (opened with DELETE access) to be deleted when its
// last handle closes; false when the system refuses.
bool DeleteOpenFile(void* file);
// A new file beside Target under a name of its own (Temporary), never one
// that exists: a file or link planted there is not opened through, and an
// author's file of a fixed name such as "Target.tmp" is never written over.
// Kept open with no sharing and DELETE access, so that no one else opens it
// meanwhile; null (the last error says why) when it cannot be made.
UniqueHandle CreateTemporaryBeside(const std::wstring& target, std::wstring& temporary);
// Bytes through File, just made as Target (null when it could not be
// made); a failure raises EEngineError and deletes the file.
void WriteThroughNewFile(const UniqueHandle& file, const std::wstring& target, std::string_view bytes);
// False when the file cannot be opened or read (Lines is then unchanged).
bool ReadUtf8Lines(std::wstring_view path, std::vector<std::wstring>& lines);
// As ReadUtf8Lines, but a failure raises EEngineError naming the file.
std::vector<std::wstring> LoadUtf8Lines(std::wstring_view path);
// Each line followed by CR LF, behind a byte-order mark when WithBom is
// set. Raises EEngineError on failure; the old file then stays.
void SaveUtf8Lines(std::wstring_view path, const std::vector<std::wstring>& lines, bool withBom);
// Appends the lines at the end, creating the file (without a byte-order
// mark) when missing. False when the file cannot be opened or written.
bool AppendUtf8Lines(std::wstring_view path, const std::vector<std::wstring>& lines);

// Lines of UTF-8 text as JoinUtf8Lines writes them (byte-order mark
// skipped, CR LF or LF ends a line; a CR alone does not), each decoded.
std::vector<std::wstring> SplitUtf8Lines(std::string_view bytes);
// The same for a file the engine appends its lines to: each line goes out
// with its end, so a last line without one was cut short (a kill or a full
// disk in the middle of an append) and is no line. Cut receives its bytes,
// none where the text ends with a line end.
std::vector<std::wstring> SplitAppendedLines(std::string_view bytes, std::string& cut);
// Each line encoded, in UTF-8, followed by CR LF.
std::string JoinUtf8Lines(const std::vector<std::wstring>& lines);

}  // namespace kf
