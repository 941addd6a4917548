#pragma once
// Facts about the user of the running process, read from its access token
// (never from environment variables), and the token's privileges.
#include "engine/core/WinHandle.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The SID of the process token's user; empty when it cannot be read.
std::vector<BYTE> ProcessUserSid();
// The access list (an ACL's bytes) the process token gives a new object
// whose folder passes nothing on; empty when the token has none.
std::vector<BYTE> ProcessDefaultAccessList();
// The SID the process token gives a new object as its owner, or (Group)
// as its primary group; empty when it cannot be read.
std::vector<BYTE> ProcessNewObjectSid(bool group);
// The account name (WantUser) or domain name of the process token's user;
// empty on any error.
std::wstring GetUserOrDomainName(bool wantUser);

// The token's TokenElevation value is non-zero.
bool IsProcessElevated();
// The calling thread's token (else the process token) lists the built-in
// group S-1-5-32-Rid, deny-only entries included.
bool IsBuiltinGroupMember(DWORD rid);
bool IsAdministratorsMember();
bool IsUsersMember();
bool IsGuestsMember();
bool IsPowerUsersMember();
// Member of the administrators and, from Windows Vista on, elevated.
bool IsAdministrator();

// Enables or disables a privilege of the process token; true when the token
// holds it and the change was made.
bool SetTokenPrivilege(std::wstring_view name, bool enable);

// Enables a privilege for its lifetime and restores the earlier state after:
// an operation holds only the privileges it needs, only while it runs.
class TScopedPrivilege {
public:
    explicit TScopedPrivilege(std::wstring_view name);
    TScopedPrivilege(const TScopedPrivilege&) = delete;
    TScopedPrivilege& operator=(const TScopedPrivilege&) = delete;
    ~TScopedPrivilege();
    bool Enabled() const { return enabled_; }

private:
    UniqueHandle token_;
    TOKEN_PRIVILEGES previous_{};
    bool enabled_ = false;
};

}  // namespace kf
