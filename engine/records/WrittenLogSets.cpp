#include "engine/records/WrittenLogSets.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"

namespace kf {

namespace {

struct TWrittenFile {
    size_t Lines = 0;
    std::wstring Last;
};
using TWrittenSet = std::array<TWrittenFile, 4>;

std::mutex writtenLock;

std::map<std::wstring, TWrittenSet>& WrittenSets() {
    static std::map<std::wstring, TWrittenSet> sets;  // by the upper-cased base
    return sets;
}

// A file's lines; none where it cannot be read now.
std::optional<std::vector<std::wstring>> LinesOf(const std::wstring& file) {
    std::vector<std::wstring> lines;
    if (!ReadNativeLogFile(file, lines)) return std::nullopt;
    return lines;
}

}  // namespace

void NoteWrittenLogSet(std::wstring_view base) {
    const std::vector<std::wstring> files = NativeLogFileNames(base);
    TWrittenSet set;
    for (size_t i = 0; i < set.size(); ++i) {
        const auto lines = LinesOf(files[i]);
        if (!lines) return;  // held by another process now: the set is held to what was noted before
        set[i] = {lines->size(), lines->empty() ? std::wstring() : lines->back()};
    }
    const std::lock_guard<std::mutex> hold(writtenLock);
    WrittenSets()[UpperCase(base)] = std::move(set);
}

void NoteAppendedLogLines(std::wstring_view base, const TNativeLogLists& appended) {
    {
        const std::lock_guard<std::mutex> hold(writtenLock);
        const auto found = WrittenSets().find(UpperCase(base));
        if (found != WrittenSets().end()) {
            const std::vector<std::wstring>* lists[] = {&appended.Elements, &appended.Data, &appended.Weight,
                                                        &appended.Bitness};
            for (size_t i = 0; i < found->second.size(); ++i) {
                if (lists[i]->empty()) continue;
                found->second[i].Lines += lists[i]->size();
                found->second[i].Last = lists[i]->back();
            }
            return;
        }
    }
    NoteWrittenLogSet(base);
}

void ForgetWrittenLogSet(std::wstring_view base) {
    const std::lock_guard<std::mutex> hold(writtenLock);
    WrittenSets().erase(UpperCase(base));
}

bool HoldsWrittenLogSet(std::wstring_view base) {
    TWrittenSet set;
    {
        const std::lock_guard<std::mutex> hold(writtenLock);
        const auto found = WrittenSets().find(UpperCase(base));
        if (found == WrittenSets().end()) return true;
        set = found->second;
    }
    const std::vector<std::wstring> files = NativeLogFileNames(base);
    for (size_t i = 0; i < set.size(); ++i) {
        if (!IsExistingFile(files[i])) return false;
        const auto lines = LinesOf(files[i]);
        if (!lines) continue;
        if (lines->size() < set[i].Lines || (set[i].Lines > 0 && (*lines)[set[i].Lines - 1] != set[i].Last))
            return false;
    }
    return true;
}

}  // namespace kf
