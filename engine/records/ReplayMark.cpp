#include "engine/records/ReplayMark.h"

#include "engine/core/EngineError.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/records/TrustedDeletion.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kf {

namespace {

constexpr std::wstring_view kMarkSuffix = L".native.replayed.log";
constexpr std::string_view kMagic = "KFREPLAY1";
// A slot is one page: written whole, it is never half of two.
constexpr size_t kSlotSize = 4096;

constexpr uint64_t kHashStart = 14695981039346656037ull;

uint64_t HashBytes(uint64_t hash, const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<const unsigned char*>(data)[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t HashText(uint64_t hash, std::wstring_view text) {
    const uint64_t length = text.size();
    hash = HashBytes(hash, &length, sizeof length);
    return HashBytes(hash, text.data(), text.size() * sizeof(wchar_t));
}

uint64_t HashEntry(uint64_t hash, const TNativeLogLists& log, size_t entry) {
    for (const auto* list : {&log.Elements, &log.Data, &log.Weight, &log.Bitness}) hash = HashText(hash, (*list)[entry]);
    return hash;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// One slot as read back.
struct TSlot {
    uint64_t Sequence = 0;
    size_t Entries = 0;
    uint64_t Record = 0;
    std::vector<std::pair<size_t, size_t>> Done;
    std::optional<size_t> ChangeEntry;
    uint64_t ChangeState = 0;
};

bool ParseRanges(std::string_view text, size_t entries, std::vector<std::pair<size_t, size_t>>& ranges) {
    if (text == "-") return true;
    size_t last = 0;
    for (std::string_view range : Split(text, ',')) {
        auto ends = Split(range, '-');
        size_t first = 0, end = 0;
        if (ends.size() != 2 || !ParseNumber(ends[0], first) || !ParseNumber(ends[1], end) || first < last ||
            first >= end || end > entries)
            return false;
        ranges.emplace_back(first, end);
        last = end;
    }
    return true;
}

bool ParseChange(std::string_view text, size_t entries, TSlot& slot) {
    if (text == "-") return true;
    auto parts = Split(text, ':');
    size_t entry = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], entry) || entry >= entries ||
        !ParseNumber(parts[1], slot.ChangeState, 16))
        return false;
    slot.ChangeEntry = entry;
    return true;
}

// A slot's text up to its line end, checked against its checksum.
std::optional<TSlot> ParseSlot(std::string_view bytes) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = bytes.substr(0, end);
    const size_t sumAt = text.rfind(' ');
    uint64_t sum = 0;
    if (sumAt == std::string_view::npos || !ParseNumber(text.substr(sumAt + 1), sum, 16) ||
        sum != HashBytes(kHashStart, text.data(), sumAt))
        return std::nullopt;
    auto fields = Split(text.substr(0, sumAt), ' ');
    TSlot slot;
    if (fields.size() != 6 || fields[0] != kMagic || !ParseNumber(fields[1], slot.Sequence) ||
        !ParseNumber(fields[2], slot.Entries) || !ParseNumber(fields[3], slot.Record, 16) ||
        !ParseRanges(fields[4], slot.Entries, slot.Done) || !ParseChange(fields[5], slot.Entries, slot))
        return std::nullopt;
    return slot;
}

// The newest slot that reads back whole.
std::optional<TSlot> ReadNewestSlot(HANDLE file) {
    std::string bytes(2 * kSlotSize, '\0');
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr)) return std::nullopt;
    bytes.resize(read);
    std::optional<TSlot> newest;
    for (size_t at = 0; at < bytes.size(); at += kSlotSize) {
        auto slot = ParseSlot(std::string_view(bytes).substr(at, kSlotSize));
        if (slot && (!newest || slot->Sequence > newest->Sequence)) newest = std::move(slot);
    }
    return newest;
}

bool WriteSlotThrough(HANDLE file, long long offset, const std::string& slot) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    DWORD written = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, slot.data(), DWORD(slot.size()), &written, nullptr) && written == slot.size();
}

TReplayMarkWrite writeSlot = WriteSlotThrough;

}  // namespace

std::wstring ReplayMarkFileName(std::wstring_view base) { return std::wstring(base) + std::wstring(kMarkSuffix); }

void DropReplayMark(std::wstring_view base, TFolderOwner owner) {
    const std::wstring mark = ReplayMarkFileName(base);
    if (IsExistingFile(mark)) DeleteTrustedFile(mark, owner);
}

