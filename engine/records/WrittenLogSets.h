#pragma once
// What this process last wrote to each native log set: a set whose files
// are all there by name may still have lost what the run wrote to it,
// emptied, cut short or replaced by another set under the same names.
#include <string_view>

namespace kf {

struct TNativeLogLists;

// The set at Base holds now what this process wrote to it: each file's
// line count and last line are kept.
void NoteWrittenLogSet(std::wstring_view base);
// Lines this process appended to a set it noted: each file's count and last
// line move on without the files being read again.
void NoteAppendedLogLines(std::wstring_view base, const TNativeLogLists& appended);
// Whether the set at Base still holds what this process last wrote to it:
// each file as many lines at least, the last of them where it stood. True
// for a set this process did not write, and for a file that cannot be
// read now (held by another process): nothing tells that it lost anything.
bool HoldsWrittenLogSet(std::wstring_view base);
// The set at Base is made anew: what was written to a former one there
// holds it to nothing.
void ForgetWrittenLogSet(std::wstring_view base);

}  // namespace kf
