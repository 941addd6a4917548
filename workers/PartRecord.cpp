#include "workers/PartRecord.h"

#include <windows.h>

#include <vector>

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "net/Url.h"

namespace kf {

namespace {

std::vector<std::wstring> RecordLines(const TPartRecord& part) {
    return {part.Validator, IntToText(part.Total), part.Address};
}

bool Valid(const TPartRecord& part) {
    return !part.Validator.empty() && !part.Address.empty() && part.Total >= -1 &&
           !HasControlCharacter(part.Validator, false) && !HasControlCharacter(part.Address, false);
}

}  // namespace

std::wstring PartRecordFile(const std::wstring& fileName) { return fileName + L".validator"; }

TPartRecord ReadPartRecord(const std::wstring& fileName) {
    std::string bytes;
    if (!ReadWholeFile(PartRecordFile(fileName), bytes, kMaxPartRecordBytes)) return {};
    const std::vector<std::wstring> lines = SplitUtf8Lines(bytes);
    long long total = -1;
    if (lines.size() != 3 || !TryTextToInt(lines[1], total)) return {};
    TPartRecord part{lines[0], total, lines[2]};
    return Valid(part) ? part : TPartRecord{};
}

void WritePartRecord(const std::wstring& fileName, const TPartRecord& part) {
    const std::wstring record = PartRecordFile(fileName);
    DeleteFileW(ExtendedLengthPath(record).c_str());
    if (!Valid(part) || JoinUtf8Lines(RecordLines(part)).size() > kMaxPartRecordBytes) return;
    SaveUtf8Lines(record, RecordLines(part), false);
}

}  // namespace kf
