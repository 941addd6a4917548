#include "engine/platform/SecurityObject.h"

#include "engine/core/WinHandle.h"
#include "engine/platform/OsVersion.h"

namespace kf {

struct TISecurityObject::TRead {
    PSID Owner = nullptr;
    PSID Group = nullptr;
    PACL Dacl = nullptr;
    PACL Sacl = nullptr;
    TLocalMemory Descriptor;
};

TISecurityObject::TISecurityObject(bool valid, DWORD code, std::wstring text, SE_OBJECT_TYPE type, std::wstring name,
                                   HANDLE handle)
    : TIBasic(valid, code, std::move(text)), type_(type), name_(std::move(name)), handle_(handle) {
    if (!valid) return;
    bool named = !name_.empty();
    if (type == SE_UNKNOWN_OBJECT_TYPE || handle_ == INVALID_HANDLE_VALUE || (!named && !handle_) ||
        (named && type == SE_KERNEL_OBJECT))
        MakeInvalid(ERROR_INVALID_PARAMETER);
    else if (!RunningWinNt())
        MakeInvalid(ERROR_CALL_NOT_IMPLEMENTED);
}

DWORD TISecurityObject::ReadSecurity(SECURITY_INFORMATION what, TRead& read) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = name_.empty()
                      ? GetSecurityInfo(handle_, type_, what, &read.Owner, &read.Group, &read.Dacl, &read.Sacl,
                                        &descriptor)
                      : GetNamedSecurityInfoW(name_.c_str(), type_, what, &read.Owner, &read.Group, &read.Dacl,
                                              &read.Sacl, &descriptor);
    read.Descriptor.Reset(descriptor);
    return error;
}

DWORD TISecurityObject::WriteSecurity(SECURITY_INFORMATION what, PSID owner, PSID group, const ACL* dacl,
                                      const ACL* sacl, std::optional<bool> daclProtect,
                                      std::optional<bool> saclProtect) {
    // A protection wish without its list writes the current list back with it.
    TRead current;
    if (daclProtect && !(what & DACL_SECURITY_INFORMATION)) {
        if (ReadSecurity(DACL_SECURITY_INFORMATION, current) == ERROR_SUCCESS) {
            what |= DACL_SECURITY_INFORMATION;
            dacl = current.Dacl;
        } else {
            daclProtect.reset();
        }
    }
    TRead currentSacl;
    if (saclProtect && !(what & SACL_SECURITY_INFORMATION)) {
        if (ReadSecurity(SACL_SECURITY_INFORMATION, currentSacl) == ERROR_SUCCESS) {
            what |= SACL_SECURITY_INFORMATION;
            sacl = currentSacl.Sacl;
        } else {
            saclProtect.reset();
        }
    }
    if (daclProtect) what |= *daclProtect ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
    if (saclProtect) what |= *saclProtect ? PROTECTED_SACL_SECURITY_INFORMATION : UNPROTECTED_SACL_SECURITY_INFORMATION;
    PACL daclArg = const_cast<PACL>(dacl), saclArg = const_cast<PACL>(sacl);
    if (name_.empty()) return SetSecurityInfo(handle_, type_, what, owner, group, daclArg, saclArg);
    return SetNamedSecurityInfoW(name_.data(), type_, what, owner, group, daclArg, saclArg);
}

IAccount TISecurityObject::ReadAccount(SECURITY_INFORMATION what) {
    if (!CheckValid()) return InvalidAccount(GetErrorCode(), GetErrorText());
    TRead read;
    if (DWORD error = ReadSecurity(what, read)) {
        SetErrorCode(error);
        return InvalidAccount(error);
    }
    PSID sid = what == OWNER_SECURITY_INFORMATION ? read.Owner : read.Group;
    return sid ? AccountBySid(sid) : InvalidAccount(ERROR_INVALID_SID);
}

IAccount TISecurityObject::GetOwner() { return ReadAccount(OWNER_SECURITY_INFORMATION); }
IAccount TISecurityObject::GetGroup() { return ReadAccount(GROUP_SECURITY_INFORMATION); }

