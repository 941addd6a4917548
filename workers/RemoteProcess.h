#pragma once
// Starting a process on a (remote) computer through WMI: the "Create"
// method of the Win32_Process class in the namespace root\CIMV2.
#include <string>

namespace kf {

// Asks Computer ("." or empty: this computer) to run CommandLine, connecting
// as User with Password (both empty: the caller's own credentials; User may
// be "DOMAIN\name"). Empty when the process was started; otherwise the
// text of the error the connection or the request gave, or, when the
// "Create" method refused, "ReturnValue" and its code. COM is initialised
// for the call when the thread has not done so.
std::wstring WmiCreateRemoteProcess(const std::wstring& commandLine, const std::wstring& computer,
                                    const std::wstring& user, const std::wstring& password);

}  // namespace kf
