#pragma once
// The security of one named object or handle for the security library:
// owner, primary group, access list (DACL), audit list (SACL) and the
// protection of both lists against inheritance. Failures are recorded on
// the object (TIBasic). The lists read are cached: a list writes itself
// back through this object.
#include "engine/core/WinHandle.h"
#include "engine/platform/AccessList.h"

#include <windows.h>

#include <aclapi.h>

#include <optional>
#include <string>

namespace kf {

class TISecurityObject : public TIBasic {
public:
    // Object type 0 or neither name nor handle (or a name for a kernel
    // object) give an invalid object (87); the Windows 9x family offers only
    // files and printers (120).
    TISecurityObject(bool valid, DWORD code, std::wstring text, SE_OBJECT_TYPE type, std::wstring name,
                     HANDLE handle);

    SE_OBJECT_TYPE GetTargetType() const { return type_; }
    const std::wstring& GetTargetName() const { return name_; }
    HANDLE GetTargetHandle() const { return handle_; }

    IAccount GetOwner();
    bool SetOwner(const IAccount& account);
    IAccount GetGroup();
    bool SetGroup(const IAccount& account);
    IAcl GetDacl();
    // Writes the list (a null list writes a null DACL) and, when Protect is
    // given, the list's protection against inheritance with it.
    bool SetDacl(const IAcl& list, std::optional<bool> protect = std::nullopt);
    IAcl GetSacl();
    bool SetSacl(const IAcl& list, std::optional<bool> protect = std::nullopt);
    bool GetDaclProtected();
    bool SetDaclProtected(bool protect);
    bool GetSaclProtected();
    bool SetSaclProtected(bool protect);

    // The whole descriptor with the parts What, as the system gives it (its
    // control bits included), for a caller that writes it back unchanged.
    bool ReadDescriptor(SECURITY_INFORMATION what, TLocalMemory& descriptor);
    // Writes the parts What of a descriptor as they stand; open handles only.
    bool WriteDescriptor(SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);

private:
    friend class TIAcl;
    struct TRead;
    DWORD ReadSecurity(SECURITY_INFORMATION what, TRead& read);
    DWORD WriteSecurity(SECURITY_INFORMATION what, PSID owner, PSID group, const ACL* dacl, const ACL* sacl,
                        std::optional<bool> daclProtect, std::optional<bool> saclProtect);
    IAccount ReadAccount(SECURITY_INFORMATION what);
    IAcl ReadList(SECURITY_INFORMATION what);
    bool WriteListAs(const IAcl& list, SECURITY_INFORMATION what, std::optional<bool> protect);
    bool ReadProtection(SECURITY_INFORMATION what, SECURITY_DESCRIPTOR_CONTROL bit);
    bool WriteProtection(SECURITY_INFORMATION what, bool protect);
    // A cached list's own write.
    bool WriteList(TIAcl& list);
    void Forget(const TIAcl* list);

    SE_OBJECT_TYPE type_;
    std::wstring name_;
    HANDLE handle_;
    // Not counted: each cached list holds this object alive.
    TIAcl* cachedDacl_ = nullptr;
    TIAcl* cachedSacl_ = nullptr;
};

// The security object of a named object (or of an open handle when Name
// is empty).
ISecurityObject SecurityObjectOf(SE_OBJECT_TYPE type, std::wstring name, HANDLE handle = nullptr);
ISecurityObject InvalidSecurityObject(DWORD code, std::wstring text = {});

}  // namespace kf
