#include "engine/platform/AccessList.h"

#include "engine/core/EngineError.h"
#include "engine/platform/OsVersion.h"
#include "engine/platform/SecurityObject.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

constexpr size_t kAclHeader = sizeof(ACL);
constexpr size_t kAceHeader = 8;  // type, flags, size, mask
constexpr BYTE kInheritedAce = INHERITED_ACE;

template <typename T>
T ReadAt(const std::vector<BYTE>& bytes, size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <typename T>
void WriteAt(std::vector<BYTE>& bytes, size_t offset, const T& value) {
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

DWORD RoundUp4(DWORD size) { return (size + 3) & ~3u; }

}  // namespace

bool IsObjectAceType(BYTE type) {
    switch (type) {
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case SYSTEM_AUDIT_OBJECT_ACE_TYPE:
        case SYSTEM_ALARM_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
        case SYSTEM_AUDIT_CALLBACK_OBJECT_ACE_TYPE:
        case SYSTEM_ALARM_CALLBACK_OBJECT_ACE_TYPE: return true;
        default: return false;
    }
}

TIAce::TIAce(DWORD code, std::wstring text) : TIBasic(false, code, std::move(text)) {}

TIAce::TIAce(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}

size_t TIAce::GuidOffset(DWORD flag) const {
    DWORD flags = ReadAt<DWORD>(bytes_, kAceHeader);
    if (!(flags & flag)) return 0;
    // The inherited type follows the object type when both are there.
    return kAceHeader + 4 + (flag == ACE_INHERITED_OBJECT_TYPE_PRESENT && (flags & ACE_OBJECT_TYPE_PRESENT) ? 16 : 0);
}

size_t TIAce::SidOffset() const {
    if (!IsObjectAceType(bytes_.empty() ? 0 : bytes_[0])) return kAceHeader;
    DWORD flags = ReadAt<DWORD>(bytes_, kAceHeader);
    return kAceHeader + 4 + (flags & ACE_OBJECT_TYPE_PRESENT ? 16 : 0) +
           (flags & ACE_INHERITED_OBJECT_TYPE_PRESENT ? 16 : 0);
}

void TIAce::MarkModified() {
    if (IAcl owner = ownerAcl_.lock(); owner && owner->GetValid()) owner->Changed();
}

IAccount TIAce::GetAccount() {
    if (!CheckValid()) return InvalidAccount(kErrorInvalidObject, L"This object is invalid.");
    if (!account_) {
        size_t offset = SidOffset();
        // The SID must lie inside the entry, whatever its header claims.
        DWORD length = offset < bytes_.size() ? CheckedSidLength(bytes_.data() + offset, bytes_.size() - offset) : 0;
        account_ = length ? AccountBySid(bytes_.data() + offset) : InvalidAccount(ERROR_INVALID_SID);
    }
    return account_;
}

BYTE TIAce::GetAceType() { return CheckValid() && RunningWinNt() ? bytes_[0] : 0; }
BYTE TIAce::GetAceFlags() { return CheckValid() && RunningWinNt() ? bytes_[1] : 0; }
WORD TIAce::GetAceSize() { return CheckValid() && RunningWinNt() ? ReadAt<WORD>(bytes_, 2) : 0; }
DWORD TIAce::GetAccess() { return CheckValid() ? ReadAt<DWORD>(bytes_, 4) : 0; }

bool TIAce::SetAceType(BYTE type) {
    if (!CheckValid()) return false;
    if (!RunningWinNt()) return SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED);
    if (type == bytes_[0]) return true;
    if (IsObjectAceType(type) != IsObjectAceType(bytes_[0]))
        return SetError(kErrorAceKindChange, L"You can't change the Ace type from IObjectAce to IAce or vice versa.");
    bytes_[0] = type;
    MarkModified();
    return true;
}

void TIAce::SetAccess(DWORD mask) {
    if (!CheckValid() || ReadAt<DWORD>(bytes_, 4) == mask) return;
    WriteAt(bytes_, 4, mask);
    MarkModified();
}

void TIAce::SetAceFlags(BYTE flags) {
    if (!CheckValid()) return;
    if (!RunningWinNt()) {
        SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED);
        return;
    }
    if (bytes_[1] == flags) return;
    bytes_[1] = flags;
    MarkModified();
}

IAcl TIAce::GetOwnerAcl() {
    if (IAcl owner = ownerAcl_.lock()) return owner;
    if (!ownerAclRef_)
        ownerAclRef_ = std::make_shared<TIAcl>(false, kErrorAceWithoutAcl, L"The Ace has no valid owner Acl.", nullptr);
    SetError(kErrorAceWithoutAcl, L"The Ace has no valid owner Acl.");
    return ownerAclRef_;
}

