#pragma once
// Records the network management calls in place of the system's (Wine's
// users, groups and shares are stand-ins that report success for nothing
// or refuse): each call as a line, with the records' fields written out.
#include "services/admin/NetworkShare.h"
#include "services/admin/UserGroup.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kf::test {

class TRecordingNetApi {
public:
    TRecordingNetApi() : previousUsers_(SetNetUserApi(&users_)), previousShares_(SetNetShareApi(&shares_)) {
        current_ = this;
    }
    ~TRecordingNetApi() {
        SetNetUserApi(previousUsers_);
        SetNetShareApi(previousShares_);
        current_ = nullptr;
    }
    TRecordingNetApi(const TRecordingNetApi&) = delete;
    TRecordingNetApi& operator=(const TRecordingNetApi&) = delete;

    std::vector<std::wstring> Calls;
    // The answer of a call by its name ("NetUserAdd"); 0 when not set. A
    // "NetShareAdd <name>" entry answers the adds of that share name.
    std::map<std::wstring, DWORD> Answers;
    // The shares NetShareGetInfo knows, by name.
    std::map<std::wstring, SHARE_INFO_2> Shares;
    // The users and groups NetUserGetInfo and NetLocalGroupGetInfo know.
    std::set<std::wstring> Accounts;
    // Called inside each call that makes a user, group or share, with the
    // call's name: the moment a run killed there leaves the system.
    std::function<void(const std::wstring& call)> WhileMaking;

private:
    static TRecordingNetApi* current_;
    static std::wstring Text(LPCWSTR text) { return text ? text : L"(null)"; }
    static DWORD Answer(const std::wstring& call) {
        auto found = current_->Answers.find(call);
        return found == current_->Answers.end() ? 0 : found->second;
    }
    static DWORD Record(const std::wstring& name, const std::wstring& line) {
        current_->Calls.push_back(name + L" " + line);
        return Answer(name);
    }
    static DWORD Making(const std::wstring& name, const std::wstring& line) {
        if (current_->WhileMaking) current_->WhileMaking(name);
        return Record(name, line);
    }
    static NET_API_STATUS AccountLookup(const std::wstring& call, LPCWSTR server, LPCWSTR name, DWORD level,
                                        LPBYTE* buffer, NET_API_STATUS notFound) {
        *buffer = nullptr;
        const NET_API_STATUS status = Record(call, Text(server) + L" " + Text(name) + L" " + std::to_wstring(level));
        return current_->Accounts.count(Text(name)) ? status : notFound;
    }

