#pragma once
// Which members of an opened archive a request names, checked for names
// that could reach outside the target folder.
#include "archive/SevenZip.h"
#include "archive/ZovLib.h"

namespace kf::zov {

// The indices of the members that List names (a folder brings what lies
// below it), or of all members when List is empty. Throws ArchiveFailure:
// kArchiveErrorMemberNotFound when a name matches nothing,
// kArchiveErrorUnsafeMemberName when a selected member's name is unsafe.
CRecordVector<UInt32> SelectMembers(const CArc& arc, const TSZW_TARGETFILES* list);

// The texts of a target-files record; kArchiveErrorInvalidArgument for a
// negative count or a missing text.
UStringVector EntriesOf(const TSZW_TARGETFILES* list);

}  // namespace kf::zov
