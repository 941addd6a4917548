#pragma once
// The running Windows as the security and share library sees it: the
// version the system really reports (RtlGetVersion, which no compatibility
// shim caps), its platform family, and a version number and description.
// The library branches on the family: Windows NT or Windows 9x.
#include <windows.h>

#include <string>

namespace kf {

// What the system reports about its version.
struct TSystemVersion {
    bool Valid = false;
    DWORD PlatformId = 0;
    DWORD Major = 0;
    DWORD Minor = 0;
    DWORD Build = 0;
    // Only from the extended record: the product type and the service pack's number.
    bool Extended = false;
    BYTE ProductType = 0;
    WORD ServicePackMajor = 0;
    std::wstring ServicePackText;
};
// RtlGetVersion, else GetVersionExW with the extended and then the plain record.
TSystemVersion ReadSystemVersion();

// The system metrics the description names.
struct TOsMetrics {
    bool ServerR2 = false;     // SM_SERVERR2
    bool Starter = false;      // SM_STARTER
    bool MediaCenter = false;  // SM_MEDIACENTER
    bool X64 = false;          // the native processor is x64
};

struct TOS {
    DWORD MajorVersion = 0;
    DWORD MinorVersion = 0;
    DWORD BuildNumber = 0;
    std::wstring ServicePackText;
    bool Win9x = false;
    BYTE Win9xVersion = 0;
    bool WinNt = false;
    BYTE WinNtVersion = 0;
    // 0 "None" to 23 "Windows NT New"; see OsVersionName.
    BYTE Version = 0;
    bool X64 = false;
    DWORD ServicePack = 0;
    std::wstring Description;
};

// The name of a version number; "None" outside 0 to 23.
const wchar_t* OsVersionName(int version);
// The record of a system that reports Version and Metrics.
TOS OsRecordOf(const TSystemVersion& version, const TOsMetrics& metrics);
// The running system's record, computed once.
void GetOsVersionRecord(TOS& record);
// Whether the running system (or the record tests put in its place) is of
// the NT line.
bool RunningWinNt();
// Tests answer with another system's record; null goes back to the running one.
void OverrideOsVersionRecord(const TOS* record);

}  // namespace kf