    static NET_API_STATUS WINAPI UserAdd(LPCWSTR server, DWORD level, LPBYTE buffer, LPDWORD) {
        auto* user = reinterpret_cast<USER_INFO_2*>(buffer);
        return Making(L"NetUserAdd",
                      Text(server) + L" " + std::to_wstring(level) + L" " + Text(user->usri2_name) + L" pw=" +
                          Text(user->usri2_password) + L" priv=" + std::to_wstring(user->usri2_priv) + L" flags=" +
                          std::to_wstring(user->usri2_flags) + L" full=" + Text(user->usri2_full_name) + L" comment=" +
                          Text(user->usri2_comment) + L" expires=" + std::to_wstring(long(user->usri2_acct_expires)));
    }
    static NET_API_STATUS WINAPI UserDel(LPCWSTR server, LPCWSTR user) {
        return Record(L"NetUserDel", Text(server) + L" " + Text(user));
    }
    static NET_API_STATUS WINAPI LocalGroupAdd(LPCWSTR server, DWORD level, LPBYTE buffer, LPDWORD) {
        auto* group = reinterpret_cast<LOCALGROUP_INFO_1*>(buffer);
        return Making(L"NetLocalGroupAdd", Text(server) + L" " + std::to_wstring(level) + L" " +
                                               Text(group->lgrpi1_name) + L" " + Text(group->lgrpi1_comment));
    }
    static NET_API_STATUS WINAPI LocalGroupDel(LPCWSTR server, LPCWSTR group) {
        return Record(L"NetLocalGroupDel", Text(server) + L" " + Text(group));
    }
    static NET_API_STATUS WINAPI LocalGroupAddMembers(LPCWSTR server, LPCWSTR group, DWORD level, LPBYTE buffer,
                                                       DWORD count) {
        auto* member = reinterpret_cast<LOCALGROUP_MEMBERS_INFO_0*>(buffer);
        return Record(L"NetLocalGroupAddMembers", Text(server) + L" " + Text(group) + L" " + std::to_wstring(level) +
                                                      L" " + SidToText(member->lgrmi0_sid, GetLengthSid(member->lgrmi0_sid)) +
                                                      L" " + std::to_wstring(count));
    }
    static NET_API_STATUS WINAPI UserGetInfo(LPCWSTR server, LPCWSTR user, DWORD level, LPBYTE* buffer) {
        return AccountLookup(L"NetUserGetInfo", server, user, level, buffer, NERR_UserNotFound);
    }
    static NET_API_STATUS WINAPI LocalGroupGetInfo(LPCWSTR server, LPCWSTR group, DWORD level, LPBYTE* buffer) {
        return AccountLookup(L"NetLocalGroupGetInfo", server, group, level, buffer, ERROR_NO_SUCH_ALIAS);
    }
    static NET_API_STATUS WINAPI ShareAdd(LMSTR server, DWORD level, LPBYTE buffer, LPDWORD) {
        auto* share = reinterpret_cast<SHARE_INFO_2*>(buffer);
        std::wstring name = Text(share->shi2_netname);
        NET_API_STATUS status = Making(
            L"NetShareAdd", Text(server) + L" " + std::to_wstring(level) + L" " + name + L" type=" +
                                std::to_wstring(share->shi2_type) + L" path=" + Text(share->shi2_path) + L" remark=" +
                                Text(share->shi2_remark) + L" access=" + std::to_wstring(share->shi2_permissions) +
                                L" max=" + std::to_wstring(long(share->shi2_max_uses)));
        if (DWORD named = Answer(L"NetShareAdd " + name)) return named;
        return status;
    }
    static NET_API_STATUS WINAPI ShareDel(LMSTR server, LMSTR name, DWORD) {
        return Record(L"NetShareDel", Text(server) + L" " + Text(name));
    }
    static NET_API_STATUS WINAPI ShareGetInfo(LMSTR server, LMSTR name, DWORD level, LPBYTE* buffer) {
        NET_API_STATUS status = Record(L"NetShareGetInfo", Text(server) + L" " + Text(name) + L" " + std::to_wstring(level));
        auto found = current_->Shares.find(Text(name));
        if (found == current_->Shares.end()) return status ? status : NERR_NetNameNotFound;
        *buffer = reinterpret_cast<LPBYTE>(&found->second);
        return status;
    }
    static NET_API_STATUS WINAPI ShareSetInfo(LMSTR server, LMSTR name, DWORD level, LPBYTE buffer, LPDWORD) {
        auto* share = reinterpret_cast<SHARE_INFO_2*>(buffer);
        return Record(L"NetShareSetInfo", Text(server) + L" " + Text(name) + L" " + std::to_wstring(level) +
                                              L" remark=" + Text(share->shi2_remark));
    }
    static NET_API_STATUS WINAPI BufferFree(LPVOID) { return 0; }
    static DWORD SetPrinterShare(const std::wstring& printer, const std::wstring& name) {
        return Record(L"SetPrinterShare", printer + L" " + name);
    }
    // Answers 0 (attributes found) unless an answer is set.
    static DWORD WINAPI FileAttributes(LPCWSTR path) { return Record(L"GetFileAttributes", Text(path)); }

    TNetUserApi users_{UserAdd,     UserDel,           LocalGroupAdd, LocalGroupDel, LocalGroupAddMembers,
                       UserGetInfo, LocalGroupGetInfo, BufferFree};
    TNetShareApi shares_{ShareAdd, ShareDel, ShareGetInfo, ShareSetInfo, BufferFree, SetPrinterShare,
                          FileAttributes};
    const TNetUserApi* previousUsers_;
    const TNetShareApi* previousShares_;
};

inline TRecordingNetApi* TRecordingNetApi::current_ = nullptr;

}  // namespace kf::test
