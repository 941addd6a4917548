#pragma once
// Accounts of the security library: a user or group by name, domain, SID
// and kind, resolving whichever of name and SID is missing on first demand
// through the local computer's account lookup; the process-wide cache of
// resolved accounts; SIDs and their "S-1-" texts. SIDs are owned byte
// buffers, freed with their holder.
#include "engine/platform/SecurityBasic.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

using TSidBytes = std::vector<BYTE>;

// The SID of a text "S-1-" authority, then up to eight sub-authorities,
// each a decimal number ("s" is accepted too). Nothing for any other text,
// for an authority above 255 or a sub-authority above 4294967295.
std::optional<TSidBytes> StringToSid(std::wstring_view text);
// "S-1-" and the numbers of a SID of Size bytes; a sub-authority beyond
// the bytes reads "?".
std::wstring SidToText(const void* sid, size_t size);
// The length a SID's header claims; 0 when Size bytes cannot hold it.
DWORD CheckedSidLength(const void* sid, size_t size);

enum TAccountHint { ahUser, ahGroup, ahEither };

class TIAccount;
using IAccount = std::shared_ptr<TIAccount>;

class TIAccount : public TIBasic {
public:
    // An account of a name or a SID (one of them needed, else error 87), or
    // an invalid one carrying Code and Text.
    TIAccount(bool valid, DWORD code, std::wstring text, std::wstring name, const TSidBytes* sid, TAccountHint hint);

    // On the NT family: whether the account has a SID the system accepts.
    bool CheckSid();
    std::wstring GetName();
    // SID_NAME_USE as the lookup reported it; 0 while name or SID are missing.
    BYTE GetAccountUse();
    std::wstring GetDomain();
    // Null when there is none; owned by the account.
    PSID GetSid();
    DWORD GetSidLength();
    std::wstring GetSidText();
    // Same object, or both valid with equal SIDs (Windows 9x: names).
    bool IsEqual(const IAccount& other);

private:
    bool ResolveName();
    bool ResolveSid();

    std::wstring name_;
    std::wstring domain_;
    TSidBytes sid_;
    BYTE use_ = 0;
};

// The account of a SID text, else of a cached or newly resolved name.
IAccount AccountByName(std::wstring_view name, TAccountHint hint = ahEither);
// The cached account of an equal SID, else a new one.
IAccount AccountBySid(const void* sid);
// An account looked up by name on System (empty: the local computer).
IAccount AccountOnSystem(std::wstring_view system, std::wstring_view name);
// The user of the process token (never a name from the environment).
IAccount ProcessUserAccount();
IAccount InvalidAccount(DWORD code, std::wstring text = {});
// Names equal after folding, or equal after the domain part when only one
// of them has one.
bool SameAccountName(std::wstring_view a, std::wstring_view b);

}  // namespace kf
