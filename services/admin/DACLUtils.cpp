#include "services/admin/DACLUtils.h"

#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/SystemError.h"

#include <sddl.h>

#include <array>
#include <vector>

namespace kf {

namespace {

// Allow and deny masks of Read, Write, Execute, Full.
using TKindMasks = std::array<DWORD, 4>;
constexpr TKindMasks kFileAllow = {GENERIC_READ, GENERIC_WRITE, GENERIC_EXECUTE, GENERIC_ALL};
constexpr TKindMasks kFileDeny = {GENERIC_READ, 0x116, GENERIC_EXECUTE, GENERIC_ALL};
constexpr TKindMasks kKeyAllow = {KEY_READ, 0x30006, KEY_READ, KEY_ALL_ACCESS};
constexpr TKindMasks kKeyDeny = {KEY_READ, 0xD0006, 0, KEY_ALL_ACCESS};
constexpr TKindMasks kShare = {0x1200A9, 0x1301BF, 0x1200A9, 0x1F01FF};
constexpr TKindMasks kServiceAllow = {GENERIC_READ, GENERIC_WRITE, GENERIC_EXECUTE, SERVICE_ALL_ACCESS};
constexpr TKindMasks kServiceDeny = {GENERIC_READ, 0x2, 0x170, SERVICE_ALL_ACCESS};
constexpr TKindMasks kPrinter = {0x20008, 0x20008, 0x20008, 0xF000C};

DWORD MaskOf(const TKindMasks& masks, TPermissionKind kind) {
    return kind >= pkRead && kind <= pkFull ? masks[kind] : 0;
}

DWORD KindsMask(const TSuccessorSecurityObject& object, TPermissionKinds kinds, bool deny) {
    DWORD mask = 0;
    for (int kind = pkRead; kind <= pkFull; ++kind)
        if (kinds & PermissionKind(TPermissionKind(kind))) mask |= object.AccessMask(TPermissionKind(kind), deny);
    return mask;
}

[[noreturn]] void RaiseRecorded(TIBasic& object) {
    throw EOSError(object.GetErrorCode() ? object.GetErrorCode() : ERROR_INVALID_FUNCTION);
}

// The access list of a descriptor in the system's descriptor language.
IAcl AclOfSddl(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        RaiseLastOSError();
    TLocalMemory owned(descriptor);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) RaiseLastOSError();
    return AclOf(present ? dacl : nullptr, nullptr);
}

struct TRootName {
    std::wstring_view Written, ObjectName;
};
constexpr TRootName kRootNames[] = {
    {L"HKEY_CURRENT_USER", L"CURRENT_USER"}, {L"HKEY_LOCAL_MACHINE", L"MACHINE"},
    {L"HKEY_USERS", L"USERS"},               {L"HKEY_CLASSES_ROOT", L"CLASSES_ROOT"},
    {L"HKEY_CURRENT_CONFIG", L"CURRENT_CONFIG"}, {L"HKCU", L"CURRENT_USER"},
    {L"HKLM", L"MACHINE"},                   {L"HKU", L"USERS"},
    {L"HKCR", L"CLASSES_ROOT"},              {L"HKCC", L"CURRENT_CONFIG"},
};

}  // namespace

TSecurityObject::TSecurityObject(std::wstring name, SE_OBJECT_TYPE type)
    : object_(SecurityObjectOf(type, std::move(name))) {
    IAcl read = object_->GetDacl();
    if (!read->GetValid()) RaiseRecorded(*read);
    // Edits work on a copy: the object's list stays as read until Apply.
    dacl_ = AclOf(read->GetAclBuffer(), nullptr);
}

std::wstring TSecurityObject::GetOwnerName() {
    IAccount owner = newOwner_ ? newOwner_ : object_->GetOwner();
    if (!owner->GetValid()) RaiseRecorded(*owner);
    std::wstring name = owner->GetName();
    return owner->GetValid() ? name : SidToText(owner->GetSid(), owner->GetSidLength());
}

void TSecurityObject::SetOwner(const IAccount& account) {
    if (!account || !account->GetSid()) throw EOSError(account ? account->GetErrorCode() : ERROR_INVALID_PARAMETER);
    newOwner_ = account;
    pending_ |= OWNER_SECURITY_INFORMATION;
}

void TSecurityObject::SetAccountAces(const IAccount& account, DWORD allowMask, DWORD denyMask, BYTE aceFlags) {
    pending_ |= DACL_SECURITY_INFORMATION;
    if (!account) return;
    if (!account->GetSid()) RaiseRecorded(*account);
    IAcl edited = AclOf(dacl_->GetAclBuffer(), nullptr);
    edited->MakePresent();
    edited->RemoveAccount(account);
    if (denyMask && edited->Insert(NewAce(account, denyMask, ACCESS_DENIED_ACE_TYPE, aceFlags), 0) < 0)
        RaiseRecorded(*edited);
    if (allowMask &&
        edited->Insert(NewAce(account, allowMask, ACCESS_ALLOWED_ACE_TYPE, aceFlags), edited->FirstInheritedIndex()) < 0)
        RaiseRecorded(*edited);
    dacl_ = edited;
}

void TSecurityObject::ClearDacl() {
    std::optional<std::wstring> sddl = DefaultDaclSddl();
    IAcl cleared = sddl ? AclOfSddl(*sddl) : NewAcl();
    cleared->MakePresent();
    dacl_ = cleared;
    // An object that inherits gets its parent's entries again.
    if (!sddl) protect_ = false;
    pending_ |= DACL_SECURITY_INFORMATION;
}

