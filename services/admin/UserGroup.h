#pragma once
// Local users and groups through the network management functions: create
// and delete users and groups, and add a user to groups. Built-in English
// group names are taken by their well-known SIDs, so that "Administrators"
// finds the group on a system whose groups carry translated names. Each
// operation returns the status of its main call.
#include <windows.h>

#include <lm.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf {

// The SID text of a built-in English group name (any letter case); empty
// for every other name.
std::wstring WellKnownGroupSids(std::wstring_view group);

struct TNewUser {
    std::wstring Server;  // empty: the local computer
    std::wstring UserName;
    std::wstring FullName;
    std::wstring Description;
    std::wstring Password;  // wiped by CreateLocalUser
    bool CannotChangePassword = false;
    bool PasswordNeverExpires = false;
    bool Disabled = false;
    std::vector<std::wstring> Groups;
    // A user that exists already joins the groups only when this is set:
    // a planted account must not become an administrator.
    bool AddExistingUser = false;
    // Set by CreateLocalUser: each group that could not be joined, with the
    // status of the failing call.
    std::vector<std::pair<std::wstring, NET_API_STATUS>> FailedJoins;
};

// NetUserAdd at level 2, then the groups (one that cannot be joined goes to
// FailedJoins and the next is tried). The password is wiped from the record
// and the request.
NET_API_STATUS CreateLocalUser(TNewUser& user);
// Whether the system knows a user or a local group of that name: any answer
// but "no such account" counts as one, which a run must not take for its
// own.
bool LocalUserExists(const std::wstring& server, const std::wstring& userName);
bool LocalGroupExists(const std::wstring& server, const std::wstring& groupName);
NET_API_STATUS DeleteLocalUser(const std::wstring& server, const std::wstring& userName);
NET_API_STATUS CreateLocalGroup(const std::wstring& server, const std::wstring& groupName, const std::wstring& comment);
NET_API_STATUS DeleteLocalGroup(const std::wstring& server, const std::wstring& groupName);
// 0 without a call when either name is empty; the lookup's error when the
// user's SID is unknown.
NET_API_STATUS AddUserToLocalGroup(const std::wstring& server, const std::wstring& user, const std::wstring& group);

// The network management calls; tests record them instead.
struct TNetUserApi {
    decltype(&NetUserAdd) UserAdd;
    decltype(&NetUserDel) UserDel;
    decltype(&NetLocalGroupAdd) LocalGroupAdd;
    decltype(&NetLocalGroupDel) LocalGroupDel;
    decltype(&NetLocalGroupAddMembers) LocalGroupAddMembers;
    decltype(&NetUserGetInfo) UserGetInfo;
    decltype(&NetLocalGroupGetInfo) LocalGroupGetInfo;
    decltype(&NetApiBufferFree) BufferFree;
};
// The calls in force; the system's netapi32 (loaded from the system
// folder) unless a test set others. A missing function raises EEngineError.
const TNetUserApi& NetUserApi();
// Null goes back to the system's calls. Returns the previous table.
const TNetUserApi* SetNetUserApi(const TNetUserApi* api);

}  // namespace kf
