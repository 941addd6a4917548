#include "engine/platform/InheritedAccess.h"

#include "engine/platform/UserToken.h"

#include <aclapi.h>

#include <vector>

namespace kf {

namespace {

class TSystemNamedSecurity : public INamedSecurityCall {
public:
    DWORD SetFileSecurity(const std::wstring& path, SECURITY_INFORMATION what, PACL dacl) override {
        return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr, dacl,
                                     nullptr);
    }
    DWORD CountFileEntries(const std::wstring& path, DWORD& count) override {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const DWORD status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                   nullptr, &dacl, nullptr, &descriptor);
        if (status == ERROR_SUCCESS) count = dacl ? dacl->AceCount : MAXDWORD;
        LocalFree(descriptor);
        return status;
    }
};

INamedSecurityCall* replacedCall = nullptr;

INamedSecurityCall& SecurityCall() {
    static TSystemNamedSecurity system;
    return replacedCall ? *replacedCall : system;
}

}  // namespace

void SetNamedSecurityCall(INamedSecurityCall* call) { replacedCall = call; }

// An empty list that is not protected: the system fills it with what the
// folder passes on, exactly as for a file created there. Where the folder
// passes nothing on, that leaves the file with no entry at all, which no
// one could open: a file created there gets the token's default list, and
// so does this one. A file left without entries is a failure.
DWORD InheritFolderAccess(const std::wstring& path) {
    INamedSecurityCall& call = SecurityCall();
    const SECURITY_INFORMATION inherited = DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return GetLastError();
    DWORD count = 0;
    if (DWORD status = call.SetFileSecurity(path, inherited, &empty)) return status;
    if (DWORD status = call.CountFileEntries(path, count)) return status;
    if (count > 0) return ERROR_SUCCESS;
    std::vector<BYTE> fallback = ProcessDefaultAccessList();
    if (fallback.empty() || reinterpret_cast<ACL*>(fallback.data())->AceCount == 0) return ERROR_INVALID_ACL;
    return call.SetFileSecurity(path, inherited, reinterpret_cast<ACL*>(fallback.data()));
}

}  // namespace kf
