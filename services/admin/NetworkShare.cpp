#include "services/admin/NetworkShare.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/OsVersion.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/SystemLibrary.h"

#include <winspool.h>

#include <utility>
#include <vector>

namespace kf {

namespace {

template <typename Fn>
Fn Bind(const wchar_t* library, const char* name) {
    Fn function = SystemFunction<Fn>(library, name);
    if (!function)
        throw EEngineError(std::wstring(L"The function ") + AnsiToWide(name) + L" of " + library + L" was not found");
    return function;
}

// The spooler's printer record with the share name and the shared mark
// set (or cleared for an empty name); the printer's security is not touched.
DWORD SystemSetPrinterShare(const std::wstring& printer, const std::wstring& shareName) {
    auto open = Bind<decltype(&OpenPrinterW)>(L"winspool.drv", "OpenPrinterW");
    auto get = Bind<decltype(&GetPrinterW)>(L"winspool.drv", "GetPrinterW");
    auto set = Bind<decltype(&SetPrinterW)>(L"winspool.drv", "SetPrinterW");
    auto close = Bind<decltype(&ClosePrinter)>(L"winspool.drv", "ClosePrinter");
    std::wstring name = printer.substr(0, printer.find(L','));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (!open(name.data(), &handle, &defaults)) return GetLastError();
    DWORD needed = 0, error = ERROR_SUCCESS;
    get(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && get(handle, 2, buffer.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        std::wstring share = shareName;
        if (!share.empty()) info->pShareName = share.data();
        info->Attributes = share.empty() ? info->Attributes & ~PRINTER_ATTRIBUTE_SHARED
                                         : info->Attributes | PRINTER_ATTRIBUTE_SHARED;
        info->pSecurityDescriptor = nullptr;
        if (!set(handle, 2, buffer.data(), 0)) error = GetLastError();
    } else {
        error = GetLastError();
    }
    close(handle);
    return error;
}

TNetShareApi SystemNetShareApi() {
    return {Bind<decltype(&NetShareAdd)>(L"netapi32.dll", "NetShareAdd"),
            Bind<decltype(&NetShareDel)>(L"netapi32.dll", "NetShareDel"),
            Bind<decltype(&NetShareGetInfo)>(L"netapi32.dll", "NetShareGetInfo"),
            Bind<decltype(&NetShareSetInfo)>(L"netapi32.dll", "NetShareSetInfo"),
            Bind<decltype(&NetApiBufferFree)>(L"netapi32.dll", "NetApiBufferFree"), SystemSetPrinterShare,
            GetFileAttributesW};
}

const TNetShareApi* overriddenNetShareApi = nullptr;

// Asks for a new share by its network name on this computer (a second time
// when the first ask fails), so that the network's client knows the share
// before the setup goes on; the answers are not needed.
void ProbeShare(const std::wstring& shareName) {
    std::wstring unc = L"\\\\" + GetLocalComputerName() + L"\\" + shareName;
    if (NetShareApi().FileAttributes(unc.c_str()) == INVALID_FILE_ATTRIBUTES) NetShareApi().FileAttributes(unc.c_str());
}

LPWSTR ServerName(std::wstring& server) { return server.empty() ? nullptr : server.data(); }

// The system's record pointing at the texts of Record.
SHARE_INFO_2 SystemRecord(TShareRecord& record) {
    return {record.NetName.data(), record.Type,    record.Remark.data(), record.Permissions,
            static_cast<DWORD>(record.MaxUses), record.CurrentUses, record.Path.data(), record.Password.data()};
}

TShareRecord RecordOf(const SHARE_INFO_2& info) {
    return {TextOrEmpty(info.shi2_netname),        info.shi2_type,
            TextOrEmpty(info.shi2_remark),         info.shi2_permissions,
            static_cast<LONG>(info.shi2_max_uses), info.shi2_current_uses,
            TextOrEmpty(info.shi2_path),           TextOrEmpty(info.shi2_passwd)};
}

// The root of a UNC path (two backslashes, server, "\", share, "\") or of a
// drive path (the drive letter and ":\"); empty for other texts.
std::wstring RootPart(std::wstring_view name) {
    if (name.size() > 3 && name.substr(0, 2) == L"\\\\") {
        size_t serverEnd = name.find(L'\\', 2);
        if (serverEnd == name.npos) return {};
        size_t shareEnd = name.find(L'\\', serverEnd + 1);
        return std::wstring(name.substr(0, shareEnd == name.npos ? name.size() : shareEnd)) + L"\\";
    }
    if (name.size() > 1 && name[1] == L':') return std::wstring(name.substr(0, 2)) + L":\\";
    return {};
}

// The path as the system keeps shared folders: upper case, a drive alone
// with its "\", no final "\" otherwise.
std::wstring DiskSharePath(std::wstring_view path) {
    std::wstring upper = UpperCaseText(path);
    if (upper.size() == 2 && upper[1] == L':') return upper + L"\\";
    if (upper.size() > 3 && upper.back() == L'\\') upper.pop_back();
    return upper;
}

}  // namespace

const TNetShareApi& NetShareApi() {
    if (overriddenNetShareApi) return *overriddenNetShareApi;
    static const TNetShareApi api = SystemNetShareApi();
    return api;
}

const TNetShareApi* SetNetShareApi(const TNetShareApi* api) { return std::exchange(overriddenNetShareApi, api); }

std::wstring SanitiseShareName(std::wstring_view name) {
    std::wstring text(name);
    bool slash = !text.empty() && text.back() == L'\\';
    if (slash) text.pop_back();
    for (wchar_t& c : text) {
        switch (c) {
            case L'"': c = L'\''; break;
            case L'*': c = 0xD7; break;
            case L'+': c = L'&'; break;
            case L',': case L':': case L';': c = 0xB7; break;
            case L'/': case L'\\': case L'|': c = 0xA6; break;
            case L'<': c = L'{'; break;
            case L'=': c = L'~'; break;
            case L'>': c = L'}'; break;
            case L'?': c = 0xBF; break;
            case L'[': c = L'('; break;
            case L']': c = L')'; break;
            default: break;
        }
    }
    if (slash && !text.empty()) text += L'\\';
    return text;
}

std::wstring NormaliseShareName(std::wstring_view name) {
    size_t lastSlash = name.rfind(L'\\');
    if (lastSlash == name.npos) return SanitiseShareName(name);
    if (name[0] != L'\\') return std::wstring(name);
    std::wstring root = RootPart(name);
    if (root.empty()) return std::wstring(name);
    std::wstring rest(name.substr(std::min(root.size(), name.size())));
    size_t serverEnd = root.find(L'\\', 2);
    std::wstring result = root.substr(0, serverEnd + 1) + SanitiseShareName(root.substr(serverEnd + 1));
    if (result.back() != L'\\') result += L'\\';
    result += rest;
    if (!result.empty() && result.back() == L'\\') result.pop_back();
    return result;
}

TIShare::TIShare(bool valid, DWORD code, std::wstring server, std::optional<TShareRecord> record, std::wstring netName)
    : TIBasic(valid, code), server_(std::move(server)) {
    if (!valid) return;
    if (!RunningWinNt()) {
        MakeInvalid(ERROR_CALL_NOT_IMPLEMENTED);
    } else if (record) {
        record_ = saved_ = std::move(*record);
    } else {
        record_.NetName = NormaliseShareName(netName);
        Refresh();
        if (!GetSucceeded()) MakeInvalid(GetErrorCode());
    }
}

TIShare::~TIShare() {
    if (modified_ && GetValid()) Flush();
}

bool TIShare::Require(bool condition, DWORD code) {
    if (!CheckValid()) return false;
    return condition || SetErrorCode(code);
}

void TIShare::Changed(bool recreate) {
    modified_ = true;
    recreate_ = recreate_ || recreate;
}

BYTE TIShare::GetShareType() { return CheckValid() ? static_cast<BYTE>(record_.Type) : 0; }
std::wstring TIShare::GetNetName() { return CheckValid() ? record_.NetName : std::wstring(); }
std::wstring TIShare::GetPath() { return CheckValid() ? record_.Path : std::wstring(); }
std::wstring TIShare::GetRemark() { return CheckValid() ? record_.Remark : std::wstring(); }
BYTE TIShare::GetAccess() { return CheckValid() ? static_cast<BYTE>(record_.Permissions) : 0; }
std::wstring TIShare::GetPassword() { return CheckValid() ? record_.Password : std::wstring(); }

void TIShare::SetNetName(std::wstring_view name) {
    std::wstring normal = NormaliseShareName(name);
    if (!CheckValid() || SameTextFolded(normal, record_.NetName)) return;
    record_.NetName = normal;
    Changed(true);
}

void TIShare::SetPath(std::wstring_view path) {
    if (!CheckValid() || SameTextFolded(path, record_.Path)) return;
    record_.Path = path;
    Changed(true);
}

void TIShare::SetRemark(std::wstring_view remark) {
    if (!CheckValid() || remark == record_.Remark) return;
    record_.Remark = remark;
    Changed();
}

void TIShare::SetAccess(BYTE access) {
    if (!CheckValid() || GetAccess() == access) return;
    record_.Permissions = (record_.Permissions & ~0xFFu) | access;
    Changed();
}

void TIShare::SetPassword(std::wstring_view password) {
    if (!CheckValid() || password == record_.Password) return;
    record_.Password = password;
    Changed();
}

bool TIShare::SetReadOnlyPassword(std::string_view) { return Require(false, ERROR_CALL_NOT_IMPLEMENTED); }
bool TIShare::SetPersistent(bool) { return Require(false, ERROR_CALL_NOT_IMPLEMENTED); }
bool TIShare::SetSystemShare(bool) { return Require(false, ERROR_CALL_NOT_IMPLEMENTED); }

DWORD TIShare::GetCurrentUses() { return Refresh() ? record_.CurrentUses : 0; }
LONG TIShare::GetMaxUses() { return CheckValid() ? record_.MaxUses : -1; }

void TIShare::SetMaxUses(LONG uses) {
    if (!CheckValid() || uses == record_.MaxUses) return;
    record_.MaxUses = uses;
    Changed();
}

bool TIShare::Refresh() {
    if (!CheckValid()) return false;
    if (modified_) Flush();
    LPBYTE buffer = nullptr;
    NET_API_STATUS status = NetShareApi().ShareGetInfo(ServerName(server_), record_.NetName.data(), 2, &buffer);
    if (status == NERR_Success && buffer) record_ = saved_ = RecordOf(*reinterpret_cast<SHARE_INFO_2*>(buffer));
    if (buffer) NetShareApi().BufferFree(buffer);
    return SetErrorCode(status);
}

bool TIShare::ReAdd(const TShareRecord& record) {
    TShareRecord copy = record;
    SHARE_INFO_2 info = SystemRecord(copy);
    return SetErrorCode(NetShareApi().ShareAdd(ServerName(server_), 2, reinterpret_cast<LPBYTE>(&info), nullptr));
}

// Deletes the share and adds it under its new name or path. When the new
// one cannot be added, the former share is put back with its list, so that
// a failed change loses no share.
bool TIShare::Recreate() {
    IAcl dacl = GetAcl();
    std::vector<BYTE> kept;
    if (const ACL* acl = dacl->GetValid() ? dacl->GetAclBuffer() : nullptr)
        kept.assign(reinterpret_cast<const BYTE*>(acl), reinterpret_cast<const BYTE*>(acl) + acl->AclSize);
    dacl.reset();
    security_.reset();
    NET_API_STATUS status = NetShareApi().ShareDel(ServerName(server_), saved_.NetName.data(), 0);
    if (!SetErrorCode(status)) return false;
    bool added = ReAdd(record_);
    DWORD failure = GetErrorCode();
    if (!added && ReAdd(saved_)) record_ = saved_;
    if (GetSucceeded() && !kept.empty()) SetAcl(AclOf(reinterpret_cast<const ACL*>(kept.data()), nullptr));
    if (GetSucceeded()) ProbeShare(record_.NetName);
    return added || SetErrorCode(failure);
}

bool TIShare::Flush() {
    if (!GetValid() || !modified_) return false;
    bool done = true;
    if (recreate_) {
        recreate_ = false;
        done = Recreate();
    }
    if (done) {
        TShareRecord copy = record_;
        SHARE_INFO_2 info = SystemRecord(copy);
        done = SetErrorCode(NetShareApi().ShareSetInfo(ServerName(server_), copy.NetName.data(), 2,
                                                       reinterpret_cast<LPBYTE>(&info), nullptr));
        if (done) saved_ = record_;
    }
    modified_ = false;
    return done;
}

bool TIShare::Delete() {
    if (!GetValid()) return false;
    DWORD status = record_.Type == STYPE_PRINTQ
                       ? NetShareApi().SetPrinterShare(record_.Path, std::wstring())
                       : NetShareApi().ShareDel(ServerName(server_), record_.NetName.data(), 0);
    if (!SetErrorCode(status)) return false;
    modified_ = false;
    MakeInvalid(0);
    SetErrorCode(0);
    return true;
}

ISecurityObject TIShare::GetSecurityObject() {
    if (!CheckValid()) return InvalidSecurityObject(kErrorInvalidObject, L"This object is invalid.");
    if (!security_) {
        if (record_.Type == STYPE_PRINTQ) security_ = SecurityObjectOf(SE_PRINTER, record_.Path);
        else if (record_.Type == STYPE_DISKTREE) security_ = SecurityObjectOf(SE_LMSHARE, record_.NetName);
        else security_ = InvalidSecurityObject(ERROR_CALL_NOT_IMPLEMENTED);
    }
    return security_;
}

IAcl TIShare::GetAcl() {
    ISecurityObject security = GetSecurityObject();
    IAcl list = security->GetDacl();
    if (!list->GetValid()) SetError(list->GetErrorCode(), list->GetErrorText());
    return list;
}

bool TIShare::SetAcl(const IAcl& list) {
    ISecurityObject security = GetSecurityObject();
    // Writing a share's security may lose its remark: it is written again.
    std::wstring remark = record_.Remark;
    if (!security->SetDacl(list)) return SetError(security->GetErrorCode(), security->GetErrorText());
    if (!remark.empty() && Refresh() && record_.Remark != remark) {
        SetRemark(remark);
        Flush();
    }
    return SetErrorCode(0);
}

IShare CreateNetworkShare(std::wstring_view path, std::wstring_view name, std::wstring_view remark, BYTE access,
                          std::wstring_view password, std::optional<std::string> readOnlyPassword, bool persistent,
                          bool systemShare, LONG maxUses, std::wstring_view server) {
    std::wstring serverName(server);
    if (!RunningWinNt()) return std::make_shared<TIShare>(false, ERROR_CALL_NOT_IMPLEMENTED, serverName, std::nullopt);
    // The share kinds of the other family; the NT family keeps every share.
    (void)readOnlyPassword, (void)persistent, (void)systemShare;
    std::wstring shareName = NormaliseShareName(name);
    bool printer = path.find_first_of(L"\\:") == path.npos;
    if (printer) {
        if (DWORD error = NetShareApi().SetPrinterShare(std::wstring(path), shareName))
            return std::make_shared<TIShare>(false, error, serverName, std::nullopt);
        IShare share = std::make_shared<TIShare>(true, 0, serverName, std::nullopt, shareName);
        share->SetRemark(remark);
        share->SetAccess(access);
        share->SetPassword(password);
        share->SetMaxUses(maxUses);
        share->Flush();
        if (share->GetValid()) ProbeShare(shareName);
        return share;
    }
    TShareRecord record{shareName, STYPE_DISKTREE, std::wstring(remark), access, maxUses, 0, DiskSharePath(path),
                        std::wstring(password)};
    TShareRecord copy = record;
    SHARE_INFO_2 info = SystemRecord(copy);
    NET_API_STATUS status = NetShareApi().ShareAdd(ServerName(serverName), 2, reinterpret_cast<LPBYTE>(&info), nullptr);
    if (status != NERR_Success) return std::make_shared<TIShare>(false, status, serverName, std::nullopt);
    ProbeShare(shareName);
    return std::make_shared<TIShare>(true, 0, serverName, record);
}

IShare OpenNetworkShare(std::wstring_view name, std::wstring_view server) {
    return std::make_shared<TIShare>(true, 0, std::wstring(server), std::nullopt, std::wstring(name));
}

bool NetworkShareExists(const std::wstring& server, const std::wstring& name) {
    std::wstring serverName = server, shareName = name;
    LPBYTE buffer = nullptr;
    NET_API_STATUS status = NetShareApi().ShareGetInfo(ServerName(serverName), shareName.data(), 0, &buffer);
    if (buffer) NetShareApi().BufferFree(buffer);
    return status != NERR_NetNameNotFound;
}

NET_API_STATUS DeleteNetworkShare(const std::wstring& server, const std::wstring& name) {
    std::wstring serverName = server, shareName = name;
    return NetShareApi().ShareDel(ServerName(serverName), shareName.data(), 0);
}

}  // namespace kf
