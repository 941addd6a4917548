#pragma once
// Giving a file the access list that a new file in its folder gets: its own
// entries go and the folder's inheritable ones apply, or, where the folder
// passes nothing on, the process token's default list. A file installed as
// a hard link keeps the list of the file it was linked from until then.
#include <windows.h>

#include <string>

namespace kf {

// A system error code, 0 on success.
DWORD InheritFolderAccess(const std::wstring& path);

// The system calls behind it (SetNamedSecurityInfoW and
// GetNamedSecurityInfoW on a file's list), replaced in tests: Wine neither
// computes inherited entries nor enforces lists.
class INamedSecurityCall {
public:
    virtual ~INamedSecurityCall() = default;
    virtual DWORD SetFileSecurity(const std::wstring& path, SECURITY_INFORMATION what, PACL dacl) = 0;
    // The number of entries of the file's list; a missing list (which
    // grants everyone everything) counts as not empty.
    virtual DWORD CountFileEntries(const std::wstring& path, DWORD& count) = 0;
};
// Null restores the real call.
void SetNamedSecurityCall(INamedSecurityCall* call);

}  // namespace kf
