#include "html/HtmlDocument.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "engine/core/Text.h"
#include "html/ReadHTML.h"

namespace kf {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f'; }

// Lays the parser's tree out as runs: blocks and table rows start and end
// lines, a forced break or a preformatted line ends one, and the cells of
// a row share a line.
class TRunWriter {
public:
    explicit TRunWriter(THtmlDocument& document) : document_(document) {}

    void Cell(const TCellBasic& cell) {
        for (const auto& section : cell.Sections()) Section(*section);
    }

private:
    void Section(const TSectionBase& section) {
        if (auto* body = dynamic_cast<const TBodyBlock*>(&section)) return Cell(*body->BlockCell);
        if (auto* text = dynamic_cast<const TSection*>(&section)) {
            Text(*text);
            if (dynamic_cast<const TPreFormated*>(text)) AddBreak(true);
            return;
        }
        AddBreak(false);
        if (auto* table = dynamic_cast<const THtmlTable*>(&section)) {
            for (const auto& row : table->Rows) {
                for (const auto& cell : row->Cells) {
                    space_ = true;
                    Cell(*cell->Cell);
                }
                AddBreak(false);
            }
        }
        if (auto* fieldset = dynamic_cast<const TFieldsetBlock*>(&section)) Cell(*fieldset->LegendCell);
        if (auto* block = dynamic_cast<const TBlock*>(&section)) Cell(*block->BlockCell);
        AddBreak(false);
    }

    void Text(const TSection& section) {
        size_t link = 0;
        for (size_t i = 0; i < section.Chars.size(); ++i) {
            for (; link < section.Links.size() && section.Links[link].Index <= static_cast<int>(i); ++link)
                href_ = section.Links[link].Target ? section.Links[link].Target->Url : L"";
            const wchar_t c = section.Chars[i];
            if (c == kLineBreakMarker) {
                AddBreak(true);
            } else if (c != kImageMarker && c != kFormControlMarker) {
                AddChar(c);
            }
        }
    }

    void AddChar(wchar_t c) {
        if (IsSpace(c)) {
            space_ = true;
            return;
        }
        // A space between words is plain text: links neither start nor end with one.
        auto& runs = document_.Runs;
        if (space_ && !runs.empty() && !runs.back().Break) {
            if (runs.back().Href.empty() || runs.back().Href == href_) {
                runs.back().Text += L' ';
            } else {
                runs.push_back({L" ", L"", false});
            }
        }
        space_ = false;
        CurrentRun().Text += c;
    }

    THtmlRun& CurrentRun() {
        auto& runs = document_.Runs;
        if (runs.empty() || runs.back().Break || runs.back().Href != href_) runs.push_back({L"", href_, false});
        return runs.back();
    }

    void AddBreak(bool always) {
        auto& runs = document_.Runs;
        space_ = false;
        if (!always && (runs.empty() || runs.back().Break)) return;
        runs.push_back({L"", L"", true});
    }

    THtmlDocument& document_;
    std::wstring href_;
    bool space_ = false;
};

}  // namespace

THtmlParseResult ParseHtml(TBuffer& buffer, THtmlDocument& document, const THtmlParseSettings& settings) {
    const bool wide = buffer.CodePage() == kCodePageUtf16LE || buffer.CodePage() == kCodePageUtf16BE;
    if (buffer.Size() / (wide ? 2 : 1) > static_cast<int>(kMaxHtmlLength))
        return {false, kMaxHtmlLength, L"The document is larger than the viewer takes."};
    THtmlDocument parsed;
    if (settings.Defaults) parsed.Tree->StyleSettings = *settings.Defaults;
    parsed.Tree->PanelHooks = std::make_shared<const TPanelHooks>(settings.Panels);
    THtmlParserEvents events = settings.Events;
    events.Meta = [&](const std::wstring& httpEq, const std::wstring& name, const std::wstring& content) {
        if (settings.Events.Meta) settings.Events.Meta(httpEq, name, content);
        if (!SameText(httpEq, L"refresh")) return;
        if (auto refresh = ParseMetaRefresh(content)) parsed.Refresh = refresh;
    };
    THtmlParser parser(buffer);
    parser.ParseHTML(*parsed.Tree, std::move(events));
    parsed.Title = parser.GetTitle();
    parsed.Base = parser.Base;
    TRunWriter(parsed).Cell(*parsed.Tree);
    document = std::move(parsed);
    return {};
}

THtmlParseResult ParseHtml(std::wstring_view text, THtmlDocument& document, const THtmlParseSettings& settings) {
    TBuffer buffer(text, L"");
    return ParseHtml(buffer, document, settings);
}

THtmlDocument PlainTextDocument(std::wstring_view text, const std::optional<TStyleDefaults>& defaults) {
    THtmlDocument document;
    if (defaults) document.Tree->StyleSettings = *defaults;
    TBuffer buffer(text, L"");
    THtmlParser(buffer).ParseText(*document.Tree);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (line.ends_with(L'\r')) line.remove_suffix(1);
        document.Runs.push_back({std::wstring(line), L"", false});
        document.Runs.push_back({L"", L"", true});
        start = end + 1;
    }
    return document;
}

std::optional<TMetaRefresh> ParseMetaRefresh(std::wstring_view content) {
    size_t pos = 0;
    while (pos < content.size() && IsSpace(content[pos])) ++pos;
    TMetaRefresh refresh;
    size_t digits = 0;
    // A delay past the integer range waits as long as the range allows.
    for (long long delay = 0; pos < content.size() && std::iswdigit(content[pos]); ++pos, ++digits) {
        delay = std::min<long long>(delay * 10 + (content[pos] - L'0'), INT_MAX);
        refresh.Delay = static_cast<int>(delay);
    }
    if (digits == 0) return std::nullopt;
    while (pos < content.size() && content[pos] != L';' && content[pos] != L',') ++pos;
    std::wstring rest = Trim(content.substr(pos < content.size() ? pos + 1 : pos));
    if (rest.size() >= 4 && SameText(std::wstring_view(rest).substr(0, 3), L"url")) {
        size_t equals = rest.find(L'=');
        if (equals != std::wstring::npos) rest = Trim(std::wstring_view(rest).substr(equals + 1));
    }
    if (rest.size() >= 2 && (rest.front() == L'"' || rest.front() == L'\'') && rest.back() == rest.front())
        rest = rest.substr(1, rest.size() - 2);
    refresh.Url = rest;
    return refresh;
}

}  // namespace kf
