#include "tests/html/TreeDump.h"

#include <sstream>

namespace kf::test {
namespace {

void DumpCell(const TCellBasic& cell, int depth, std::wostringstream& out);

std::wstring Indent(int depth) { return std::wstring(static_cast<size_t>(depth) * 2, L' '); }

std::wstring SectionText(const TSection& section) {
    std::wstring text;
    size_t font = 1, link = 0;
    for (size_t i = 0; i <= section.Chars.size(); ++i) {
        for (; link < section.Links.size() && section.Links[link].Index == static_cast<int>(i); ++link)
            text += section.Links[link].Target ? L"{a " + section.Links[link].Target->Url + L"}" : L"{/a}";
        for (; font < section.Fonts.size() && section.Fonts[font].Index == static_cast<int>(i); ++font)
            text += L"{" + section.Fonts[font].Style->Tag + L"}";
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

std::wstring Describe(const TSectionBase& node) {
    std::wstring line = node.KindName();
    if (auto* text = dynamic_cast<const TSection*>(&node)) {
        line += L" \"" + SectionText(*text) + L"\"";
        if (!text->ClearAttr.empty()) line += L" clear=" + text->ClearAttr;
        return line;
    }
    if (node.Style) line += L" " + node.Style->Tag;
    if (auto* item = dynamic_cast<const TBlockLI*>(&node)) {
        line += L" #" + std::to_wstring(item->ItemNumber) + L" type=" + item->TypeLetter +
                L" level=" + std::to_wstring(item->ListLevel);
        if (item->Plain) line += L" plain";
    }
    if (auto* combined = dynamic_cast<const TTableAndCaptionBlock*>(&node))
        line += combined->CaptionOnTop ? L" top" : L" bottom";
    if (auto* block = dynamic_cast<const TBlock*>(&node); block && block->MarginBottom != TBlock::UnsetMargin)
        line += L" margin-bottom=" + std::to_wstring(block->MarginBottom);
    return line;
}

void DumpTable(const THtmlTable& table, int depth, std::wostringstream& out) {
    for (const TColSpec& spec : table.ColSpecs) out << Indent(depth) << L"col " << spec.Align << L"\n";
    for (const auto& row : table.Rows) {
        out << Indent(depth) << L"row" << (row->RowGroup == 0 ? L" head" : row->RowGroup == 2 ? L" foot" : L"")
            << L"\n";
        for (const auto& cell : row->Cells) {
            out << Indent(depth + 1) << L"cell " << cell->Style->Tag << L" align=" << cell->Style->Value(L"text-align");
            if (cell->ColSpan > 1) out << L" colspan=" << cell->ColSpan;
            out << L"\n";
            DumpCell(*cell->Cell, depth + 2, out);
        }
    }
}

void DumpCell(const TCellBasic& cell, int depth, std::wostringstream& out) {
    for (const auto& section : cell.Sections()) {
        out << Indent(depth) << Describe(*section) << L"\n";
        if (auto* fieldset = dynamic_cast<const TFieldsetBlock*>(section.get())) {
            out << Indent(depth + 1) << L"legend\n";
            DumpCell(*fieldset->LegendCell, depth + 2, out);
        }
        if (auto* block = dynamic_cast<const TBlock*>(section.get())) DumpCell(*block->BlockCell, depth + 1, out);
        if (auto* table = dynamic_cast<const THtmlTable*>(section.get())) DumpTable(*table, depth + 1, out);
    }
}

}  // namespace

std::wstring DumpTree(const ThtDocument& document) {
    std::wostringstream out;
    DumpCell(document, 0, out);
    return out.str();
}

std::wstring ParseAndDump(const std::wstring& html) {
    TBuffer buffer(std::wstring_view(html), L"test.htm");
    ThtDocument document;
    THtmlParser(buffer).ParseHTML(document);
    const auto& sections = document.Sections();
    if (sections.size() != 1) return L"(no single body block)\n" + DumpTree(document);
    std::wostringstream out;
    DumpCell(*static_cast<const TBlock&>(*sections.front()).BlockCell, 0, out);
    return out.str();
}

}  // namespace kf::test
