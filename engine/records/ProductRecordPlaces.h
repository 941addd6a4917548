#pragma once
// The places a product's undo record lies in when its runs wrote it to
// more than one (a set "NATIVE_LOGGING" named after changes ran, or
// emptied after changes went to a named set). Kept with the product's
// state, as the variable "VRYN_NATIVELOGSETS" (a comma text of the sets'
// bases in the order last written), so that its removal, through whichever
// of them the script names, takes back every one, newest first. A record
// in one place registers nothing.
#include <optional>
#include <string>
#include <vector>

namespace kf {

// As an install commits, before its state is saved: the places this run
// wrote to, and the one its pending entries go to, join those registered.
void RegisterRecordPlaces();
// Once the commit's entries are in the record, and the state saved again
// after: each set of the record is registered with the entries it holds
// (as "VRYN_NATIVELOGCOUNTS", a comma text of bases and counts), so that
// a removal tells a record emptied or cut short since from a short one.
// Saved before, the counts would name entries an append that failed, or
// was killed, never wrote.
void RegisterEntryCounts();
// The entries the product's state says Base's set held at the last commit;
// none for a set the state does not name (an older build's state).
std::optional<size_t> RegisteredEntryCount(const std::wstring& base);
// The sets a removal through Base replays, oldest first: every registered
// place (a place listed twice once) when Base is one of them; else Base
// alone (another product's or an older build's record, or a record in one
// place).
std::vector<std::wstring> RecordSetsToRemove(const std::wstring& base);
// After a removal replayed Sets: the named sets among them go, and nothing
// stays registered. True when the product's own set was one of them.
bool DropRemovedRecordSets(const std::vector<std::wstring>& sets);

}  // namespace kf