void TSecurityObject::Apply() {
    if (pending_ & OWNER_SECURITY_INFORMATION) {
        if (!object_->SetOwner(newOwner_)) RaiseRecorded(*object_);
        pending_ &= ~OWNER_SECURITY_INFORMATION;
    }
    if (pending_ & DACL_SECURITY_INFORMATION) {
        IAcl written = AclOf(dacl_->GetAclBuffer(), nullptr);
        if (!object_->SetDacl(written, protect_)) RaiseRecorded(*object_);
        const bool inheritsOnly = protect_ == false && written->GetCount() == 0;
        pending_ &= ~DACL_SECURITY_INFORMATION;
        protect_.reset();
        if (inheritsOnly) FallBackWhenNothingInherited();
    }
}

void TSecurityObject::FallBackWhenNothingInherited() {
    std::optional<std::wstring> sddl = NothingInheritedDaclSddl();
    if (!sddl) return;
    // Read afresh: the object's own list is the one just written.
    IAcl now = SecurityObjectOf(GetObjectType(), GetObjectName())->GetDacl();
    if (!now->GetValid() || (now->IsPresent() && now->GetCount() > 0)) return;
    dacl_ = AclOfSddl(*sddl);
    if (!object_->SetDacl(AclOf(dacl_->GetAclBuffer(), nullptr))) RaiseRecorded(*object_);
}

void TSuccessorSecurityObject::SetAccessEx(const IAccount& account, TPermissionKinds allow, TPermissionKinds deny,
                                           bool containerInherit, bool objectInherit, bool inheritOnly,
                                           bool noPropagate) {
    BYTE flags = (containerInherit ? CONTAINER_INHERIT_ACE : 0) | (objectInherit ? OBJECT_INHERIT_ACE : 0) |
                 (inheritOnly ? INHERIT_ONLY_ACE : 0) | (noPropagate ? NO_PROPAGATE_INHERIT_ACE : 0);
    DWORD allowMask = KindsMask(*this, allow, false), denyMask = KindsMask(*this, deny, true);
    if (allowMask == 0 && denyMask == 0) return;
    SetAccountAces(account, allowMask, denyMask, flags);
}

void TSuccessorSecurityObject::SetAccess(const IAccount& account, TPermissionKinds allow, TPermissionKinds deny) {
    SetAccessEx(account, allow, deny, false, false, false, false);
}

void TSuccessorSecurityObject::GrantFullAccess(const IAccount& account) {
    SetAccountAces(account, AccessMask(pkFull, false), 0, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

DWORD TFileSecurityObject::AccessMask(TPermissionKind kind, bool deny) const {
    return MaskOf(deny ? kFileDeny : kFileAllow, kind);
}

DWORD TRegistrySecurityObject::AccessMask(TPermissionKind kind, bool deny) const {
    return MaskOf(deny ? kKeyDeny : kKeyAllow, kind);
}

DWORD TShareSecurityObject::AccessMask(TPermissionKind kind, bool) const { return MaskOf(kShare, kind); }

// A new share's own list: everyone may read.
// The system and the administrators in full, the users reading and running,
// and the creator of what is made inside in full.
std::optional<std::wstring> TFileSecurityObject::NothingInheritedDaclSddl() const {
    return L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICIIO;FA;;;CO)";
}

// The same for a key: the users reading it.
std::optional<std::wstring> TRegistrySecurityObject::NothingInheritedDaclSddl() const {
    return L"D:(A;CI;KA;;;SY)(A;CI;KA;;;BA)(A;CI;KR;;;BU)(A;CIIO;KA;;;CO)";
}

std::optional<std::wstring> TShareSecurityObject::DefaultDaclSddl() const { return L"D:(A;;0x1200a9;;;WD)"; }

DWORD TServiceSecurityObject::AccessMask(TPermissionKind kind, bool deny) const {
    return MaskOf(deny ? kServiceDeny : kServiceAllow, kind);
}

// The list the service manager gives a new service.
std::optional<std::wstring> TServiceSecurityObject::DefaultDaclSddl() const {
    return L"D:(A;;CCLCSWRPWPDTLOCRRC;;;SY)(A;;CCDCLCSWRPWPDTLOCRSDRCWDWO;;;BA)(A;;CCLCSWLOCRRC;;;IU)"
           L"(A;;CCLCSWLOCRRC;;;SU)";
}

DWORD TPrinterSecurityObject::AccessMask(TPermissionKind kind, bool) const { return MaskOf(kPrinter, kind); }

// Everyone prints; the administrators and the system manage the printer.
std::optional<std::wstring> TPrinterSecurityObject::DefaultDaclSddl() const {
    return L"D:(A;;0x20008;;;WD)(A;;0xf000c;;;BA)(A;;0xf000c;;;SY)";
}

IAccount EveryoneAccount() { return AccountByName(L"S-1-1-0"); }
IAccount AuthenticatedUsersAccount() { return AccountByName(L"S-1-5-11"); }

IAccount AccountOfText(std::wstring_view text) {
    size_t slash = text.find(L'\\');
    if (slash == text.npos) return AccountByName(Trim(text));
    return AccountOnSystem(text.substr(0, slash), text.substr(slash + 1));
}

std::wstring RegistryPathToObjectName(std::wstring_view path) {
    std::vector<std::wstring> parts;
    for (size_t start = 0;;) {
        size_t slash = path.find(L'\\', start);
        parts.emplace_back(path.substr(start, slash == path.npos ? path.npos : slash - start));
        if (slash == path.npos) break;
        start = slash + 1;
    }
    bool replaced = false;
    for (const TRootName& root : kRootNames) {
        for (std::wstring& part : parts) {
            if (SameText(part, root.Written)) {
                part = root.ObjectName;
                replaced = true;
                break;
            }
        }
        if (replaced) break;
    }
    std::wstring joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? L"\\" : L"") + parts[i];
    return joined;
}

}  // namespace kf
