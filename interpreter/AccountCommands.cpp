// Local users and groups and network shares: "Create User", "Delete User",
// "Create Group", "Delete Group", "Create Share" and "Delete Share". None
// writes a variable; a failure goes to the trace and the script goes on.
// What a script creates is written to the undo record, so that a rollback
// and the uninstall remove it; one of that name that was there already is
// not the run's and is not written.
#include "engine/core/ScriptVariables.h"
#include "engine/platform/SecurityBasic.h"
#include "engine/records/NativeLog.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "services/admin/NetworkShare.h"
#include "services/admin/UserGroup.h"

#include <functional>
#include <string_view>
#include <vector>

namespace kf {

namespace {

void TraceStatus(const TScriptRun& run, const std::wstring& object, DWORD status) {
    if (status != NERR_Success) TraceCommandNote(run, {object, L": ", ErrorCodeToText(status)});
}

// Makes something with its undo entry written first, so that a run killed
// while the system makes it still names it. Something of that name that is
// there already (Exists) is not the run's and gets no entry; the entry goes
// again when the making fails. Whether Make made it.
bool MadeWithEntryFirst(bool exists, std::wstring_view operation, const std::wstring& data,
                        const std::function<bool()>& make) {
    if (exists) return make();
    WriteNativeLogEntry(operation, data);
    bool made = false;
    try {
        made = make();
    } catch (...) {
        RemoveLastNativeLogEntry();
        throw;
    }
    if (!made) RemoveLastNativeLogEntry();
    return made;
}

// Each item of the comma text, read once more as comma text: its first item.
std::vector<std::wstring> GroupNames(const std::wstring& text) {
    std::vector<std::wstring> groups;
    for (const std::wstring& item : FromCommaText(text)) {
        std::vector<std::wstring> inner = FromCommaText(item);
        if (!inner.empty() && !inner[0].empty()) groups.push_back(inner[0]);
    }
    return groups;
}

// Parameters: 1 user name, 2 full name, 3 description, 4 password, 5 the
// password cannot be changed, 6 it never expires, 7 the account is
// disabled, 8 server, 9 groups, 10 a user that exists already joins the
// groups too. The password goes nowhere but the system call.
void CreateUser(TScriptRun& run) {
    TNewUser user;
    user.UserName = ParamText(run, 1);
    user.FullName = ParamText(run, 2);
    user.Description = ParamText(run, 3);
    user.Password = ParamText(run, 4);
    user.CannotChangePassword = ParamFlag(run, 5);
    user.PasswordNeverExpires = ParamFlag(run, 6);
    user.Disabled = ParamFlag(run, 7);
    user.Server = ParamText(run, 8);
    user.Groups = GroupNames(ParamText(run, 9));
    user.AddExistingUser = ParamFlag(run, 10);
    NET_API_STATUS status = NERR_Success;
    MadeWithEntryFirst(LocalUserExists(user.Server, user.UserName), L"Create User",
                       ToCommaText({user.Server, user.UserName}), [&] {
                           status = CreateLocalUser(user);
                           return status == NERR_Success;
                       });
    if (status == NERR_UserExists && !user.AddExistingUser)
        TraceCommandNote(run, {user.UserName, L" exists already: not added to the groups"});
    else
        TraceStatus(run, user.UserName, status);
    for (const auto& [group, failure] : user.FailedJoins)
        TraceStatus(run, user.UserName + L" not added to " + group, failure);
}

// Parameters: 1 user name, 2 server.
void DeleteUser(TScriptRun& run) {
    std::wstring name = ParamText(run, 1);
    TraceStatus(run, name, DeleteLocalUser(ParamText(run, 2), name));
}

// Parameters: 1 group name, 2 comment, 3 server.
void CreateGroup(TScriptRun& run) {
    std::wstring name = ParamText(run, 1), server = ParamText(run, 3);
    NET_API_STATUS status = NERR_Success;
    MadeWithEntryFirst(LocalGroupExists(server, name), L"Create Group", ToCommaText({server, name}), [&] {
        status = CreateLocalGroup(server, name, ParamText(run, 2));
        return status == NERR_Success;
    });
    TraceStatus(run, name, status);
}

// Parameters: 1 group name, 2 server.
void DeleteGroup(TScriptRun& run) {
    std::wstring name = ParamText(run, 1);
    TraceStatus(run, name, DeleteLocalGroup(ParamText(run, 2), name));
}

// "text|server": the text, and the server after the first vertical bar.
std::pair<std::wstring, std::wstring> SplitServer(const std::wstring& text) {
    size_t bar = text.find(L'|');
    if (bar == std::wstring::npos) return {text, {}};
    return {text.substr(0, bar), text.substr(bar + 1)};
}

// Parameters: 1 the folder (or printer) and "|" server, 2 share name, 3 remark.
void CreateShare(TScriptRun& run) {
    TRedirectionOffFrame frame;
    auto [path, server] = SplitServer(Param(run, 1));
    RequireNamedParts(run, path, L"folder");
    path = ExpandScriptPath(path);
    server = ExpandScriptPath(server);
    std::wstring name = ExpandScriptPath(ParamLocalized(run, 2, 1));
    std::wstring remark = ExpandScriptPath(ParamLocalized(run, 3, 2));
    const std::wstring shareName = NormaliseShareName(name);
    IShare share;
    MadeWithEntryFirst(NetworkShareExists(server, shareName), L"Create Share", ToCommaText({server, shareName}), [&] {
        share = CreateNetworkShare(path, name, remark, 0xFF, L"", std::nullopt, true, false, -1, server);
        return share->GetValid();
    });
    if (!share->GetValid()) TraceCommandNote(run, {name, L": ", share->GetErrorText()});
}

// Parameters: 1 share name and "|" server.
void DeleteShare(TScriptRun& run) {
    auto [name, server] = SplitServer(ParamLocalized(run, 1, 1));
    IShare share = OpenNetworkShare(ExpandScriptPath(name), ExpandScriptPath(server));
    if (!share->Delete()) TraceCommandNote(run, {name, L": ", share->GetErrorText()});
}

constexpr TCommandEntry kAccountCommands[] = {
    {L"Create Group", CreateGroup}, {L"Create User", CreateUser},   {L"Delete User", DeleteUser},
    {L"Delete Group", DeleteGroup}, {L"Create Share", CreateShare}, {L"Delete Share", DeleteShare},
};

}  // namespace

std::span<const TCommandEntry> AccountCommands() { return kAccountCommands; }

}  // namespace kf
