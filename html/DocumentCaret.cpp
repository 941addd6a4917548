#include "html/DocumentCaret.h"

#include <algorithm>
#include <cwctype>

#include "html/ImageObj.h"
#include "html/PanelObj.h"
#include "html/SectionText.h"

namespace kf {

namespace {

void CollectTextSections(const TCellBasic& cell, bool arrangedOnly, std::vector<TSection*>& list) {
    for (const TSectionPtr& section : cell.Sections()) {
        if (auto* text = dynamic_cast<TSection*>(section.get())) {
            if (!arrangedOnly || text->AnchorY != TSectionBase::kNotArranged) list.push_back(text);
        } else if (auto* block = dynamic_cast<const TBlock*>(section.get())) {
            // A legend's carets overlap its fieldset's: only the content takes part.
            if (!block->DisplayNone()) CollectTextSections(*block->BlockCell, arrangedOnly, list);
        } else if (auto* table = dynamic_cast<const THtmlTable*>(section.get())) {
            table->ForEachCell([&](const TCellObj& item) { CollectTextSections(*item.Cell, arrangedOnly, list); });
        }
    }
}

// Collects the copied text.
class TSelTextString : public SelTextCount {
public:
    void AddText(std::wstring_view text) override {
        for (wchar_t c : text)
            if (c != kFormControlMarker && c != kImageMarker && c != kLineBreakMarker) text_ += c;
    }
    std::wstring Take() { return std::move(text_); }

private:
    std::wstring text_;
};

bool Covers(const TSection& section, int y) {
    return section.ContentTop <= y && y < std::max(section.PaintBottom, section.ContentBottom);
}

int TextLength(TSection& section) { return static_cast<int>(section.Lines().Text.size()); }

}  // namespace

std::vector<TSection*> TextSections(const TCellBasic& cell) {
    std::vector<TSection*> list;
    CollectTextSections(cell, true, list);
    return list;
}

int DocumentPointToCaret(const ThtDocument& document, IHtmlDevice& device, int x, int y, bool& inText) {
    for (TSection* section : TextSections(document)) {
        if (!Covers(*section, y)) continue;
        int xr = 0, yr = 0, height = 0;
        inText = false;
        const int caret = section->Lines().PointToCaret(device, x, y, xr, yr, height, inText);
        if (caret >= 0) return caret;
    }
    inText = false;
    return -1;
}

int DocumentDragCaret(const ThtDocument& document, IHtmlDevice& device, int x, int y) {
    bool inText = false;
    const int caret = DocumentPointToCaret(document, device, x, y, inText);
    if (caret >= 0) return caret;
    const std::vector<TSection*> sections = TextSections(document);
    TSection* above = nullptr;
    for (TSection* section : sections) {
        if (Covers(*section, y)) return section->Lines().NearestCaret(device, x, y);
        if (section->ContentTop <= y && (!above || section->ContentTop >= above->ContentTop)) above = section;
    }
    if (above) return above->Lines().FirstCaret + TextLength(*above);
    return sections.empty() ? -1 : sections.front()->Lines().FirstCaret;
}

TFloatingObj* DocumentFloatAtPoint(const ThtDocument& document, int x, int y, int& ix, int& iy) {
    for (TSection* section : TextSections(document))
        for (const auto& object : section->Images) {
            auto* image = dynamic_cast<TImageObj*>(object.get());
            auto* panel = dynamic_cast<TPanelObj*>(object.get());
            if ((image && image->ContainsPoint(x, y, ix, iy)) || (panel && panel->ContainsPoint(x, y, ix, iy)))
                return object.get();
        }
    return nullptr;
}

bool DocumentCaretToPoint(const ThtDocument& document, IHtmlDevice& device, int caret, int& x, int& y) {
    for (TSection* section : TextSections(document))
        if (section->Lines().CaretToPoint(device, caret, x, y)) return true;
    return false;
}

bool DocumentCaretLine(const ThtDocument& document, int caret, int& top, int& bottom) {
    for (TSection* section : TextSections(document))
        if (section->Lines().CaretLine(caret, top, bottom)) return true;
    return false;
}

bool DocumentCharAtCaret(const ThtDocument& document, int caret, wchar_t& ch, TSection*& section) {
    for (TSection* candidate : TextSections(document)) {
        const TSectionText& text = candidate->Lines();
        const int index = caret - text.FirstCaret;
        if (index >= 0 && index < static_cast<int>(text.Text.size())) {
            ch = text.Text[index];
            section = candidate;
            return true;
        }
    }
    return false;
}

// Sections stand in caret order, which is not always the source's (a
// caption shown below its table follows the table's cells): the answer is
// the character nearest after the position in the source, wherever its
// section stands.
int DocumentSourceToCaret(const ThtDocument& document, int sourcePos) {
    int best = -1, bestSource = 0;
    for (TSection* section : TextSections(document)) {
        const TSectionText& text = section->Lines();
        const int caret = text.SourceToCaret(sourcePos);
        if (caret < 0) continue;
        const int source = text.CaretToSource(caret);
        if (best < 0 || source < bestSource) best = caret, bestSource = source;
        if (source <= sourcePos) break;  // the section holds the position itself
    }
    return best;
}

int DocumentFind(const ThtDocument& document, int from, std::wstring_view text, bool matchCase, bool reverse) {
    if (text.empty()) return -1;
    std::wstring searched(text);
    if (!matchCase)
        for (wchar_t& ch : searched) ch = static_cast<wchar_t>(std::towlower(ch));
    std::vector<TSection*> sections = TextSections(document);
    if (reverse) std::ranges::reverse(sections);
    for (TSection* section : sections) {
        const TSectionText& lines = section->Lines();
        const int caret = reverse ? lines.FindBackward(from, searched, matchCase)
                                  : lines.FindForward(from, searched, matchCase);
        if (caret >= 0) return caret;
    }
    return -1;
}

std::wstring DocumentSelectionText(const ThtDocument& document, int selStart, int selEnd) {
    TSelTextString sink;
    if (selStart >= selEnd) return {};
    for (TSection* section : TextSections(document)) {
        const int first = section->Lines().FirstCaret;
        if (first >= selEnd) break;
        if (selStart < first + TextLength(*section)) section->Lines().CopySelection(selStart, selEnd, sink);
    }
    return sink.Take();
}

std::vector<std::shared_ptr<TUrlTarget>> DocumentLinks(const ThtDocument& document) {
    std::vector<std::shared_ptr<TUrlTarget>> links;
    std::vector<TSection*> sections;
    CollectTextSections(document, false, sections);
    for (TSection* section : sections)
        for (const TLinkChange& change : section->Links)
            if (change.Target && std::ranges::find(links, change.Target) == links.end())
                links.push_back(change.Target);
    return links;
}

}  // namespace kf
