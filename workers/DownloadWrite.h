#pragma once
// How a download's bytes reach its file, on every road: the HTTP client's
// body, and the look whether a file the URL moniker left short could take
// the rest (a moniker may drop the error of its own write: Wine's copies
// the body into the file and reports success when the disk fills).
#include <cstddef>
#include <cstdint>
#include <string>

namespace kf {

class TStream;

// Writes through the replaceable call; a failure raises EOSError.
void WriteDownloadBytes(TStream& file, const void* data, size_t count);

// Why FileName cannot take Missing more bytes after its Size ones, in
// words for the trace (a full disk: "the file NAME cannot be written
// (REASON)"); empty when it can. The file is left as it was.
std::wstring FileCannotGrow(const std::wstring& fileName, uint64_t size, uint64_t missing);

// Why a write of FileName failed with the system's Error, in words for the trace.
std::wstring WriteFailure(const std::wstring& fileName, unsigned long error);

// The call that writes (THandleStream's Write by default). Replaced in
// tests, to fail as a full disk does; null restores the default. Gives
// the former one.
using TDownloadWrite = void (*)(TStream& file, const void* data, size_t count);
TDownloadWrite SetDownloadWrite(TDownloadWrite write);

}  // namespace kf