DWORD TIAce::GetObjectFlags() {
    return CheckValid() && IsObjectAceType(bytes_[0]) ? ReadAt<DWORD>(bytes_, kAceHeader) : 0;
}

GUID TIAce::GetObjectType() {
    size_t offset = CheckValid() && IsObjectAceType(bytes_[0]) ? GuidOffset(ACE_OBJECT_TYPE_PRESENT) : 0;
    return offset ? ReadAt<GUID>(bytes_, offset) : GUID{};
}

GUID TIAce::GetInheritedObjectType() {
    size_t offset = CheckValid() && IsObjectAceType(bytes_[0]) ? GuidOffset(ACE_INHERITED_OBJECT_TYPE_PRESENT) : 0;
    return offset ? ReadAt<GUID>(bytes_, offset) : GUID{};
}

void TIAce::SetObjectFlags(DWORD flags) {
    if (!CheckValid() || !IsObjectAceType(bytes_[0])) return;
    DWORD current = ReadAt<DWORD>(bytes_, kAceHeader);
    if (current == flags) return;
    // A GUID the flags add or drop is inserted (zero) or removed, so that the
    // SID stays where the flags say it is.
    for (DWORD flag : {DWORD(ACE_OBJECT_TYPE_PRESENT), DWORD(ACE_INHERITED_OBJECT_TYPE_PRESENT)}) {
        if ((current & flag) == (flags & flag)) continue;
        if (!WriteGuid(flag, GUID{})) return;
        current = ReadAt<DWORD>(bytes_, kAceHeader);
        if (!(flags & flag)) {
            size_t offset = GuidOffset(flag);
            bytes_.erase(bytes_.begin() + static_cast<ptrdiff_t>(offset), bytes_.begin() + static_cast<ptrdiff_t>(offset) + 16);
            current &= ~flag;
        }
        WriteAt(bytes_, kAceHeader, current);
        WriteAt(bytes_, 2, static_cast<WORD>(bytes_.size()));
    }
    WriteAt(bytes_, kAceHeader, flags);
    MarkModified();
}

bool TIAce::WriteGuid(DWORD flag, const GUID& value) {
    size_t offset = GuidOffset(flag);
    if (!offset) {
        // The entry grows: its list must still hold it.
        IAcl owner = ownerAcl_.lock();
        if (owner && owner->GetUsedSize() + 16 > kMaxAclSize) return SetErrorCode(ERROR_ALLOTTED_SPACE_EXCEEDED);
        // The flag is added first, so the GUID's place follows from the flags.
        WriteAt(bytes_, kAceHeader, ReadAt<DWORD>(bytes_, kAceHeader) | flag);
        offset = GuidOffset(flag);
        bytes_.insert(bytes_.begin() + static_cast<ptrdiff_t>(offset), 16, 0);
        WriteAt(bytes_, 2, static_cast<WORD>(bytes_.size()));
    }
    WriteAt(bytes_, offset, value);
    return true;
}

void TIAce::SetObjectType(const GUID& type) {
    if (!CheckValid() || !IsObjectAceType(bytes_[0])) return;
    if (WriteGuid(ACE_OBJECT_TYPE_PRESENT, type)) MarkModified();
}

void TIAce::SetInheritedObjectType(const GUID& type) {
    if (!CheckValid() || !IsObjectAceType(bytes_[0])) return;
    if (WriteGuid(ACE_INHERITED_OBJECT_TYPE_PRESENT, type)) MarkModified();
}

IAce NewAce(const IAccount& account, DWORD mask, BYTE type, BYTE flags) {
    if (IsObjectAceType(type)) throw EEngineError(L"You can't create a new IObjectAce interface with this function.");
    if (!account || !account->GetValid() || !account->GetSid())
        return std::make_shared<TIAce>(ERROR_INVALID_PARAMETER, std::wstring());
    DWORD sidLength = account->GetSidLength();
    std::vector<BYTE> bytes(kAceHeader + sidLength);
    bytes[0] = type;
    bytes[1] = flags;
    WriteAt(bytes, 2, static_cast<WORD>(bytes.size()));
    WriteAt(bytes, 4, mask);
    std::memcpy(bytes.data() + kAceHeader, account->GetSid(), sidLength);
    return std::make_shared<TIAce>(std::move(bytes));
}

IAcl NewAcl() { return std::make_shared<TIAcl>(true, 0, std::wstring(), nullptr); }

