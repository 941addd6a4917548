#pragma once
// The Windows Installer runner: "Apply Changes" and "Apply Patch" hand a
// package (".msi") or patch (".msp") to Windows Installer on a worker
// thread and wait for it. The thread prepares the package, writes the
// property file its custom actions read, repairs the product's source
// lists, sends Windows Installer's log into the trace file, takes its
// messages and progress, runs it (again while another installation holds
// the installer) with the shortcut step before and after, and reports the
// outcome.
#include <windows.h>

#include "engine/platform/Platform.h"

#include <string>

namespace kf {

struct TMsiRunRequest {
    bool PatchMode = false;
    std::wstring PackagePath;
    std::wstring WorkingFile;   // empty: the current folder stays
    std::wstring Variables;     // comma text: name, value, ...
    std::wstring ExtraList;     // comma text, carried along
    std::wstring Properties;    // comma text: name, value, ...
    std::wstring ProductCode;   // in braces
    bool Install = true;
    bool Advertise = false;     // implies Install
    std::wstring InstallLocation;
    std::wstring DataDir;       // the setup's data folder
    std::wstring MediaDir;      // the patch's media folder
    HWND PageWindow = nullptr;  // owner of Windows Installer's message boxes
};

// Results of RunMsiThreadAndWait.
inline constexpr int kMsiRunFailed = -1;
inline constexpr int kMsiRunCancelledFailed = 0;
inline constexpr int kMsiRunSucceeded = 1;
inline constexpr int kMsiRunRebootNeeded = 2;

// Starts the runner and waits (processing messages); ErrorText describes a
// failure. After a cancel the run reports 0 when it failed.
int RunMsiThreadAndWait(const TMsiRunRequest& request, std::wstring& errorText);

// How long the runner waits before it asks again while another
// installation is in progress (tests shorten it).
void SetMsiBusyRetryInterval(DWORD milliseconds);

// A removal on the Windows NT platform runs through the installer's command
// line; on Windows 9x the package is removed in a session of its own.
bool RemovesThroughCommandLine(const TVersionRecord& record);
// Where the runner reads the system's version record (tests pretend other
// systems); returns the previous reader.
using TVersionRecordReader = TVersionRecord (*)();
TVersionRecordReader SetMsiVersionRecordReader(TVersionRecordReader reader);

}  // namespace kf
