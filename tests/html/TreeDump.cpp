#include "tests/html/TreeDump.h"

#include <sstream>

#include "html/StyleValues.h"

namespace kf::test {
namespace {

class TDumper {
public:
    explicit TDumper(const TShownProps& shown) : shown_(shown) {}
    void Cell(const TCellBasic& cell, int depth);
    std::wstring Text() const { return out_.str(); }

private:
    static std::wstring Indent(int depth) { return std::wstring(static_cast<size_t>(depth) * 2, L' '); }
    std::wstring Values(const TProperties* props) const;
    std::wstring SectionText(const TSection& section) const;
    std::wstring Describe(const TSectionBase& node) const;
    void Table(const THtmlTable& table, int depth);

    const TShownProps& shown_;
    std::wostringstream out_;
};

bool IsColour(TPropIndex index) {
    return index == piColor || index == piBackgroundColor || (index >= piBorderTopColor && index <= piBorderLeftColor);
}

std::wstring ShownValue(TPropIndex index, const TPropValue& value) {
    if (!value.IsPresent()) return L"-";
    if (!IsColour(index) || !value.IsOrdinal()) return value.AsText();
    if (value.Ordinal() == clNone) return L"none";
    const unsigned bgr = static_cast<unsigned>(value.Ordinal()) & 0xFFFFFF;
    wchar_t text[8];
    std::swprintf(text, std::size(text), L"#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, bgr >> 16);
    return text;
}

std::wstring TDumper::Values(const TProperties* props) const {
    if (shown_.empty() || !props) return {};
    std::wstring text;
    for (TPropIndex index : shown_)
        text += (text.empty() ? L" [" : L" ") + PropName(index) + L"=" + ShownValue(index, props->Props[index]);
    return text + L"]";
}

std::wstring TDumper::SectionText(const TSection& section) const {
    std::wstring text;
    size_t font = 1, link = 0;
    for (size_t i = 0; i <= section.Chars.size(); ++i) {
        for (; link < section.Links.size() && section.Links[link].Index == static_cast<int>(i); ++link)
            text += section.Links[link].Target ? L"{a " + section.Links[link].Target->Url + L"}" : L"{/a}";
        for (; font < section.Fonts.size() && section.Fonts[font].Index == static_cast<int>(i); ++font)
            text += L"{" + section.Fonts[font].Style->ElemTag + Values(section.Fonts[font].Style.get()) + L"}";
        if (i == section.Chars.size()) break;
        switch (const wchar_t c = section.Chars[i]) {
            case kLineBreakMarker: text += L"{br}"; break;
            case kImageMarker: text += L"{img}"; break;
            case kFormControlMarker: text += L"{ctl}"; break;
            case L'\u00A0': text += L"{nbsp}"; break;
            default: text += c;
        }
    }
    return text;
}

std::wstring TDumper::Describe(const TSectionBase& node) const {
    std::wstring line = node.KindName();
    if (auto* text = dynamic_cast<const TSection*>(&node)) {
        line += L" \"" + SectionText(*text) + L"\"";
        if (!text->ClearAttr.empty()) line += L" clear=" + text->ClearAttr;
        return line + Values(text->Fonts.front().Style.get());
    }
    if (node.Style) line += L" " + node.Style->ElemTag;
    if (auto* item = dynamic_cast<const TBlockLI*>(&node)) {
        line += L" #" + std::to_wstring(item->ItemNumber) + L" type=" + item->TypeLetter +
                L" level=" + std::to_wstring(item->ListLevel);
        if (item->Plain) line += L" plain";
    }
    if (auto* combined = dynamic_cast<const TTableAndCaptionBlock*>(&node))
        line += combined->CaptionOnTop ? L" top" : L" bottom";
    if (auto* block = dynamic_cast<const TBlock*>(&node); block && block->MarginBottom != TBlock::UnsetMargin)
        line += L" margin-bottom=" + std::to_wstring(block->MarginBottom);
    return line + Values(node.Style.get());
}

void TDumper::Table(const THtmlTable& table, int depth) {
    for (const TColSpec& spec : table.ColSpecs) out_ << Indent(depth) << L"col " << spec.Align << L"\n";
    for (const auto& row : table.Rows) {
        out_ << Indent(depth) << L"row" << (row->RowGroup == 0 ? L" head" : row->RowGroup == 2 ? L" foot" : L"")
             << L"\n";
        for (const auto& cell : row->Cells) {
            out_ << Indent(depth + 1) << L"cell " << cell->Style->ElemTag << L" align="
                 << cell->Style->Props[piTextAlign].AsText();
            if (cell->ColSpan > 1) out_ << L" colspan=" << cell->ColSpan;
            out_ << Values(cell->Style.get()) << L"\n";
            Cell(*cell->Cell, depth + 2);
        }
    }
}

void TDumper::Cell(const TCellBasic& cell, int depth) {
    for (const auto& section : cell.Sections()) {
        out_ << Indent(depth) << Describe(*section) << L"\n";
        if (auto* fieldset = dynamic_cast<const TFieldsetBlock*>(section.get())) {
            out_ << Indent(depth + 1) << L"legend\n";
            Cell(*fieldset->LegendCell, depth + 2);
        }
        if (auto* block = dynamic_cast<const TBlock*>(section.get())) Cell(*block->BlockCell, depth + 1);
        if (auto* table = dynamic_cast<const THtmlTable*>(section.get())) Table(*table, depth + 1);
    }
}

}  // namespace

std::wstring DumpTree(const ThtDocument& document, const TShownProps& shown) {
    TDumper dumper(shown);
    dumper.Cell(document, 0);
    return dumper.Text();
}

std::wstring ParseAndDump(const std::wstring& html, const TShownProps& shown, bool quirks) {
    TBuffer buffer(std::wstring_view(html), L"test.htm");
    ThtDocument document;
    document.UseQuirks = quirks;
    THtmlParser(buffer).ParseHTML(document);
    const auto& sections = document.Sections();
    if (sections.size() != 1) return L"(no single body block)\n" + DumpTree(document, shown);
    TDumper dumper(shown);
    dumper.Cell(*static_cast<const TBlock&>(*sections.front()).BlockCell, 0);
    return dumper.Text();
}

}  // namespace kf::test