IAcl AclOf(const ACL* acl, ISecurityObject owner) {
    auto list = std::make_shared<TIAcl>(true, 0, std::wstring(), std::move(owner));
    if (acl) list->Parse(acl);
    return list;
}

TIAcl::TIAcl(bool valid, DWORD code, std::wstring text, ISecurityObject owner)
    : TICustomBasicList(valid, code, std::move(text)), owner_(std::move(owner)) {}

TIAcl::~TIAcl() {
    // Changes made through a list reach its object when the list goes away.
    if (GetValid() && modified_ && owner_) owner_->WriteList(*this);
    if (owner_) owner_->Forget(this);
}

void TIAcl::Parse(const ACL* acl) {
    const BYTE* base = reinterpret_cast<const BYTE*>(acl);
    size_t size = acl->AclSize, offset = kAclHeader;
    std::vector<IAce> aces;
    for (WORD i = 0; i < acl->AceCount; ++i) {
        WORD aceSize = 0;
        if (offset + kAceHeader <= size) std::memcpy(&aceSize, base + offset + 2, 2);
        // Every entry lies inside the list and holds at least its header.
        if (aceSize < kAceHeader || offset + aceSize > size) {
            MakeInvalid(ERROR_INVALID_ACL);
            return;
        }
        aces.push_back(std::make_shared<TIAce>(std::vector<BYTE>(base + offset, base + offset + aceSize)));
        offset += aceSize;
    }
    present_ = true;
    aclSize_ = static_cast<WORD>(size);
    for (IAce& ace : aces) TICustomBasicList::Add(Bind(std::move(ace->bytes_)));
}

IAce TIAcl::Bind(std::vector<BYTE> bytes) {
    auto ace = std::make_shared<TIAce>(std::move(bytes));
    ace->ownerAcl_ = std::static_pointer_cast<TIAcl>(shared_from_this());
    return ace;
}

DWORD TIAcl::GetUsedSize() const {
    if (!present_) return 0;
    DWORD used = kAclHeader;
    for (int i = 0; i < GetCount(); ++i) used += static_cast<DWORD>(AceAt(i).bytes_.size());
    return used;
}

bool TIAcl::EnsureSize(DWORD size) {
    size = std::max(size, GetUsedSize());
    if (size > kMaxAclSize) return SetErrorCode(ERROR_ALLOTTED_SPACE_EXCEEDED);
    if (!present_) {
        present_ = true;
        aclSize_ = static_cast<WORD>(RoundUp4(size));
        return true;
    }
    if (aclSize_ >= size && aclSize_ <= 4 * size) return true;
    if (size > aclSize_) size += size / 2;
    aclSize_ = static_cast<WORD>(std::min<DWORD>(RoundUp4(size), kMaxAclSize));
    return true;
}

bool TIAcl::Validate() {
    if (!CheckValid()) return false;
    if (!present_) return true;
    if (!IsValidAcl(const_cast<ACL*>(GetAclBuffer()))) MakeInvalid(GetLastError());
    return GetValid();
}

IAce TIAcl::GetAce(int index) {
    if (!CheckValid()) return std::make_shared<TIAce>(GetErrorCode(), GetErrorText());
    if (index < 0 || index >= GetCount())
        return std::make_shared<TIAce>(kErrorIndexOutOfRange, L"Index out of range.");
    return std::static_pointer_cast<TIAce>(ItemAt(index));
}

int TIAcl::AddAce(const IAccount& account, DWORD mask, BYTE type, BYTE flags) {
    if (!CheckValid()) return -1;
    return Add(NewAce(account, mask, type, flags));
}

int TIAcl::Add(const IBasic& ace) { return Insert(ace, GetCount()); }

int TIAcl::Insert(const IBasic& item, int index) {
    if (!CheckValid()) return -1;
    if (index < 0) return SetError(kErrorInvalidIndex, L"Invalid index."), -1;
    auto ace = std::dynamic_pointer_cast<TIAce>(item);
    if (!ace || !ace->GetValid()) return SetErrorCode(ERROR_INVALID_PARAMETER), -1;
    if (!RunningWinNt()) return SetErrorCode(ERROR_CALL_NOT_IMPLEMENTED), -1;
    TSectionLock hold(Section());
    DWORD needed = GetUsedSize() + static_cast<DWORD>(ace->bytes_.size()) + (present_ ? 0 : kAclHeader);
    if (!EnsureSize(needed)) return -1;
    // The list holds a copy, so that one entry may go into several lists.
    index = TICustomBasicList::Insert(Bind(ace->bytes_), index);
    if (index >= 0) Changed();
    return index;
}