bool TISecurityObject::SetOwner(const IAccount& account) {
    if (!CheckValid()) return false;
    if (!account || !account->GetSid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    return SetErrorCode(WriteSecurity(OWNER_SECURITY_INFORMATION, account->GetSid(), nullptr, nullptr, nullptr, {}, {}));
}

bool TISecurityObject::SetGroup(const IAccount& account) {
    if (!CheckValid()) return false;
    if (!account || !account->GetSid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    return SetErrorCode(WriteSecurity(GROUP_SECURITY_INFORMATION, nullptr, account->GetSid(), nullptr, nullptr, {}, {}));
}

IAcl TISecurityObject::ReadList(SECURITY_INFORMATION what) {
    TIAcl*& cached = what == DACL_SECURITY_INFORMATION ? cachedDacl_ : cachedSacl_;
    if (!CheckValid()) return std::make_shared<TIAcl>(false, GetErrorCode(), GetErrorText(), nullptr);
    if (cached) return std::static_pointer_cast<TIAcl>(cached->shared_from_this());
    TRead read;
    if (DWORD error = ReadSecurity(what, read)) {
        SetErrorCode(error);
        return std::make_shared<TIAcl>(false, error, std::wstring(), nullptr);
    }
    IAcl list = AclOf(what == DACL_SECURITY_INFORMATION ? read.Dacl : read.Sacl,
                      std::static_pointer_cast<TISecurityObject>(shared_from_this()));
    if (list->GetValid()) cached = list.get();
    return list;
}

IAcl TISecurityObject::GetDacl() { return ReadList(DACL_SECURITY_INFORMATION); }
IAcl TISecurityObject::GetSacl() { return ReadList(SACL_SECURITY_INFORMATION); }

bool TISecurityObject::WriteListAs(const IAcl& list, SECURITY_INFORMATION what, std::optional<bool> protect) {
    if (!CheckValid()) return false;
    if (!list || !list->GetValid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    bool dacl = what == DACL_SECURITY_INFORMATION;
    const ACL* buffer = list->GetAclBuffer();
    DWORD error = WriteSecurity(what, nullptr, nullptr, dacl ? buffer : nullptr, dacl ? nullptr : buffer,
                                dacl ? protect : std::nullopt, dacl ? std::nullopt : protect);
    if (!SetErrorCode(error)) return false;
    TIAcl*& cached = dacl ? cachedDacl_ : cachedSacl_;
    if (cached != list.get()) {
        if (cached) cached->owner_.reset();
        cached = list.get();
        list->owner_ = std::static_pointer_cast<TISecurityObject>(shared_from_this());
    }
    list->modified_ = false;
    return true;
}

bool TISecurityObject::SetDacl(const IAcl& list, std::optional<bool> protect) {
    return WriteListAs(list, DACL_SECURITY_INFORMATION, protect);
}

bool TISecurityObject::SetSacl(const IAcl& list, std::optional<bool> protect) {
    return WriteListAs(list, SACL_SECURITY_INFORMATION, protect);
}

bool TISecurityObject::WriteList(TIAcl& list) {
    if (!CheckValid()) return false;
    bool dacl = &list == cachedDacl_;
    if (!dacl && &list != cachedSacl_) return true;
    const ACL* buffer = list.GetAclBuffer();
    return SetErrorCode(WriteSecurity(dacl ? DACL_SECURITY_INFORMATION : SACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      dacl ? buffer : nullptr, dacl ? nullptr : buffer, {}, {}));
}

void TISecurityObject::Forget(const TIAcl* list) {
    if (cachedDacl_ == list) cachedDacl_ = nullptr;
    if (cachedSacl_ == list) cachedSacl_ = nullptr;
}

bool TISecurityObject::ReadProtection(SECURITY_INFORMATION what, SECURITY_DESCRIPTOR_CONTROL bit) {
    if (!CheckValid()) return false;
    TRead read;
    if (DWORD error = ReadSecurity(what, read)) return SetErrorCode(error);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(read.Descriptor.Get(), &control, &revision)) return SetErrorCode(GetLastError());
    return (control & bit) != 0;
}

bool TISecurityObject::WriteProtection(SECURITY_INFORMATION what, bool protect) {
    if (!CheckValid()) return false;
    std::optional<bool> wish = protect;
    bool dacl = what == DACL_SECURITY_INFORMATION;
    return SetErrorCode(WriteSecurity(0, nullptr, nullptr, nullptr, nullptr, dacl ? wish : std::nullopt,
                                      dacl ? std::nullopt : wish));
}

bool TISecurityObject::GetDaclProtected() { return ReadProtection(DACL_SECURITY_INFORMATION, SE_DACL_PROTECTED); }
bool TISecurityObject::GetSaclProtected() { return ReadProtection(SACL_SECURITY_INFORMATION, SE_SACL_PROTECTED); }
bool TISecurityObject::SetDaclProtected(bool protect) { return WriteProtection(DACL_SECURITY_INFORMATION, protect); }
bool TISecurityObject::SetSaclProtected(bool protect) { return WriteProtection(SACL_SECURITY_INFORMATION, protect); }

bool TISecurityObject::ReadDescriptor(SECURITY_INFORMATION what, TLocalMemory& descriptor) {
    if (!CheckValid()) return false;
    TRead read;
    DWORD error = ReadSecurity(what, read);
    descriptor = std::move(read.Descriptor);
    return SetErrorCode(error);
}

bool TISecurityObject::WriteDescriptor(SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
    if (!CheckValid()) return false;
    if (!name_.empty()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    return SetErrorCode(SetKernelObjectSecurity(handle_, what, descriptor) ? ERROR_SUCCESS : GetLastError());
}

ISecurityObject SecurityObjectOf(SE_OBJECT_TYPE type, std::wstring name, HANDLE handle) {
    return std::make_shared<TISecurityObject>(true, 0, std::wstring(), type, std::move(name), handle);
}

ISecurityObject InvalidSecurityObject(DWORD code, std::wstring text) {
    return std::make_shared<TISecurityObject>(false, code, std::move(text), SE_UNKNOWN_OBJECT_TYPE, std::wstring(),
                                              nullptr);
}

}  // namespace kf
