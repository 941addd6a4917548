#pragma once
// Owner and access list edits of one named object (a file, folder,
// registry key, share, service or printer) in terms of permission kinds,
// over the security library's objects and lists. An object is read when it
// is created; edits collect until Apply writes them. Failures raise
// EOSError with the system's code; a failed edit leaves the list as it was.
#include "engine/platform/SecurityObject.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kf {

// The 64-bit registry view's keys (the toolchain's headers stop at the 32-bit one).
constexpr SE_OBJECT_TYPE kRegistryWow64Key64 = SE_OBJECT_TYPE(13);

enum TPermissionKind { pkRead, pkWrite, pkExecute, pkFull };
using TPermissionKinds = BYTE;  // bits by TPermissionKind
constexpr TPermissionKinds PermissionKind(TPermissionKind kind) { return TPermissionKinds(1u << kind); }

class TSecurityObject {
public:
    // Reads the object's access list; EOSError when it cannot be read.
    TSecurityObject(std::wstring name, SE_OBJECT_TYPE type);
    virtual ~TSecurityObject() = default;
    TSecurityObject(const TSecurityObject&) = delete;
    TSecurityObject& operator=(const TSecurityObject&) = delete;

    SE_OBJECT_TYPE GetObjectType() const { return object_->GetTargetType(); }
    const std::wstring& GetObjectName() const { return object_->GetTargetName(); }
    // The owner's account name (its SID text when the system cannot name it).
    std::wstring GetOwnerName();
    void SetOwner(const IAccount& account);
    // Replaces every entry of Account by at most one deny entry, first, and
    // one allow entry, before the inherited entries. A null account changes
    // no entry (the list is still written).
    void SetAccountAces(const IAccount& account, DWORD allowMask, DWORD denyMask, BYTE aceFlags);
    // Takes every restriction this object set: an empty list that inherits
    // from the parent, or the object kind's default list. Never a null list.
    void ClearDacl();
    // Writes what is pending; on failure it stays pending.
    void Apply();
    // The list that Apply writes (or wrote last).
    const IAcl& CurrentDacl() const { return dacl_; }

protected:
    // The list a reset writes for objects that inherit nothing; none for
    // those that inherit from a parent.
    virtual std::optional<std::wstring> DefaultDaclSddl() const { return std::nullopt; }
    // The list of the object's kind that stands in when a reset that
    // inherits leaves the object without entries (its parent passes none
    // down): without it only the owner could open the object.
    virtual std::optional<std::wstring> NothingInheritedDaclSddl() const { return std::nullopt; }

private:
    void FallBackWhenNothingInherited();

    ISecurityObject object_;
    IAcl dacl_;
    IAccount newOwner_;
    SECURITY_INFORMATION pending_ = 0;
    std::optional<bool> protect_;
};

class TSuccessorSecurityObject : public TSecurityObject {
public:
    using TSecurityObject::TSecurityObject;
    // The access mask of a kind, to allow or to deny; 0 for no kind.
    virtual DWORD AccessMask(TPermissionKind kind, bool deny) const = 0;
    // The kinds' masks ORed; nothing happens when both are 0.
    void SetAccessEx(const IAccount& account, TPermissionKinds allow, TPermissionKinds deny, bool containerInherit,
                     bool objectInherit, bool inheritOnly, bool noPropagate);
    void SetAccess(const IAccount& account, TPermissionKinds allow, TPermissionKinds deny);
    // Full, inherited by sub-containers and objects.
    void GrantFullAccess(const IAccount& account);
};

class TFileSecurityObject : public TSuccessorSecurityObject {
public:
    explicit TFileSecurityObject(std::wstring name) : TSuccessorSecurityObject(std::move(name), SE_FILE_OBJECT) {}
    DWORD AccessMask(TPermissionKind kind, bool deny) const override;

protected:
    using TSuccessorSecurityObject::TSuccessorSecurityObject;
    std::optional<std::wstring> NothingInheritedDaclSddl() const override;
};

class TDirecotrySecurityObject : public TFileSecurityObject {
public:
    using TFileSecurityObject::TFileSecurityObject;
};

class TRegistrySecurityObject : public TDirecotrySecurityObject {
public:
    explicit TRegistrySecurityObject(std::wstring name, SE_OBJECT_TYPE type = SE_REGISTRY_KEY)
        : TDirecotrySecurityObject(std::move(name), type) {}
    DWORD AccessMask(TPermissionKind kind, bool deny) const override;

protected:
    std::optional<std::wstring> NothingInheritedDaclSddl() const override;
};

class TRegistryWow64Key64SecurityObject : public TRegistrySecurityObject {
public:
    explicit TRegistryWow64Key64SecurityObject(std::wstring name)
        : TRegistrySecurityObject(std::move(name), kRegistryWow64Key64) {}
};

class TShareSecurityObject : public TDirecotrySecurityObject {
public:
    explicit TShareSecurityObject(std::wstring name) : TDirecotrySecurityObject(std::move(name), SE_LMSHARE) {}
    DWORD AccessMask(TPermissionKind kind, bool deny) const override;

protected:
    std::optional<std::wstring> DefaultDaclSddl() const override;
};

class TServiceSecurityObject : public TFileSecurityObject {
public:
    explicit TServiceSecurityObject(std::wstring name) : TFileSecurityObject(std::move(name), SE_SERVICE) {}
    DWORD AccessMask(TPermissionKind kind, bool deny) const override;

protected:
    std::optional<std::wstring> DefaultDaclSddl() const override;
};

class TPrinterSecurityObject : public TFileSecurityObject {
public:
    explicit TPrinterSecurityObject(std::wstring name) : TFileSecurityObject(std::move(name), SE_PRINTER) {}
    DWORD AccessMask(TPermissionKind kind, bool deny) const override;

protected:
    std::optional<std::wstring> DefaultDaclSddl() const override;
};

// Everyone (S-1-1-0) and Authenticated Users (S-1-5-11).
IAccount EveryoneAccount();
IAccount AuthenticatedUsersAccount();
// "SYSTEM\name" looks the name up on SYSTEM, a plain name locally.
IAccount AccountOfText(std::wstring_view text);
// A registry path with its root written as a name (HKLM, HKEY_CURRENT_USER,
// ...) in the form the named-object security calls take (MACHINE\...).
std::wstring RegistryPathToObjectName(std::wstring_view path);

}  // namespace kf
