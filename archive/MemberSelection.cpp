#include "archive/MemberSelection.h"

#include "archive/ArchiveErrors.h"
#include "archive/MemberNames.h"

#include <string>
#include <unordered_map>

namespace kf::zov {

namespace {

// The name exactly as the archive stores it: the check must see what a
// careless reader would write, before any correction.
UString StoredName(const CArc& arc, UInt32 index)
{
    NWindows::NCOM::CPropVariant name;
    Check(arc.Archive->GetProperty(index, kpidPath, &name));
    return name.vt == VT_BSTR ? UString(name.bstrVal) : UString();
}

UString ShownName(const CArc& arc, UInt32 index)
{
    CReadArcItem item;
    Check(arc.GetItem(index, item));
    return item.Path;
}

// Requested keys with a flag telling whether a member matched them.
using Requests = std::unordered_map<std::wstring, bool>;

bool MarkRequested(Requests& requests, const std::wstring& key)
{
    for (size_t end = key.size(); end != std::wstring::npos; end = key.rfind(L'\\', end - 1)) {
        const auto found = requests.find(key.substr(0, end));
        if (found != requests.end()) {
            found->second = true;
            return true;
        }
        if (end == 0)
            break;
    }
    return false;
}

}  // namespace

UStringVector EntriesOf(const TSZW_TARGETFILES* list)
{
    UStringVector entries;
    if (!list || list->Count == 0)
        return entries;
    if (list->Count < 0 || !list->Items)
        throw ArchiveFailure(kArchiveErrorInvalidArgument);
    for (int32_t i = 0; i < list->Count; ++i) {
        if (!list->Items[i])
            throw ArchiveFailure(kArchiveErrorInvalidArgument);
        entries.Add(UString(list->Items[i]));
    }
    return entries;
}

CRecordVector<UInt32> SelectMembers(const CArc& arc, const TSZW_TARGETFILES* list)
{
    Requests requests;
    const UStringVector entries = EntriesOf(list);
    FOR_VECTOR (i, entries)
        requests.emplace(MemberKey(entries[i].Ptr()), false);
    UInt32 count = 0;
    Check(arc.Archive->GetNumberOfItems(&count));
    CRecordVector<UInt32> selected;
    for (UInt32 i = 0; i < count; ++i) {
        const UString shown = ShownName(arc, i);
        if (!requests.empty() && !MarkRequested(requests, MemberKey(shown.Ptr())))
            continue;
        if (IsUnsafeMemberName(StoredName(arc, i).Ptr()) || IsUnsafeMemberName(shown.Ptr()))
            throw ArchiveFailure(kArchiveErrorUnsafeMemberName);
        selected.Add(i);
    }
    for (const auto& [key, matched] : requests)
        if (!matched)
            throw ArchiveFailure(kArchiveErrorMemberNotFound);
    return selected;
}

}  // namespace kf::zov
