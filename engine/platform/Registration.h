#pragma once
// Registering and unregistering COM servers and type libraries: the
// "Register Library" command and the native engine's self-registration.
#include <string>
#include <string_view>

namespace kf {

// By extension: ".TLB" a type library, ".EXE" a server started with
// "/regserver" or "/unregserver", anything else a library's
// DllRegisterServer or DllUnregisterServer. OLE is initialised and the
// file's folder is the current folder for the duration; any error gives false.
bool RegisterLibraryFile(std::wstring_view path, bool doRegister);
// False for a missing file; raises the OLE error when the library cannot be
// loaded or (un)registered.
bool RegisterTypeLibraryFile(std::wstring_view path, bool doRegister);
// Starts the server without waiting; raises EOSError when it cannot start.
bool RunServerRegistration(std::wstring_view exePath, bool doRegister);
// Calls the library's entry point once; true when it answers S_OK.
bool CallDllRegistration(std::wstring_view path, bool doRegister);
// Runs the system's regsvr32 on Library (quoted, then Parameters), hidden,
// in the library's folder, and waits: its exit code, -1 when it did not
// start. Called with WOW64 redirection on, which stays on for a 32-bit
// library, so that the regsvr32 of the library's own bitness runs; the
// setup's platform text is the library's meanwhile.
long RunRegsvr32(std::wstring_view library, std::wstring_view parameters);
// The system's regsvr32.exe.
std::wstring Regsvr32Path();
// Whether Path lies inside the product's folder ("TARGETDIR"), both taken
// as full paths, so that no ".." leads out of it: the only files the
// engine's own (un)registration loads.
bool IsInsideProductFolder(std::wstring_view path);

}  // namespace kf
