#pragma once
// Owner and access list as descriptor text, for tests that compare what a
// change left on a file, folder or key.
#include "engine/core/WinHandle.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace kf::test {

inline std::wstring DescriptorText(PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                         &text, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    return result;
}

// Empty when the entry's security cannot be read.
inline std::wstring FileSecurityText(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, nullptr, nullptr, &descriptor);
    TLocalMemory memory(descriptor);
    return descriptor ? DescriptorText(descriptor) : L"";
}

}  // namespace kf::test
