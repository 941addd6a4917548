#pragma once
// The executable's own file: where the appended data begins, copying that
// data out, and putting this engine in front of another script file.
#include <windows.h>

#include <cstdint>
#include <string>

namespace kf {

// The end of the last section's raw data (the largest PointerToRawData +
// SizeOfRawData), read from the headers of a loaded module. For a stripped
// executable this is where data appended to its file begins. Handles of
// modules loaded as data or image resource are accepted.
uint32_t GetStubSize(HMODULE module);

// Copies the bytes of Source after its first Size bytes (Size 0: the stub
// size of Module) into Target, created or replaced. False, and no Target,
// when Source is exactly that long. File errors raise EEngineError; a
// Target that could not be written whole is removed.
bool CopyFileTail(const std::wstring& source, const std::wstring& target, HMODULE module, uint32_t size);

// Makes File an executable setup: File + ".to" receives this executable's
// stub followed by File's content, File is renamed to File + ".nox" and the
// new file takes its place. False on any error (an existing File + ".nox"
// is one); File is then left as it was.
bool AttachEngineStub(const std::wstring& file);

}  // namespace kf
