#include "html/SectionText.h"

#include <algorithm>
#include <span>
#include <utility>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/IndentManager.h"

namespace kf {

namespace {

bool IsBreakAfter(wchar_t ch) { return ch == L'-' || ch == L'/' || ch == L'?'; }

}  // namespace

bool IsBreakChar(wchar_t ch) {
    return ch == L' ' || IsObjectMarker(ch) || ch == kLineBreakMarker || IsBreakAfter(ch) || IsWideChar(ch);
}

// A section's text is built a character at a time: its buffers are made
// once at their size, since under Wine every regrowth leaves the heap a
// free block that later allocations search through.
void TSectionText::Reserve(size_t characters) {
    ++characters;  // the end space
    Text.reserve(characters);
    BreakClasses.reserve(characters);
}

void TSectionText::Append(std::wstring_view text, int sourcePos, bool noBreak) {
    Text += text;
    BreakClasses.append(text.size(), noBreak || Preformatted ? kBreakNever : kBreakOrdinary);
    SourceIndex.AppendRun(sourcePos, static_cast<int>(text.size()), 1);
}

void TSectionText::Append(std::wstring_view text, const TSourceRuns& sources, int first) {
    Text += text;
    BreakClasses.append(text.size(), Preformatted ? kBreakNever : kBreakOrdinary);
    SourceIndex.AppendFrom(sources, first, static_cast<int>(text.size()));
}

void TSectionText::ChangeFont(const TMyFont* font, const ThtRunLink& link) {
    const int at = static_cast<int>(Text.size());
    if (Fonts.empty() || Fonts.back().Start != at) Fonts.emplace_back().Start = at;
    Fonts.back().Font = font;
    Fonts.back().Link = link;
}

void TSectionText::MarkBreakOpportunity() {
    if (!BreakClasses.empty()) BreakClasses.back() = kBreakOpportunity;
}

void TSectionText::AddObject(ThtInlineObject object, int sourcePos) {
    object.Index = static_cast<int>(Text.size());
    const wchar_t marker = object.FormControl ? kFormControlMarker : kImageMarker;
    Objects.push_back(object);
    Append(std::wstring_view(&marker, 1), sourcePos);
}

// Objects and font runs are in text order: a line of a long paragraph
// finds its own by halving, not by walking all of them.
const ThtInlineObject* TSectionText::ObjectAt(int index) const {
    const auto it = FirstObjectFrom(index);
    return it != Objects.end() && it->Index == index ? &*it : nullptr;
}

std::vector<ThtInlineObject>::const_iterator TSectionText::FirstObjectFrom(int index) const {
    return std::lower_bound(Objects.begin(), Objects.end(), index,
                            [](const ThtInlineObject& object, int i) { return object.Index < i; });
}

ThtInlineObject* TSectionText::ObjectAt(int index) {
    return const_cast<ThtInlineObject*>(std::as_const(*this).ObjectAt(index));
}

// The run after Index's own.
std::vector<ThtFontRun>::const_iterator TSectionText::NextFontRun(int index) const {
    return std::upper_bound(Fonts.begin(), Fonts.end(), index,
                            [](int i, const ThtFontRun& run) { return i < run.Start; });
}

const ThtFontRun* TSectionText::FontRunAt(int index) const {
    const auto next = NextFontRun(index);
    return next == Fonts.begin() ? nullptr : &*std::prev(next);
}

const TMyFont* TSectionText::FontAt(int index) const {
    if (Fonts.empty()) return nullptr;
    const ThtFontRun* run = FontRunAt(index);
    return (run ? run : &Fonts.front())->Font;
}

int TSectionText::FontRunEnd(int index) const {
    const auto next = NextFontRun(index);
    return next == Fonts.end() ? static_cast<int>(Text.size()) : next->Start;
}

namespace {

// Takes the characters at Gone (ascending) out of Chars in one pass.
template <class Chars>
void EraseAt(Chars& chars, std::span<const int> gone) {
    auto to = chars.begin() + gone.front();
    for (size_t k = 0; k < gone.size(); ++k) {
        const auto from = chars.begin() + gone[k] + 1;
        to = std::copy(from, k + 1 < gone.size() ? chars.begin() + gone[k + 1] : chars.end(), to);
    }
    chars.erase(to, chars.end());
}

}  // namespace

// Objects and font runs move down with the text before them; runs that
// then start together keep the later one's font.
void TSectionText::EraseChars(std::span<const int> gone) {
    if (gone.empty()) return;
    EraseAt(Text, gone);
    EraseAt(BreakClasses, gone);
    SourceIndex.Erase(gone);
    const auto goneBefore = [gone](int index) {
        return static_cast<int>(std::lower_bound(gone.begin(), gone.end(), index) - gone.begin());
    };
    for (ThtInlineObject& object : Objects) object.Index -= goneBefore(object.Index);
    size_t kept = 0;
    for (ThtFontRun& run : Fonts) {
        run.Start -= goneBefore(run.Start);
        if (kept > 0 && Fonts[kept - 1].Start == run.Start) --kept;
        Fonts[kept++] = run;
    }
    Fonts.resize(kept);
}

void TSectionText::FinishText(int endSourcePos) {
    if (!Preformatted) CollapseWhiteSpace();
    AppendEndSpace(endSourcePos);
    shapedRuns_.Clear();
}

namespace {

using TGone = std::vector<int>;

TGone LeadingSpaces(const std::wstring& text) {
    TGone gone;
    for (size_t i = 0; i < text.size() && text[i] == L' '; ++i) gone.push_back(static_cast<int>(i));
    return gone;
}

// The character before soft hyphens may break there.
TGone SoftHyphens(const std::wstring& text, std::string& breakClasses) {
    TGone gone;
    for (size_t i = text.find(kSoftHyphen); i != std::wstring::npos; i = text.find(kSoftHyphen, i + 1)) {
        gone.push_back(static_cast<int>(i));
        if (i > 0 && text[i - 1] != kSoftHyphen && breakClasses[i - 1] != kBreakNever)
            breakClasses[i - 1] = kBreakSoftHyphen;
    }
    return gone;
}

// Of two spaces the one that may break stays: the first unless it may not.
TGone DoubledSpaces(const std::wstring& text, const std::string& breakClasses) {
    TGone gone;
    for (size_t i = text.find(L"  "); i != std::wstring::npos; i = text.find(L"  ", i)) {
        size_t kept = i;
        for (++i; i < text.size() && text[i] == L' '; ++i) {
            if (breakClasses[kept] != kBreakNever) gone.push_back(static_cast<int>(i));
            else gone.push_back(static_cast<int>(kept)), kept = i;
        }
    }
    return gone;
}

// A floated image leaves no space after it.
TGone SpacesAfterFloats(const std::wstring& text, const std::vector<ThtInlineObject>& objects) {
    TGone gone;
    for (const ThtInlineObject& object : objects) {
        const size_t at = object.Index;
        if (object.Floating() && text[at] == kImageMarker && at + 1 < text.size() && text[at + 1] == L' ')
            gone.push_back(object.Index + 1);
    }
    return gone;
}

// No space stands beside a line break.
TGone SpacesBesideBreaks(const std::wstring& text) {
    TGone gone;
    if (text.find(kLineBreakMarker) == std::wstring::npos) return gone;
    for (size_t from = text.find(L' '), to = 0; from != std::wstring::npos; from = text.find(L' ', to)) {
        to = std::min(text.find_first_not_of(L' ', from), text.size());
        if ((from > 0 && text[from - 1] == kLineBreakMarker) || (to < text.size() && text[to] == kLineBreakMarker))
            for (size_t i = from; i < to; ++i) gone.push_back(static_cast<int>(i));
    }
    return gone;
}

// The last character when it is Ch and not the only one.
TGone LastIf(const std::wstring& text, wchar_t ch) {
    if (text.size() > 1 && text.back() == ch) return {static_cast<int>(text.size()) - 1};
    return {};
}

}  // namespace

// Each step looks for what it takes out first and takes it all out in one
// pass: most texts have nothing to take out but a space at the ends, and a
// long paragraph may have a space to take out at every tag.
void TSectionText::CollapseWhiteSpace() {
    EraseChars(LeadingSpaces(Text));
    EraseChars(SoftHyphens(Text, BreakClasses));
    EraseChars(DoubledSpaces(Text, BreakClasses));
    EraseChars(SpacesAfterFloats(Text, Objects));
    EraseChars(SpacesBesideBreaks(Text));
    EraseChars(LastIf(Text, kLineBreakMarker));
    EraseChars(LastIf(Text, L' '));
}

// Every text but a lone break ends with a space.
void TSectionText::AppendEndSpace(int endSourcePos) {
    if (!Text.empty() && Text != std::wstring(1, kLineBreakMarker)) {
        const int end = static_cast<int>(Text.size());
        Text += L' ';
        BreakClasses += kBreakOrdinary;
        SourceIndex.Append(endSourcePos);
        if (!Fonts.empty() && Fonts.back().Start == end && Fonts.size() > 1) Fonts.back().Start = end + 1;
    }
}

int TSectionText::MeasureRun(IHtmlDevice& device, int start, int count, bool trimEnd) const {
    if (trimEnd)
        while (count > 0 && (Text[start + count - 1] == L' ' || Text[start + count - 1] == kLineBreakMarker)) --count;
    const int end = std::min(start + count, static_cast<int>(Text.size()));
    int width = 0;
    for (int i = start; i < end;) {
        if (const ThtInlineObject* object = IsObjectMarker(Text[i]) ? ObjectAt(i) : nullptr) {
            width += object->Floating() ? 0 : object->OuterWidth();
            ++i;
            continue;
        }
        if (Text[i] == kLineBreakMarker) {
            ++i;
            continue;
        }
        const int runEnd = std::min(end, FontRunEnd(i));
        int j = i;
        while (j < runEnd && !IsObjectMarker(Text[j]) && Text[j] != kLineBreakMarker) ++j;
        if (const TMyFont* font = FontAt(i)) {
            device.SelectFont(*font);
            width += PieceWidth(device, i, j) + device.Metrics().Overhang;
        }
        i = j;
    }
    return width;
}

int TSectionText::PieceWidth(IHtmlDevice& device, int start, int end) const {
    const ThtFontRun* run = FontRunAt(start);
    const TMyFont* font = FontAt(start);
    const int shaped = font ? shapedRuns_.Width(device, *font, Text, run ? run->Start : 0, FontRunEnd(start), start, end)
                            : -1;
    return shaped >= 0 ? shaped : device.TextWidth(std::wstring_view(Text).substr(start, end - start));
}

int TSectionText::FitInRun(IHtmlDevice& device, int start, int end, int maxExtent, std::vector<int>& extents) const {
    const ThtFontRun* run = FontRunAt(start);
    const TMyFont* font = FontAt(start);
    return font ? shapedRuns_.Fit(device, *font, Text, run ? run->Start : 0, FontRunEnd(start), start, end, maxExtent,
                                  extents)
                : -1;
}

int TSectionText::OffsetInRun(IHtmlDevice& device, int index, int at) const {
    const ThtFontRun* run = FontRunAt(index);
    const TMyFont* font = FontAt(index);
    if (!font) return -1;
    device.SelectFont(*font);
    return shapedRuns_.Offset(device, *font, Text, run ? run->Start : 0, FontRunEnd(index), at);
}

namespace {

int HyphenWidth(IHtmlDevice& device, const TMyFont* font) {
    if (!font) return 0;
    device.SelectFont(*font);
    return device.TextWidth(L"-");
}

}  // namespace

void TSectionText::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    const bool hasImages = std::any_of(Objects.begin(), Objects.end(), [](auto& o) { return !o.FormControl; });
    if (cachedMin_ >= 1 && !hasImages) {
        minWidth = cachedMin_, maxWidth = cachedMax_;
        return;
    }
    minWidth = maxWidth = 0;
    const int n = static_cast<int>(Text.size());
    if (n == 0) return;
    if (Preformatted && !BreakWord) {
        // A preformatted line never wraps; its minimum is capped for the tables.
        maxWidth = cachedMax_ ? cachedMax_ : MeasureRun(device, 0, n - 1, false);
        minWidth = std::min(maxWidth, kMaxPreMinWidth);
        cachedMin_ = minWidth, cachedMax_ = maxWidth;
        return;
    }
    int objectMin = 0;
    for (const ThtInlineObject& object : Objects) {
        if (object.FormControl) objectMin = std::max(objectMin, object.OuterWidth());
        else if (!object.Floating()) objectMin = std::max(objectMin, object.Width);
        else {
            maxWidth += object.OuterWidth();
            objectMin = std::max(objectMin, maxWidth);
            BreakClasses[object.Index] = kBreakOrdinary;
        }
    }
    auto firstLine = [&](int start, int width) {
        if (start != 0) return width;
        if (FirstLineIndentPercent) return width * 100 / (100 - FirstLineIndentPercent);
        return width + FirstLineIndent;
    };
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && Text[end] != kLineBreakMarker) ++end;
        const bool last = end >= n;
        maxWidth = std::max(maxWidth, firstLine(start, MeasureRun(device, start, end - start + (last ? 0 : 1), last)));
        start = end + 1;
    }
    int wordMin = 0;
    if (BreakWord) {
        for (int i = 0; i < n; ++i) wordMin = std::max(wordMin, firstLine(i, MeasureRun(device, i, 1, true)));
    } else {
        int i = 0;
        while (i < n && Text[i] == L' ') ++i;
        while (i < n) {
            int end = i + 1;
            if (!IsBreakChar(Text[i]) || BreakClasses[i] != kBreakOrdinary)
                for (int j = i;; ++j) {
                    if (BreakClasses[j] == kBreakOpportunity || BreakClasses[j] == kBreakSoftHyphen || j + 1 >= n) {
                        end = j + 1;
                        break;
                    }
                    if (IsBreakChar(Text[j + 1]) && BreakClasses[j + 1] == kBreakOrdinary) {
                        end = j + 1 + (IsBreakAfter(Text[j + 1]) ? 1 : 0);
                        break;
                    }
                }
            int width = firstLine(i, MeasureRun(device, i, end - i, true));
            if (BreakClasses[end - 1] == kBreakSoftHyphen) width += HyphenWidth(device, FontAt(end - 1));
            wordMin = std::max(wordMin, width);
            i = end;
            while (i < n && (IsObjectMarker(Text[i]) || Text[i] == kLineBreakMarker || Text[i] == L' ')) ++i;
        }
    }
    minWidth = std::max(wordMin, objectMin);
    cachedMin_ = minWidth, cachedMax_ = maxWidth;
}

int TSectionText::ClearAmount(const TIndentManager& indent, int y) const {
    return indent.ClearDistance(y, static_cast<int>(ClearFloats));
}

}  // namespace kf
