#pragma once
// Listings handed out by OpenListArchive: the items and their names live in
// one object until CloseListArchive. Handles are checked against the live
// listings, so a stale or foreign handle is refused rather than followed.
#include "archive/PasswordSource.h"
#include "archive/ZovLib.h"

namespace kf::zov {

// Throws ArchiveFailure.
HANDLE OpenListing(const wchar_t* archive, PasswordSource& password, TArchiveListItem** items, int32_t* count);
// False when Listing is not a live listing.
bool CloseListing(HANDLE listing);

}  // namespace kf::zov