TReplayMarkWrite SetReplayMarkWrite(TReplayMarkWrite write) {
    return std::exchange(writeSlot, write ? write : WriteSlotThrough);
}

TReplayMark::TReplayMark(std::wstring_view base, const TNativeLogLists& log) : path_(ReplayMarkFileName(base)) {
    // The name itself: a link planted there would take the mark's writes
    // into a file of someone else's.
    file_ = CreateFileW(ExtendedLengthPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT,
                        nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        throw EEngineError(L"The mark of the replay's progress cannot be made (" + SystemErrorText(GetLastError()) +
                           L"): " + path_);
    // The new file's name must outlast a power loss with the marks in it.
    if (GetLastError() != ERROR_ALREADY_EXISTS) FlushFileBuffers(file_);
    if (!IsPlainFile(file_)) {
        CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
        throw EEngineError(L"The mark of the replay's progress is a link, not used: " + path_);
    }
    LARGE_INTEGER size{};
    const bool held = GetFileSizeEx(file_, &size) && size.QuadPart > 0;
    const std::optional<TSlot> slot = ReadNewestSlot(file_);
    if (held && !slot)
        AppendLogLine({L"        The replay mark holds no mark that reads whole, no entry counts as undone: ", path_});
    entries_ = log.Count();
    uint64_t hash = kHashStart;
    std::optional<uint64_t> markedRecord;
    for (size_t i = 0; i < entries_; ++i) {
        if (slot && slot->Entries == i) markedRecord = hash;
        hash = HashEntry(hash, log, i);
    }
    if (slot && slot->Entries == entries_) markedRecord = hash;
    record_ = hash;
    if (!slot) return;
    sequence_ = slot->Sequence;
    if (markedRecord != slot->Record) {
        AppendLogLine({L"        The replay mark belongs to another record, no entry counts as undone: ", path_});
        return;
    }
    done_ = slot->Done;
    if (slot->ChangeEntry) change_ = TChange{*slot->ChangeEntry, slot->ChangeState};
}

TReplayMark::~TReplayMark() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool TReplayMark::Done(size_t entry) const {
    return std::any_of(done_.begin(), done_.end(),
                       [&](const auto& range) { return range.first <= entry && entry < range.second; });
}

size_t TReplayMark::DoneCount() const {
    size_t count = 0;
    for (const auto& range : done_) count += range.second - range.first;
    return count;
}

void TReplayMark::MarkDone(size_t entry) {
    if (Done(entry)) return;
    auto at = std::find_if(done_.begin(), done_.end(), [&](const auto& range) { return range.first > entry; });
    at = done_.insert(at, {entry, entry + 1});
    if (at + 1 != done_.end() && at->second == (at + 1)->first) {
        at->second = (at + 1)->second;
        done_.erase(at + 1);
    }
    if (at != done_.begin() && (at - 1)->second == at->first) {
        (at - 1)->second = at->second;
        done_.erase(at);
    }
    if (change_ && change_->Entry == entry) change_.reset();
    Write();
}

bool TReplayMark::ChangeMade(size_t entry, std::wstring_view state) const {
    return change_ && change_->Entry == entry && change_->State == HashText(kHashStart, state);
}

void TReplayMark::AnnounceChange(size_t entry, std::wstring_view state) {
    change_ = TChange{entry, HashText(kHashStart, state)};
    Write();
}

void TReplayMark::Write() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::string done;
    for (const auto& [first, end] : done_)
        done += (done.empty() ? "" : ",") + std::to_string(first) + "-" + std::to_string(end);
    std::string text = std::string(kMagic) + " " + std::to_string(sequence_ + 1) + " " + std::to_string(entries_) +
                       " " + Hex(record_) + " " + (done.empty() ? "-" : done) + " " +
                       (change_ ? std::to_string(change_->Entry) + ":" + Hex(change_->State) : "-");
    text += " " + Hex(HashBytes(kHashStart, text.data(), text.size())) + "\n";
    if (text.size() > kSlotSize ||
        !writeSlot(file_, static_cast<long long>(((sequence_ + 1) % 2) * kSlotSize), text.append(kSlotSize - text.size(), ' ')))
        throw EEngineError(L"The mark of the replay's progress cannot be written (" +
                           SystemErrorText(GetLastError()) + L"): " + path_);
    ++sequence_;
}

}  // namespace kf
