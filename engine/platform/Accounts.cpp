#include "engine/platform/Accounts.h"

#include "engine/platform/OsVersion.h"
#include "engine/platform/UserToken.h"

#include <cstring>

namespace kf {

namespace {

constexpr size_t kMaxSubAuthorities = 8;

// The process-wide cache of resolved accounts.
struct TAccountCache {
    TICriticalSection Lock;
    std::vector<IAccount> Accounts;
};

TAccountCache& Cache() {
    static TAccountCache cache;
    return cache;
}

void AccountCacheAdd(const IAccount& account) {
    TSectionLock lock(Cache().Lock);
    Cache().Accounts.push_back(account);
}

IAccount AccountCacheFindName(std::wstring_view name) {
    TSectionLock lock(Cache().Lock);
    for (const IAccount& account : Cache().Accounts)
        if (account->GetName() == name) return account;
    return nullptr;
}

IAccount AccountCacheFindSid(const void* sid) {
    TSectionLock lock(Cache().Lock);
    for (const IAccount& account : Cache().Accounts)
        if (PSID own = account->GetSid(); own && EqualSid(own, const_cast<void*>(sid))) return account;
    return nullptr;
}

// Splits "1-5-32-544" into numbers; nothing for an empty or non-digit part.
std::optional<std::vector<unsigned long long>> SidNumbers(std::wstring_view text) {
    std::vector<unsigned long long> numbers;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'-', start);
        std::wstring_view part = text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
        if (part.empty() || part.size() > 10) return std::nullopt;
        unsigned long long number = 0;
        for (wchar_t c : part) {
            if (c < L'0' || c > L'9') return std::nullopt;
            number = number * 10 + static_cast<unsigned>(c - L'0');
        }
        numbers.push_back(number);
        if (end == std::wstring_view::npos) return numbers;
        start = end + 1;
    }
}

IAccount NewAccount(std::wstring name, const TSidBytes* sid, TAccountHint hint) {
    auto account = std::make_shared<TIAccount>(true, 0, std::wstring(), std::move(name), sid, hint);
    account->CheckSid();
    return account;
}

// LookupAccountNameW on System into a SID; empty on failure (last error set).
TSidBytes LookupSid(std::wstring_view system, std::wstring_view name, std::wstring& domain, BYTE& use) {
    std::wstring systemName(system), accountName(name);
    const wchar_t* server = systemName.empty() ? nullptr : systemName.c_str();
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE kind{};
    LookupAccountNameW(server, accountName.c_str(), nullptr, &sidSize, nullptr, &domainSize, &kind);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    TSidBytes sid(sidSize);
    domain.assign(domainSize, L'\0');
    if (!LookupAccountNameW(server, accountName.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &kind))
        return {};
    domain.resize(domainSize);
    use = static_cast<BYTE>(kind);
    return sid;
}

}  // namespace

DWORD CheckedSidLength(const void* sid, size_t size) {
    if (!sid || size < 8) return 0;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    DWORD length = 8 + 4u * bytes[1];
    return bytes[0] == SID_REVISION && bytes[1] <= SID_MAX_SUB_AUTHORITIES && length <= size ? length : 0;
}

std::optional<TSidBytes> StringToSid(std::wstring_view text) {
    if (text.size() < 5 || (text[0] != L'S' && text[0] != L's') || text.substr(1, 3) != L"-1-") return std::nullopt;
    auto numbers = SidNumbers(text.substr(4));
    if (!numbers || numbers->size() > kMaxSubAuthorities + 1 || (*numbers)[0] > 255) return std::nullopt;
    TSidBytes sid(8 + 4 * (numbers->size() - 1));
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(numbers->size() - 1);
    sid[7] = static_cast<BYTE>((*numbers)[0]);
    for (size_t i = 1; i < numbers->size(); ++i) {
        if ((*numbers)[i] > 0xFFFFFFFFull) return std::nullopt;
        DWORD value = static_cast<DWORD>((*numbers)[i]);
        std::memcpy(&sid[8 + 4 * (i - 1)], &value, 4);
    }
    return sid;
}

std::wstring SidToText(const void* sid, size_t size) {
    if (!sid || size < 8) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    std::wstring text = L"S-1-" + std::to_wstring(bytes[7]);
    for (size_t i = 0; i < bytes[1]; ++i) {
        size_t offset = 8 + 4 * i;
        DWORD value = 0;
        if (offset + 4 > size) return text + L"-?";
        std::memcpy(&value, bytes + offset, 4);
        text += L"-" + std::to_wstring(value);
    }
    return text;
}

TIAccount::TIAccount(bool valid, DWORD code, std::wstring text, std::wstring name, const TSidBytes* sid,
                     TAccountHint hint)
    : TIBasic(valid, code, std::move(text)) {
    if (!valid) return;
    if (name.empty() && (!sid || sid->empty())) {
        MakeInvalid(ERROR_INVALID_PARAMETER);
        return;
    }
    name_ = std::move(name);
    if (sid) sid_ = *sid;
    if (!RunningWinNt()) use_ = hint == ahUser ? 1 : hint == ahGroup ? 2 : (name_ == L"*" ? 2 : 1);
}

