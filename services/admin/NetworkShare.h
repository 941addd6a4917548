#pragma once
// Network shares of a computer: disk shares (a folder shared under a name)
// and printer shares, through the NetShare functions at level 2 and the
// spooler. A share object records the outcome of its last operation
// (TIBasic) and holds the share's record; changes wait for Flush. Only the
// Windows NT family is served: on Windows 9x every operation records 120.
#include "engine/platform/SecurityObject.h"

#include <windows.h>

#include <lm.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kf {

class TIShare;
using IShare = std::shared_ptr<TIShare>;

// The share's record as NetShareGetInfo gives it at level 2.
struct TShareRecord {
    std::wstring NetName;
    DWORD Type = STYPE_DISKTREE;
    std::wstring Remark;
    DWORD Permissions = 0;
    LONG MaxUses = -1;
    DWORD CurrentUses = 0;
    std::wstring Path;
    std::wstring Password;
};

class TIShare : public TIBasic {
public:
    // A share of a record (valid), of a name to refresh from, or an invalid
    // one carrying Code.
    TIShare(bool valid, DWORD code, std::wstring server, std::optional<TShareRecord> record, std::wstring netName = {});
    ~TIShare() override;

    BYTE GetShareType();
    std::wstring GetNetName();
    // A changed name or path re-adds the share at the next flush.
    void SetNetName(std::wstring_view name);
    std::wstring GetPath();
    void SetPath(std::wstring_view path);
    std::wstring GetRemark();
    void SetRemark(std::wstring_view remark);
    BYTE GetAccess();
    void SetAccess(BYTE access);
    std::wstring GetPassword();
    void SetPassword(std::wstring_view password);
    // Windows 9x only: they record 120.
    bool SetReadOnlyPassword(std::string_view password);
    bool SetPersistent(bool persistent);
    bool SetSystemShare(bool system);
    bool GetPersistent() { return CheckValid(); }
    bool GetSystemShare() { return CheckValid() && false; }
    DWORD GetCurrentUses();
    LONG GetMaxUses();
    void SetMaxUses(LONG uses);
    const std::wstring& GetServer() const { return server_; }
    bool Refresh();
    bool IsModified() const { return modified_; }
    bool Flush();
    bool Delete();
    IAcl GetAcl();
    bool SetAcl(const IAcl& list);
    ISecurityObject GetSecurityObject();

private:
    bool Require(bool condition, DWORD code);
    bool ReAdd(const TShareRecord& record);
    bool Recreate();
    void Changed(bool recreate = false);

    std::wstring server_;
    TShareRecord record_;
    // The record as the system last had it: a share that cannot be re-added
    // under its new name or path is put back as it was.
    TShareRecord saved_;
    bool modified_ = false;
    bool recreate_ = false;
    ISecurityObject security_;
};

// Shares Path (a folder; a text without "\" and ":" names a printer) as
// Name; always an object, invalid with the failing call's code when the
// share was not made.
IShare CreateNetworkShare(std::wstring_view path, std::wstring_view name, std::wstring_view remark, BYTE access,
                          std::wstring_view password, std::optional<std::string> readOnlyPassword, bool persistent,
                          bool systemShare, LONG maxUses, std::wstring_view server);
// The existing share; invalid when its information cannot be read.
IShare OpenNetworkShare(std::wstring_view name, std::wstring_view server);
// Whether the system knows a share of that name: any answer but "no such
// share" counts as one, which a run must not take for its own.
bool NetworkShareExists(const std::wstring& server, const std::wstring& name);
// Removes a share by name; the status of the call.
NET_API_STATUS DeleteNetworkShare(const std::wstring& server, const std::wstring& name);

// A share name made acceptable: characters the system refuses replaced; a
// UNC text gets this for its share part only; a final "\" dropped.
std::wstring NormaliseShareName(std::wstring_view name);
std::wstring SanitiseShareName(std::wstring_view name);

// The calls, replaceable by tests (Wine has no share server).
struct TNetShareApi {
    decltype(&NetShareAdd) ShareAdd;
    decltype(&NetShareDel) ShareDel;
    decltype(&NetShareGetInfo) ShareGetInfo;
    decltype(&NetShareSetInfo) ShareSetInfo;
    decltype(&NetApiBufferFree) BufferFree;
    // Shares (non-empty name) or unshares a printer; 0 or the spooler's error.
    DWORD (*SetPrinterShare)(const std::wstring& printer, const std::wstring& shareName);
    // GetFileAttributesW, with which a new share's network name is asked for.
    DWORD(WINAPI* FileAttributes)(LPCWSTR path);
};
const TNetShareApi& NetShareApi();
const TNetShareApi* SetNetShareApi(const TNetShareApi* api);

}  // namespace kf
