#pragma once
// A version record of a Windows NT system, for tests that decide by one.
#include "engine/platform/Platform.h"

namespace kf::test {

inline TVersionRecord Nt(DWORD major, DWORD minor, DWORD build, bool server = false,
                         const wchar_t* servicePack = L"") {
    TVersionRecord record;
    record.valid = true;
    record.platformId = VER_PLATFORM_WIN32_NT;
    record.major = major;
    record.minor = minor;
    record.build = build;
    record.productType = server ? VER_NT_SERVER : VER_NT_WORKSTATION;
    record.servicePackText = servicePack;
    return record;
}

}  // namespace kf::test
