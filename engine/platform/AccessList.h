#pragma once
// Access control lists and their entries for the security library. A list
// is an item list (engine/platform/ItemList) of entry objects, each owning its bytes
// in the system's layout, and builds the system's list from them on demand; it never grows
// past the 16-bit size the layout allows. A list read from an object writes
// itself back through that object's security object when flushed or
// released while modified.
#include "engine/platform/Accounts.h"
#include "engine/platform/ItemList.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace kf {

class TIAce;
class TIAcl;
class TISecurityObject;
using IAce = std::shared_ptr<TIAce>;
using IAcl = std::shared_ptr<TIAcl>;
using ISecurityObject = std::shared_ptr<TISecurityObject>;

// The largest list the layout's 16-bit size holds, on a 4-byte boundary.
constexpr DWORD kMaxAclSize = 0xFFFC;

// Whether entries of this type carry object-type GUIDs before their SID.
bool IsObjectAceType(BYTE type);

class TIAce : public TIBasic {
public:
    // An invalid entry carrying Code and Text.
    TIAce(DWORD code, std::wstring text);
    // An entry of the bytes of one ACE (checked by the caller).
    explicit TIAce(std::vector<BYTE> bytes);

    // The account of the entry's SID; an invalid one when the SID does not
    // fit the entry.
    IAccount GetAccount();
    BYTE GetAceType();
    // A change between object and plain types is refused (0x50001).
    bool SetAceType(BYTE type);
    DWORD GetAccess();
    void SetAccess(DWORD mask);
    BYTE GetAceFlags();
    void SetAceFlags(BYTE flags);
    const BYTE* GetAceBuffer() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    WORD GetAceSize();
    // The holding list, else an invalid stand-in (0x50002).
    IAcl GetOwnerAcl();

    // Object entries: the flags say which GUIDs are there; an absent one reads as zero.
    DWORD GetObjectFlags();
    GUID GetObjectType();
    GUID GetInheritedObjectType();
    void SetObjectFlags(DWORD flags);
    void SetObjectType(const GUID& type);
    void SetInheritedObjectType(const GUID& type);

private:
    friend class TIAcl;
    size_t SidOffset() const;
    // Where the GUID of Flag (1 or 2) is; 0 when the entry has none.
    size_t GuidOffset(DWORD flag) const;
    // False (1344) when the entry cannot grow by the GUID in its list.
    bool WriteGuid(DWORD flag, const GUID& value);
    void MarkModified();

    std::vector<BYTE> bytes_;
    IAccount account_;
    std::weak_ptr<TIAcl> ownerAcl_;
    IAcl ownerAclRef_;
};

// A new entry of Account; an object type (which needs GUIDs) throws
// EEngineError, an invalid account gives an invalid entry (87).
IAce NewAce(const IAccount& account, DWORD mask, BYTE type, BYTE flags);
// A valid, empty, null list (present after MakePresent).
IAcl NewAcl();
// A list of a copy of Acl (null: a null list) read from Owner; an ACL whose
// entries do not fit its size gives an invalid list (1336).
IAcl AclOf(const ACL* acl, ISecurityObject owner);

class TIAcl : public TICustomBasicList {
public:
    // An empty null list, or an invalid one carrying Code and Text.
    TIAcl(bool valid, DWORD code, std::wstring text, ISecurityObject owner);
    ~TIAcl() override;

    bool Validate();
    // An invalid entry (0x10006) for an index outside the list.
    IAce GetAce(int index);
    int AddAce(const IAccount& account, DWORD mask, BYTE type, BYTE flags);
    // Adds a copy of the entry; -1 when it is no valid entry (87) or the
    // list is full.
    int Add(const IBasic& ace) override;
    int Insert(const IBasic& ace, int index) override;
    bool FindAce(const IAccount& account, int start, IAce& found);
    // An entry still held elsewhere keeps its bytes and leaves the list.
    bool Delete(int index) override;
    bool RemoveAccount(const IAccount& account);
    bool IsPresent();
    void MakePresent();
    // An empty, present list.
    void Clear() override;
    void MakeNull();
    // Level 0 read, 1 full; the entry goes before the inherited ones.
    bool SetFileAccess(const IAccount& account, int level);
    bool SetPrinterAccess(const IAccount& account, bool full);
    bool IsModified() const { return modified_; }
    bool Flush();
    // The list in the system's layout; null for a null list.
    const ACL* GetAclBuffer();
    WORD GetAclSize() const { return present_ ? aclSize_ : 0; }
    DWORD GetUsedSize() const;
    ISecurityObject GetOwnerSecurityObject();
    // Where canonical order puts a new allow entry: before the first
    // inherited entry, else at the end.
    int FirstInheritedIndex() const;

private:
    friend class TIAce;
    friend class TISecurityObject;
    friend IAcl AclOf(const ACL* acl, ISecurityObject owner);
    void Parse(const ACL* acl);
    // Room for Size bytes; false (1344) past the layout's limit.
    bool EnsureSize(DWORD size);
    IAce Bind(std::vector<BYTE> bytes);
    void Changed() { modified_ = true; }
    TIAce& AceAt(int index) const { return static_cast<TIAce&>(*ItemAt(index)); }

    std::vector<BYTE> buffer_;
    bool present_ = false;
    WORD aclSize_ = 0;
    bool modified_ = false;
    ISecurityObject owner_;
};

}  // namespace kf