bool TIAcl::FindAce(const IAccount& account, int start, IAce& found) {
    found = nullptr;
    if (!CheckValid()) return false;
    if (start < 0) {
        SetError(kErrorInvalidIndex, L"Invalid index.");
    } else {
        TSectionLock hold(Section());
        for (int i = start; i < GetCount(); ++i)
            if (AceAt(i).GetAccount()->IsEqual(account)) return found = GetAce(i), true;
        SetErrorCode(ERROR_FILE_NOT_FOUND);
    }
    found = std::make_shared<TIAce>(GetErrorCode(), GetErrorText());
    return false;
}

bool TIAcl::Delete(int index) {
    if (!CheckValid()) return false;
    TSectionLock hold(Section());
    if (index >= 0 && index < GetCount()) AceAt(index).ownerAcl_.reset();
    if (!TICustomBasicList::Delete(index)) return false;
    Changed();
    return true;
}

bool TIAcl::RemoveAccount(const IAccount& account) {
    if (!CheckValid()) return false;
    if (!account || !account->GetValid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    bool removed = false;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (AceAt(i).GetAccount()->IsEqual(account)) removed = Delete(i) || removed;
    if (!removed) SetErrorCode(ERROR_FILE_NOT_FOUND);
    return removed;
}

bool TIAcl::IsPresent() { return GetValid() && present_; }

void TIAcl::MakePresent() {
    if (!CheckValid() || present_) return;
    EnsureSize(kAclHeader);
    Changed();
}

void TIAcl::MakeNull() {
    if (!CheckValid() || !present_) return;
    SetCapacity(0);
    present_ = false;
    aclSize_ = 0;
    Changed();
}

void TIAcl::Clear() {
    MakeNull();
    MakePresent();
}

int TIAcl::FirstInheritedIndex() const {
    for (int i = 0; i < GetCount(); ++i)
        if (AceAt(i).bytes_[1] & kInheritedAce) return i;
    return GetCount();
}

bool TIAcl::SetFileAccess(const IAccount& account, int level) {
    if (!CheckValid()) return false;
    if (!account || !account->GetValid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    RemoveAccount(account);
    DWORD mask = level == 0 ? 0x1200A9 : 0x1F01FF;
    return Insert(NewAce(account, mask, ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  FirstInheritedIndex()) >= 0;
}

bool TIAcl::SetPrinterAccess(const IAccount& account, bool full) {
    if (!CheckValid()) return false;
    if (!account || !account->GetValid()) return SetErrorCode(ERROR_INVALID_PARAMETER);
    RemoveAccount(account);
    int at = FirstInheritedIndex();
    if (!full) return Insert(NewAce(account, 0x00020008, ACCESS_ALLOWED_ACE_TYPE, 0), at) >= 0;
    return Insert(NewAce(account, 0x000F000C, ACCESS_ALLOWED_ACE_TYPE, 0), at) >= 0 &&
           Insert(NewAce(account, 0x000F0010, ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE),
                  at + 1) >= 0;
}

bool TIAcl::Flush() {
    bool result = GetValid();
    if (GetValid() && modified_ && owner_ && owner_->GetValid()) {
        result = owner_->WriteList(*this);
        if (!result) SetError(owner_->GetErrorCode(), owner_->GetErrorText());
    }
    modified_ = false;
    return result;
}

const ACL* TIAcl::GetAclBuffer() {
    if (!present_) return nullptr;
    // Entries may have grown since the room was last made.
    EnsureSize(GetUsedSize());
    buffer_.assign(aclSize_, 0);
    ACL header{};
    header.AclRevision = ACL_REVISION;
    header.AclSize = aclSize_;
    header.AceCount = static_cast<WORD>(GetCount());
    size_t offset = kAclHeader;
    for (int i = 0; i < GetCount(); ++i) {
        const std::vector<BYTE>& bytes = AceAt(i).bytes_;
        if (IsObjectAceType(bytes[0])) header.AclRevision = ACL_REVISION_DS;
        std::memcpy(buffer_.data() + offset, bytes.data(), bytes.size());
        offset += bytes.size();
    }
    std::memcpy(buffer_.data(), &header, sizeof header);
    return reinterpret_cast<const ACL*>(buffer_.data());
}

ISecurityObject TIAcl::GetOwnerSecurityObject() {
    if (!owner_) {
        owner_ = InvalidSecurityObject(kErrorAclWithoutOwner, L"The Acl has no valid owner security object.");
        SetError(kErrorAclWithoutOwner, L"The Acl has no valid owner security object.");
    }
    return owner_;
}

}  // namespace kf
