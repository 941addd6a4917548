#pragma once
// Registering and unregistering COM servers and type libraries: the
// "Register Library" command and the native engine's self-registration.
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
// Whether Path lies inside the product's folder ("TARGETDIR"), both taken
// as full paths, so that no ".." leads out of it: the only files the
// engine's own (un)registration loads.
bool IsInsideProductFolder(std::wstring_view path);

}  // namespace kf
