#include "engine/platform/InheritedAccess.h"

#include <aclapi.h>

namespace kf {

namespace {

class TSystemNamedSecurity : public INamedSecurityCall {
public:
    DWORD SetFileSecurity(const std::wstring& path, SECURITY_INFORMATION what, PACL dacl) override {
        return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr, dacl,
                                     nullptr);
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
// folder passes on, exactly as for a file created there.
DWORD InheritFolderAccess(const std::wstring& path) {
    ACL empty{};
    if (!InitializeAcl(&empty, sizeof empty, ACL_REVISION)) return GetLastError();
    return SecurityCall().SetFileSecurity(path, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                          &empty);
}

}  // namespace kf
