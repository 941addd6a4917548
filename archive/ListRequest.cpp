#include "archive/ListRequest.h"

#include "archive/ArchiveErrors.h"
#include "archive/ArchiveOpener.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kf::zov {

namespace {

struct Listing {
    std::vector<std::wstring> Names;
    std::vector<TArchiveListItem> Items;
};

std::mutex liveLock;
std::set<Listing*> live;

UInt64 NumberProperty(const CArc& arc, UInt32 index, PROPID id)
{
    NWindows::NCOM::CPropVariant value;
    Check(arc.Archive->GetProperty(index, id, &value));
    UInt64 number = 0;
    return ConvertPropVariantToUInt64(value, number) ? number : 0;
}

FILETIME TimeProperty(const CArc& arc, UInt32 index)
{
    NWindows::NCOM::CPropVariant value;
    Check(arc.Archive->GetProperty(index, kpidMTime, &value));
    return value.vt == VT_FILETIME ? value.filetime : FILETIME{};
}

TArchiveListItem ItemOf(const CArc& arc, UInt32 index)
{
    TArchiveListItem item{};
    item.Size = static_cast<int64_t>(NumberProperty(arc, index, kpidSize));
    item.PackedSize = static_cast<int64_t>(NumberProperty(arc, index, kpidPackSize));
    item.Modified = TimeProperty(arc, index);
    bool isDir = false;
    Check(Archive_IsItem_Dir(arc.Archive, index, isDir));
    // Attributes above 0xFFFF carry Unix modes, not Windows attributes.
    item.Attributes = static_cast<uint32_t>(NumberProperty(arc, index, kpidAttrib) & 0xFFFF);
    if (isDir)
        item.Attributes |= FILE_ATTRIBUTE_DIRECTORY;
    return item;
}

std::unique_ptr<Listing> ReadListing(const CArc& arc)
{
    auto listing = std::make_unique<Listing>();
    UInt32 count = 0;
    Check(arc.Archive->GetNumberOfItems(&count));
    for (UInt32 i = 0; i < count; ++i) {
        CReadArcItem read;
        Check(arc.GetItem(i, read));
        listing->Names.emplace_back(read.Path.Ptr());
        listing->Items.push_back(ItemOf(arc, i));
    }
    // Names are complete: their buffers no longer move.
    for (size_t i = 0; i < listing->Items.size(); ++i)
        listing->Items[i].Name = listing->Names[i].c_str();
    return listing;
}

}  // namespace

HANDLE OpenListing(const wchar_t* archive, PasswordSource& password, TArchiveListItem** items, int32_t* count)
{
    if (!archive || !items || !count)
        throw ArchiveFailure(kArchiveErrorInvalidArgument);
    CArchiveLink link;
    OpenArchiveLink(archive, password, link);
    std::unique_ptr<Listing> listing = ReadListing(link.Arcs.Back());
    *items = listing->Items.empty() ? nullptr : listing->Items.data();
    *count = static_cast<int32_t>(listing->Items.size());
    std::lock_guard guard(liveLock);
    live.insert(listing.get());
    return listing.release();
}

bool CloseListing(HANDLE handle)
{
    auto* listing = static_cast<Listing*>(handle);
    {
        std::lock_guard guard(liveLock);
        if (live.erase(listing) == 0)
            return false;
    }
    delete listing;
    return true;
}

}  // namespace kf::zov
