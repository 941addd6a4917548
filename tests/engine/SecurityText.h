#pragma once
// Owner and access list as descriptor text, for tests that compare what a
// change left on a file, folder or key; and access lists planted on folders
// for tests of the checks that refuse what others could change. Wine
// enforces no list and keeps none but what the file's mode bits say (the
// owner's entry and everyone's, with the system's added), nor an owner that
// is set: a folder "of another account" is one whose list lets everyone
// write, which Wine keeps as the mode's bits for others.
#include "engine/core/WinHandle.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/UserToken.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace kf::test {

// The descriptor's parts that Info names (by default its owner and access
// list) as descriptor text.
inline std::wstring DescriptorText(PSECURITY_DESCRIPTOR descriptor,
                                   SECURITY_INFORMATION info = OWNER_SECURITY_INFORMATION |
                                                               DACL_SECURITY_INFORMATION) {
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, info, &text, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    return result;
}

// The descriptor that Sddl (the descriptor language) writes; none when it
// is not valid.
inline TLocalMemory Descriptor(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    return TLocalMemory(descriptor);
}

// Empty when the entry's security cannot be read.
inline std::wstring FileSecurityText(const std::wstring& path,
                                     SECURITY_INFORMATION info = OWNER_SECURITY_INFORMATION |
                                                                 DACL_SECURITY_INFORMATION) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, info, nullptr, nullptr, nullptr, nullptr, &descriptor);
    TLocalMemory memory(descriptor);
    return descriptor ? DescriptorText(descriptor, info) : L"";
}

inline constexpr SECURITY_INFORMATION kListAndLabel = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;

// The list and label the run gives a file that holds its secrets for
// another process (SecretFileSecurity).
inline std::wstring SecretFileListText() {
    TSecurityDescriptor secret = SecretFileSecurity();
    return DescriptorText(secret.Attributes()->lpSecurityDescriptor, kListAndLabel);
}

// The entries of Path's list, read back, that name anyone the list in
// Expected (descriptor text) does not, and a label other than Expected's
// where one is kept; empty when there are none. "no list" when Path has
// none. Wine keeps a file's list only as its mode bits (the owner's entry
// and the system's, and everyone's when others may read) and no label:
// what a test there can read back of a file made private is that no one
// else is let in.
inline std::wstring EntriesBeyond(const std::wstring& path, const std::wstring& expected) {
    const std::wstring text = FileSecurityText(path, kListAndLabel);
    if (!text.starts_with(L"D:")) return L"no list";
    const size_t labelAt = text.find(L"S:");
    std::wstring beyond;
    for (size_t open = text.find(L'('); open < labelAt; open = text.find(L'(', open + 1)) {
        const std::wstring entry = text.substr(open, text.find(L')', open) - open + 1);
        const std::wstring sid = entry.substr(entry.rfind(L';'));  // ";SID)"
        if (expected.find(sid) == std::wstring::npos) beyond += entry;
    }
    if (labelAt != std::wstring::npos && expected.find(text.substr(labelAt)) == std::wstring::npos)
        beyond += text.substr(labelAt);
    return beyond;
}

// Gives Path the access list of Sddl (the descriptor language), protected
// from inheritance; false when it cannot.
inline bool SetAccessList(const std::wstring& path, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    const DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                              nullptr, nullptr, list, nullptr);
    LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

// A list that lets everyone write.
inline constexpr wchar_t kEveryoneMayWrite[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;WD)";

// The running process's user as a SID's text; empty when it cannot be read.
inline std::wstring UserSidText() {
    std::vector<BYTE> sid = ProcessUserSid();
    wchar_t* text = nullptr;
    if (sid.empty() || !ConvertSidToStringSidW(sid.data(), &text)) return L"";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

// A list that lets only the trusted write: the test's own user and the
// system. A test whose answer needs a folder nobody else could change gives
// it this list rather than taking what the folder it lies in passes on.
inline std::wstring OnlyTrustedMayWrite() { return L"D:P(A;OICI;FA;;;" + UserSidText() + L")(A;OICI;FA;;;SY)"; }

}  // namespace kf::test