bool TIAccount::ResolveName() {
    DWORD nameSize = 0, domainSize = 0;
    SID_NAME_USE kind{};
    LookupAccountSidW(nullptr, sid_.data(), nullptr, &nameSize, nullptr, &domainSize, &kind);
    std::wstring name(nameSize, L'\0'), domain(domainSize, L'\0');
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
        LookupAccountSidW(nullptr, sid_.data(), name.data(), &nameSize, domain.data(), &domainSize, &kind)) {
        name_.assign(name.c_str());
        domain_.assign(domain.c_str());
        use_ = static_cast<BYTE>(kind);
        return true;
    }
    DWORD error = GetLastError();
    name_.clear();
    domain_.clear();
    MakeInvalid(error ? error : ERROR_NONE_MAPPED);
    return false;
}

bool TIAccount::ResolveSid() {
    std::wstring domain;
    BYTE use = 0;
    TSidBytes sid = LookupSid({}, name_, domain, use);
    if (sid.empty()) {
        DWORD error = GetLastError();
        domain_.clear();
        MakeInvalid(error ? error : ERROR_NONE_MAPPED);
        return false;
    }
    sid_ = std::move(sid);
    domain_ = std::move(domain);
    use_ = use;
    return true;
}

std::wstring TIAccount::GetName() {
    if (!CheckValid()) return {};
    if (name_.empty() && !sid_.empty() && RunningWinNt() && ResolveName())
        AccountCacheAdd(std::static_pointer_cast<TIAccount>(shared_from_this()));
    return name_;
}

PSID TIAccount::GetSid() {
    if (!CheckValid()) return nullptr;
    if (!RunningWinNt()) {
        SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (sid_.empty() && ResolveSid()) AccountCacheAdd(std::static_pointer_cast<TIAccount>(shared_from_this()));
    return sid_.empty() ? nullptr : sid_.data();
}

std::wstring TIAccount::GetDomain() {
    if (!CheckValid()) return {};
    if (RunningWinNt() && !GetName().empty()) GetSid();
    return domain_;
}

BYTE TIAccount::GetAccountUse() {
    if (!CheckValid()) return 0;
    if (!RunningWinNt()) return use_;
    return !GetName().empty() && GetSid() ? use_ : 0;
}

bool TIAccount::CheckSid() {
    if (!GetValid() || !RunningWinNt()) return GetValid();
    PSID sid = GetSid();
    if (sid && !IsValidSid(sid)) MakeInvalid(ERROR_INVALID_SID);
    return GetValid();
}

DWORD TIAccount::GetSidLength() {
    if (!CheckValid()) return 0;
    if (!RunningWinNt()) return SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED), 0;
    return GetSid() ? static_cast<DWORD>(sid_.size()) : 0;
}

std::wstring TIAccount::GetSidText() {
    if (!CheckValid()) return {};
    if (!RunningWinNt()) return SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED), std::wstring();
    return GetSid() ? SidToText(sid_.data(), sid_.size()) : std::wstring();
}

bool TIAccount::IsEqual(const IAccount& other) {
    if (!other) return false;
    if (other.get() == this) return true;
    if (GetValid() != other->GetValid()) return false;
    if (!RunningWinNt()) return SameAccountName(GetName(), other->GetName());
    PSID mine = GetSid(), theirs = other->GetSid();
    // Without both SIDs nothing says they are the same account.
    return mine && theirs && EqualSid(mine, theirs);
}

IAccount AccountByName(std::wstring_view name, TAccountHint hint) {
    if (RunningWinNt()) {
        if (auto sid = StringToSid(name)) return AccountBySid(sid->data());
    }
    if (IAccount cached = AccountCacheFindName(name)) return cached;
    return NewAccount(std::wstring(name), nullptr, hint);
}

IAccount AccountBySid(const void* sid) {
    DWORD length = sid && IsValidSid(const_cast<void*>(sid)) ? GetLengthSid(const_cast<void*>(sid)) : 0;
    if (length == 0) return InvalidAccount(ERROR_INVALID_SID);
    if (IAccount cached = AccountCacheFindSid(sid)) return cached;
    TSidBytes copy(static_cast<const BYTE*>(sid), static_cast<const BYTE*>(sid) + length);
    return NewAccount({}, &copy, ahEither);
}

IAccount AccountOnSystem(std::wstring_view system, std::wstring_view name) {
    if (system.empty()) return AccountByName(name);
    std::wstring domain;
    BYTE use = 0;
    TSidBytes sid = LookupSid(system, name, domain, use);
    return sid.empty() ? InvalidAccount(GetLastError() ? GetLastError() : ERROR_NONE_MAPPED) : AccountBySid(sid.data());
}

IAccount ProcessUserAccount() {
    std::vector<BYTE> sid = ProcessUserSid();
    return sid.empty() ? InvalidAccount(GetLastError()) : AccountBySid(sid.data());
}

IAccount InvalidAccount(DWORD code, std::wstring text) {
    return std::make_shared<TIAccount>(false, code, std::move(text), std::wstring(), nullptr, ahEither);
}

bool SameAccountName(std::wstring_view a, std::wstring_view b) {
    if (SameTextFolded(a, b)) return true;
    bool aDomain = a.find(L'\\') != a.npos, bDomain = b.find(L'\\') != b.npos;
    if (aDomain == bDomain) return false;
    auto afterDomain = [](std::wstring_view name) {
        size_t slash = name.find(L'\\');
        return slash == name.npos ? name : name.substr(slash + 1);
    };
    return SameTextFolded(afterDomain(a), afterDomain(b));
}

}  // namespace kf
