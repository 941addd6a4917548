#pragma once
// The record kept beside a partial download, by which a later run resumes
// it: what tells the version of the document the part holds the start of,
// the document's length as far as an answer named it, and the address
// that version was served from (a tag tells versions apart only at its own
// address).
#include <cstdint>
#include <string>

namespace kf {

struct TPartRecord {
    std::wstring Validator;  // empty: no record
    int64_t Total = -1;      // -1: not known
    std::wstring Address;
};

// A record is small: anything larger is no record, and is not read.
inline constexpr uint64_t kMaxPartRecordBytes = 64 * 1024;

std::wstring PartRecordFile(const std::wstring& fileName);
// The record beside FileName; an empty one when there is none, or what is
// there is not a whole record.
TPartRecord ReadPartRecord(const std::wstring& fileName);
// Replaces the record beside FileName; a record without a validator, or
// one too large to be read again, removes it. Raises EEngineError when the
// record cannot be written.
void WritePartRecord(const std::wstring& fileName, const TPartRecord& part);

}  // namespace kf
