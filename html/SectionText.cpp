#include "html/SectionText.h"

#include <algorithm>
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

const TMyFont* TSectionText::FontAt(int index) const {
    if (Fonts.empty()) return nullptr;
    const auto next = NextFontRun(index);
    return next == Fonts.begin() ? Fonts.front().Font : std::prev(next)->Font;
}

int TSectionText::FontRunEnd(int index) const {
    const auto next = NextFontRun(index);
    return next == Fonts.end() ? static_cast<int>(Text.size()) : next->Start;
}

// Objects and font runs after the character move down with the text; runs
// that then start together keep the later one's font.
void TSectionText::DeleteChar(int index) {
    Text.erase(index, 1);
    BreakClasses.erase(index, 1);
    if (index < SourceIndex.Count()) SourceIndex.Erase(index);
    for (ThtInlineObject& object : Objects)
        if (object.Index > index) --object.Index;
    for (ThtFontRun& run : Fonts)
        if (run.Start > index) --run.Start;
    for (size_t i = 1; i < Fonts.size();)
        if (Fonts[i].Start == Fonts[i - 1].Start) Fonts.erase(Fonts.begin() + static_cast<long>(i - 1));
        else ++i;
}

void TSectionText::FinishText(int endSourcePos) {
    if (!Preformatted) CollapseWhiteSpace();
    AppendEndSpace(endSourcePos);
}

// Each step looks for what it takes out first: most texts have nothing
// to take out but a space at the ends.
void TSectionText::CollapseWhiteSpace() {
    while (!Text.empty() && Text[0] == L' ') DeleteChar(0);
    for (size_t i = Text.find(kSoftHyphen); i != std::wstring::npos; i = Text.find(kSoftHyphen, i)) {
        DeleteChar(static_cast<int>(i));
        if (i > 0 && BreakClasses[i - 1] != kBreakNever) BreakClasses[i - 1] = kBreakSoftHyphen;
    }
    // Of two spaces the one that may break stays: the first unless it may not.
    for (size_t i = Text.find(L"  "); i != std::wstring::npos; i = Text.find(L"  ", i))
        DeleteChar(static_cast<int>(BreakClasses[i] != kBreakNever ? i + 1 : i));
    if (!Objects.empty())
        for (int i = static_cast<int>(Text.size()) - 1; i > 0; --i)
            if (Text[i] == L' ' && Text[i - 1] == kImageMarker) {
                const ThtInlineObject* object = ObjectAt(i - 1);
                if (object && object->Floating()) DeleteChar(i);
            }
    if (Text.find(kLineBreakMarker) != std::wstring::npos) {
        for (int i = 0; i + 1 < static_cast<int>(Text.size());) {
            if (Text[i] == L' ' && Text[i + 1] == kLineBreakMarker) DeleteChar(i), i = std::max(0, i - 1);
            else ++i;
        }
        for (int i = 1; i < static_cast<int>(Text.size());) {
            if (Text[i] == L' ' && Text[i - 1] == kLineBreakMarker) DeleteChar(i);
            else ++i;
        }
    }
    if (Text.size() > 1 && Text.back() == kLineBreakMarker) DeleteChar(static_cast<int>(Text.size()) - 1);
    if (Text.size() > 1 && Text.back() == L' ') DeleteChar(static_cast<int>(Text.size()) - 1);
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
            width += device.TextWidth(std::wstring_view(Text).substr(i, j - i)) + device.Metrics().Overhang;
        }
        i = j;
    }
    return width;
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
