#include "engine/platform/UserToken.h"

#include "engine/core/WinHandle.h"
#include "engine/platform/Platform.h"

#include <memory>
#include <optional>

namespace kf {

namespace {

UniqueHandle OpenOwnProcessToken(DWORD access) {
    UniqueHandle token;
    OpenProcessToken(GetCurrentProcess(), access, token.Receive());
    return token;
}

// The token of the calling thread when it impersonates, else the process's.
UniqueHandle OpenEffectiveToken() {
    UniqueHandle token;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.Receive())) return token;
    if (GetLastError() != ERROR_NO_TOKEN) return token;
    return OpenOwnProcessToken(TOKEN_QUERY);
}

std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) return {};
    return buffer;
}

bool LookupPrivilege(std::wstring_view name, LUID& luid) {
    return LookupPrivilegeValueW(nullptr, std::wstring(name).c_str(), &luid) != FALSE;
}

struct TSidFree {
    void operator()(PSID sid) const { FreeSid(sid); }
};

std::vector<BYTE> ReadProcessUserSid() {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_QUERY);
    std::vector<BYTE> info = token ? TokenInformation(token.Get(), TokenUser) : std::vector<BYTE>();
    if (info.empty()) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// None when the token cannot be asked.
std::optional<bool> ReadProcessElevation() {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_QUERY);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!token || !GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) return {};
    return elevation.TokenIsElevated != 0;
}

}  // namespace

std::vector<BYTE> ProcessDefaultAccessList() {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_QUERY);
    std::vector<BYTE> info = token ? TokenInformation(token.Get(), TokenDefaultDacl) : std::vector<BYTE>();
    const ACL* list = info.empty() ? nullptr : reinterpret_cast<TOKEN_DEFAULT_DACL*>(info.data())->DefaultDacl;
    if (!list) return {};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
    return std::vector<BYTE>(bytes, bytes + list->AclSize);
}

std::vector<BYTE> ProcessNewObjectSid(bool group) {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_QUERY);
    std::vector<BYTE> info = token ? TokenInformation(token.Get(), group ? TokenPrimaryGroup : TokenOwner)
                                   : std::vector<BYTE>();
    // TOKEN_OWNER and TOKEN_PRIMARY_GROUP both hold just the SID.
    PSID sid = info.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(info.data())->Owner;
    if (!sid) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// The process's own token keeps its user and its elevation for the life of
// the process: each is read from it once (a read that failed is tried
// again), where each read was a round of token requests.
std::vector<BYTE> ProcessUserSid() {
    static const std::vector<BYTE> sid = ReadProcessUserSid();
    return sid.empty() ? ReadProcessUserSid() : sid;
}

bool IsProcessElevated() {
    static const std::optional<bool> elevated = ReadProcessElevation();
    return elevated ? *elevated : ReadProcessElevation().value_or(false);
}


std::wstring GetUserOrDomainName(bool wantUser) {
    std::vector<BYTE> sid = ProcessUserSid();
    if (sid.empty()) return {};
    DWORD nameLength = 0, domainLength = 0;
    SID_NAME_USE use;
    LookupAccountSidW(nullptr, sid.data(), nullptr, &nameLength, nullptr, &domainLength, &use);
    std::wstring name(nameLength, L'\0'), domain(domainLength, L'\0');
    if (!LookupAccountSidW(nullptr, sid.data(), name.data(), &nameLength, domain.data(), &domainLength, &use))
        return {};
    name.resize(nameLength);
    domain.resize(domainLength);
    return wantUser ? name : domain;
}

bool IsBuiltinGroupMember(DWORD rid) {
    UniqueHandle token = OpenEffectiveToken();
    std::vector<BYTE> info = token ? TokenInformation(token.Get(), TokenGroups) : std::vector<BYTE>();
    if (info.empty()) return false;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID raw = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, rid, 0, 0, 0, 0, 0, 0, &raw)) return false;
    std::unique_ptr<void, TSidFree> group(raw);
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(info.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, group.get())) return true;
    return false;
}

bool IsAdministratorsMember() { return IsBuiltinGroupMember(DOMAIN_ALIAS_RID_ADMINS); }
bool IsUsersMember() { return IsBuiltinGroupMember(DOMAIN_ALIAS_RID_USERS); }
bool IsGuestsMember() { return IsBuiltinGroupMember(DOMAIN_ALIAS_RID_GUESTS); }
bool IsPowerUsersMember() { return IsBuiltinGroupMember(DOMAIN_ALIAS_RID_POWER_USERS); }

bool IsAdministrator() {
    // Under user account control a filtered administrator token does not count.
    if (!IsAdministratorsMember()) return false;
    return ReadVersionRecord().major < 6 || IsProcessElevated();
}

bool SetTokenPrivilege(std::wstring_view name, bool enable) {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    TOKEN_PRIVILEGES wanted{1, {{{}, enable ? DWORD(SE_PRIVILEGE_ENABLED) : 0}}};
    if (!token || !LookupPrivilege(name, wanted.Privileges[0].Luid)) return false;
    // AdjustTokenPrivileges succeeds with ERROR_NOT_ALL_ASSIGNED for a privilege the token lacks.
    return AdjustTokenPrivileges(token.Get(), FALSE, &wanted, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
}

TScopedPrivilege::TScopedPrivilege(std::wstring_view name) {
    UniqueHandle token = OpenOwnProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
    TOKEN_PRIVILEGES wanted{1, {{{}, SE_PRIVILEGE_ENABLED}}};
    if (!token || !LookupPrivilege(name, wanted.Privileges[0].Luid)) return;
    DWORD size = sizeof previous_;
    if (!AdjustTokenPrivileges(token.Get(), FALSE, &wanted, sizeof previous_, &previous_, &size)) return;
    enabled_ = GetLastError() == ERROR_SUCCESS;
    token_ = std::move(token);
}

// Putting the privilege back sets the last error, on success too: the
// error of what the scope held, read after it, stays as that call left it.
TScopedPrivilege::~TScopedPrivilege() {
    if (!token_) return;
    const DWORD error = GetLastError();
    AdjustTokenPrivileges(token_.Get(), FALSE, &previous_, 0, nullptr, nullptr);
    SetLastError(error);
}

}  // namespace kf
