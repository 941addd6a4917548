#pragma once
// What the viewer remembers between documents: the history of the
// documents it left (newest first, with the entry shown now at the index)
// and the link targets the user visited (newest first, without regard to
// case).
#include <string>
#include <vector>

namespace kf {

// A scroll position that survives a new layout: the offset below the top
// of a section of the document's position list (Section -1: a plain position).
struct TScrollMark {
    int Section = -1;
    int Offset = 0;
    bool operator==(const TScrollMark&) const = default;
};

// The document kinds a name's extension gives.
enum THtmlDocType : int { HTMLType = 0, TextType = 1, ImgType = 2, OtherType = 3 };
THtmlDocType GetFileKind(const std::wstring& fileName);

struct THistoryEntry {
    std::wstring File, Title;
    TScrollMark Mark;
    THtmlDocType DocKind = HTMLType;
};

class TViewerHistory {
public:
    int MaxCount() const { return maxCount_; }
    // A negative count is ignored; a smaller one clears the history.
    void SetMaxCount(int value);
    // Old is the place left, Current the place now shown. False when
    // nothing was recorded: no history kept, no current file, or nothing moved.
    bool Push(const THistoryEntry& old, const THistoryEntry& current);
    // True when there were entries.
    bool Clear();
    // Before leaving the entry at the index: where it was left.
    void UpdateCurrent(const TScrollMark& mark);
    const std::vector<THistoryEntry>& Entries() const { return entries_; }
    int Index() const { return index_; }
    // The entry at Index becomes the current one; false when out of range.
    bool MoveTo(int index);

private:
    std::vector<THistoryEntry> entries_;
    int index_ = 0;
    int maxCount_ = 0;
};

class TVisitedLinks {
public:
    int MaxCount() const { return maxCount_; }
    // Negative counts are 0; a smaller count drops the oldest targets.
    void SetMaxCount(int value);
    // Target becomes the newest entry; false when it already was.
    bool Remember(const std::wstring& target);
    bool Contains(const std::wstring& target) const;
    const std::vector<std::wstring>& Targets() const { return targets_; }

private:
    void Trim();
    std::vector<std::wstring> targets_;
    int maxCount_ = 50;
};

}  // namespace kf
