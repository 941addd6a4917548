#include "services/admin/UserGroup.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/Accounts.h"
#include "engine/platform/SystemLibrary.h"

#include <algorithm>
#include <iterator>

namespace kf {

namespace {

struct TWellKnownGroup {
    std::wstring_view Name, Sid;
};
constexpr TWellKnownGroup kWellKnownGroups[] = {
    {L"Administrators", L"S-1-5-32-544"},
    {L"Backup Operators", L"S-1-5-32-551"},
    {L"Cryptographic Operators", L"S-1-5-32-569"},
    {L"Distributed COM Users", L"S-1-5-32-562"},
    {L"Event Log Readers", L"S-1-5-32-573"},
    {L"Guests", L"S-1-5-32-546"},
    {L"Network Configuration Operators", L"S-1-5-32-556"},
    {L"Performance Log Users", L"S-1-5-32-559"},
    {L"Performance Monitor Users", L"S-1-5-32-558"},
    {L"Power Users", L"S-1-5-32-547"},
    {L"Remote Desktop Users", L"S-1-5-32-555"},
    {L"Replicator", L"S-1-5-32-552"},
    {L"Users", L"S-1-5-32-545"},
};

template <typename Fn>
Fn Bind(const char* name) {
    Fn function = SystemFunction<Fn>(L"netapi32.dll", name);
    if (!function) throw EEngineError(std::wstring(L"The function ") + AnsiToWide(name) + L" of netapi32.dll was not found");
    return function;
}

TNetUserApi SystemNetUserApi() {
    return {Bind<decltype(&NetUserAdd)>("NetUserAdd"),
            Bind<decltype(&NetUserDel)>("NetUserDel"),
            Bind<decltype(&NetLocalGroupAdd)>("NetLocalGroupAdd"),
            Bind<decltype(&NetLocalGroupDel)>("NetLocalGroupDel"),
            Bind<decltype(&NetLocalGroupAddMembers)>("NetLocalGroupAddMembers"),
            Bind<decltype(&NetUserGetInfo)>("NetUserGetInfo"),
            Bind<decltype(&NetLocalGroupGetInfo)>("NetLocalGroupGetInfo"),
            Bind<decltype(&NetApiBufferFree)>("NetApiBufferFree")};
}

const TNetUserApi* overriddenNetUserApi = nullptr;

LPCWSTR ServerArg(const std::wstring& server) { return server.empty() ? nullptr : server.c_str(); }

// The group's local name: the well-known group's name in the system's
// language, else the name as given.
std::wstring LocalGroupName(const std::wstring& group) {
    std::wstring sid = WellKnownGroupSids(group);
    if (sid.empty()) return group;
    IAccount account = AccountByName(sid);
    std::wstring name = account->GetName();
    return account->GetValid() && !name.empty() ? name : group;
}

// Whether a lookup found the account: only NotFound says it is not there.
bool Found(NET_API_STATUS status, LPBYTE buffer, std::initializer_list<NET_API_STATUS> notFound) {
    if (buffer) NetUserApi().BufferFree(buffer);
    return std::find(notFound.begin(), notFound.end(), status) == notFound.end();
}

}  // namespace

std::wstring WellKnownGroupSids(std::wstring_view group) {
    for (const TWellKnownGroup& known : kWellKnownGroups)
        if (SameText(known.Name, group)) return std::wstring(known.Sid);
    return {};
}

const TNetUserApi& NetUserApi() {
    if (overriddenNetUserApi) return *overriddenNetUserApi;
    static const TNetUserApi api = SystemNetUserApi();
    return api;
}

const TNetUserApi* SetNetUserApi(const TNetUserApi* api) { return std::exchange(overriddenNetUserApi, api); }

NET_API_STATUS CreateLocalUser(TNewUser& user) {
    USER_INFO_2 record{};
    record.usri2_name = user.UserName.data();
    record.usri2_password = user.Password.data();
    record.usri2_priv = USER_PRIV_USER;
    record.usri2_comment = user.Description.data();
    record.usri2_flags = UF_SCRIPT | (user.CannotChangePassword ? UF_PASSWD_CANT_CHANGE : 0) |
                         (user.PasswordNeverExpires ? UF_DONT_EXPIRE_PASSWD : 0) |
                         (user.Disabled ? UF_ACCOUNTDISABLE : 0);
    record.usri2_full_name = user.FullName.data();
    record.usri2_acct_expires = TIMEQ_FOREVER;
    NET_API_STATUS status = NERR_Success;
    try {
        status = NetUserApi().UserAdd(ServerArg(user.Server), 2, reinterpret_cast<LPBYTE>(&record), nullptr);
    } catch (...) {
        WipeText(user.Password);
        throw;
    }
    WipeText(user.Password);
    if (status == NERR_UserExists && !user.AddExistingUser) return status;
    user.FailedJoins.clear();
    for (const std::wstring& group : user.Groups) {
        const std::wstring name = LocalGroupName(group);
        NET_API_STATUS joined = AddUserToLocalGroup(user.Server, user.UserName, name);
        if (joined != NERR_Success) user.FailedJoins.emplace_back(name, joined);
    }
    return status;
}

bool LocalUserExists(const std::wstring& server, const std::wstring& userName) {
    LPBYTE buffer = nullptr;
    return Found(NetUserApi().UserGetInfo(ServerArg(server), userName.c_str(), 0, &buffer), buffer,
                 {NERR_UserNotFound});
}

bool LocalGroupExists(const std::wstring& server, const std::wstring& groupName) {
    LPBYTE buffer = nullptr;
    return Found(NetUserApi().LocalGroupGetInfo(ServerArg(server), groupName.c_str(), 0, &buffer), buffer,
                 {NERR_GroupNotFound, ERROR_NO_SUCH_ALIAS});
}

NET_API_STATUS DeleteLocalUser(const std::wstring& server, const std::wstring& userName) {
    return NetUserApi().UserDel(ServerArg(server), userName.c_str());
}

NET_API_STATUS CreateLocalGroup(const std::wstring& server, const std::wstring& groupName, const std::wstring& comment) {
    LOCALGROUP_INFO_1 record{const_cast<LPWSTR>(groupName.c_str()), const_cast<LPWSTR>(comment.c_str())};
    return NetUserApi().LocalGroupAdd(ServerArg(server), 1, reinterpret_cast<LPBYTE>(&record), nullptr);
}

NET_API_STATUS DeleteLocalGroup(const std::wstring& server, const std::wstring& groupName) {
    return NetUserApi().LocalGroupDel(ServerArg(server), groupName.c_str());
}

NET_API_STATUS AddUserToLocalGroup(const std::wstring& server, const std::wstring& user, const std::wstring& group) {
    if (user.empty() || group.empty()) return NERR_Success;
    IAccount account = AccountOnSystem(server, user);
    PSID sid = account->GetValid() ? account->GetSid() : nullptr;
    if (!sid) return account->GetErrorCode() ? account->GetErrorCode() : ERROR_NONE_MAPPED;
    LOCALGROUP_MEMBERS_INFO_0 member{sid};
    return NetUserApi().LocalGroupAddMembers(ServerArg(server), group.c_str(), 0, reinterpret_cast<LPBYTE>(&member), 1);
}

}  // namespace kf
