#include "html/HtmlDocument.h"

#include <array>
#include <cwctype>

#include "engine/Text.h"
#include "html/HtmlUnicode.h"

namespace kf {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f'; }
bool IsNameChar(wchar_t c) { return std::iswalnum(c) || c == L'-' || c == L'_' || c == L':'; }

// Tags that end a line of text where they open and where they close.
constexpr std::array<std::wstring_view, 20> kBlockTags = {
    L"p", L"div", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"li", L"ul",
    L"ol", L"tr", L"table", L"hr", L"blockquote", L"pre", L"dd", L"dt", L"center", L"form"};

bool IsBlockTag(std::wstring_view name) {
    for (std::wstring_view block : kBlockTags)
        if (name == block) return true;
    return false;
}

// The character reference at Text's start ("&amp;", "&#233;"); false when
// it is none the viewer knows, which then stays as written.
bool DecodeEntity(std::wstring_view text, std::wstring& out, size_t& length) {
    static const std::pair<std::wstring_view, wchar_t> named[] = {
        {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''},
        {L"&nbsp;", L'\u00A0'}, {L"&copy;", L'\u00A9'}, {L"&reg;", L'\u00AE'}};
    for (const auto& [name, character] : named)
        if (text.starts_with(name)) {
            out += character;
            length = name.size();
            return true;
        }
    if (!text.starts_with(L"&#")) return false;
    bool hex = text.size() > 2 && (text[2] == L'x' || text[2] == L'X');
    size_t pos = hex ? 3 : 2;
    unsigned long code = 0;
    size_t digits = 0;
    for (; pos < text.size() && digits < 8 && std::iswxdigit(text[pos]); ++pos, ++digits) {
        if (!hex && !std::iswdigit(text[pos])) break;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(std::iswdigit(text[pos]) ? text[pos] - L'0'
                                                                                           : (text[pos] | 0x20) - L'a' + 10);
    }
    if (digits == 0 || pos >= text.size() || text[pos] != L';') return false;
    AppendCodePoint(out, code);
    length = pos + 1;
    return true;
}

std::wstring DecodeText(std::wstring_view text) {
    std::wstring out;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = 0;
        if (text[pos] == L'&' && DecodeEntity(text.substr(pos), out, length)) {
            pos += length;
            continue;
        }
        out += text[pos++];
    }
    return out;
}

struct TTag {
    std::wstring Name;  // lower case
    bool Closing = false;
    std::vector<std::pair<std::wstring, std::wstring>> Attributes;  // names lower case, values decoded

    std::wstring Attribute(std::wstring_view name) const {
        for (const auto& [key, value] : Attributes)
            if (key == name) return value;
        return {};
    }
};

class THtmlParser {
public:
    THtmlParser(std::wstring_view text, THtmlDocument& document) : text_(text), document_(document) {}

    THtmlParseResult Run() {
        while (pos_ < text_.size() && result_.Ok) {
            if (text_[pos_] == L'<' && StartsMarkup()) Markup();
            else Text();
        }
        return result_;
    }

private:
    bool StartsMarkup() const {
        if (pos_ + 1 >= text_.size()) return false;
        wchar_t next = text_[pos_ + 1];
        return std::iswalpha(next) || next == L'/' || next == L'!' || next == L'?';
    }

    void Fail(size_t offset, std::wstring message) {
        result_ = {false, offset, std::move(message)};
    }

    void Text() {
        size_t end = text_.find(L'<', pos_ + 1);
        if (end == std::wstring_view::npos) end = text_.size();
        AddText(DecodeText(text_.substr(pos_, end - pos_)));
        pos_ = end;
    }

    void AddText(const std::wstring& text) {
        for (wchar_t c : text) {
            if (IsSpace(c)) {
                space_ = true;
                continue;
            }
            // A space between words is plain text: links neither start nor
            // end with one.
            auto& runs = document_.Runs;
            if (space_ && !runs.empty() && !runs.back().Break) {
                if (runs.back().Href.empty() || runs.back().Href == href_) runs.back().Text += L' ';
                else runs.push_back({L" ", L"", false});
            }
            space_ = false;
            CurrentRun().Text += c;
        }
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

    void Markup() {
        if (text_.substr(pos_).starts_with(L"<!--")) {
            size_t end = text_.find(L"-->", pos_ + 4);
            if (end == std::wstring_view::npos) return Fail(pos_, L"A comment is not closed.");
            pos_ = end + 3;
            return;
        }
        size_t start = pos_;
        TTag tag;
        if (!ReadTag(tag)) return Fail(start, L"A tag is not closed.");
        if (tag.Closing) return CloseTag(tag);
        OpenTag(tag, start);
    }

    void OpenTag(const TTag& tag, size_t start) {
        if (tag.Name == L"script" || tag.Name == L"style" || tag.Name == L"title") {
            size_t end = FindClosing(tag.Name);
            if (end == std::wstring_view::npos) return Fail(start, L"The element <" + tag.Name + L"> is not closed.");
            if (tag.Name == L"title") document_.Title = Trim(CollapseSpaces(DecodeText(text_.substr(pos_, end - pos_))));
            pos_ = end;
            return;
        }
        if (tag.Name == L"a") href_ = tag.Attribute(L"href");
        else if (tag.Name == L"br") AddBreak(true);
        else if (IsBlockTag(tag.Name)) AddBreak(false);
        else if (tag.Name == L"meta" && !document_.Refresh && SameText(tag.Attribute(L"http-equiv"), L"refresh"))
            document_.Refresh = ParseMetaRefresh(tag.Attribute(L"content"));
    }

    void CloseTag(const TTag& tag) {
        if (tag.Name == L"a") href_.clear();
        else if (IsBlockTag(tag.Name)) AddBreak(false);
    }

    static std::wstring CollapseSpaces(const std::wstring& text) {
        std::wstring out;
        for (wchar_t c : text) {
            if (!IsSpace(c)) out += c;
            else if (!out.empty() && out.back() != L' ') out += L' ';
        }
        return out;
    }

    // The position of "</Name" after the current one; npos when missing.
    size_t FindClosing(const std::wstring& name) const {
        for (size_t at = text_.find(L"</", pos_); at != std::wstring_view::npos; at = text_.find(L"</", at + 2))
            if (SameText(text_.substr(at + 2, name.size()), name)) return at;
        return std::wstring_view::npos;
    }

    // Reads "<name attr=value ...>" from pos_, moving past it; false when
    // the text ends first.
    bool ReadTag(TTag& tag) {
        size_t pos = pos_ + 1;
        if (text_[pos] == L'!' || text_[pos] == L'?') {
            size_t end = text_.find(L'>', pos);
            if (end == std::wstring_view::npos) return false;
            pos_ = end + 1;
            return true;
        }
        if (text_[pos] == L'/') tag.Closing = true, ++pos;
        while (pos < text_.size() && IsNameChar(text_[pos])) tag.Name += static_cast<wchar_t>(std::towlower(text_[pos++]));
        while (pos < text_.size() && text_[pos] != L'>') {
            if (IsSpace(text_[pos]) || text_[pos] == L'/') {
                ++pos;
                continue;
            }
            if (!ReadAttribute(pos, tag)) return false;
        }
        if (pos >= text_.size()) return false;
        pos_ = pos + 1;
        return true;
    }

    bool ReadAttribute(size_t& pos, TTag& tag) {
        std::wstring name;
        while (pos < text_.size() && !IsSpace(text_[pos]) && text_[pos] != L'=' && text_[pos] != L'>')
            name += static_cast<wchar_t>(std::towlower(text_[pos++]));
        while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
        std::wstring value;
        if (pos < text_.size() && text_[pos] == L'=') {
            ++pos;
            while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
            if (pos >= text_.size()) return false;
            if (text_[pos] == L'"' || text_[pos] == L'\'') {
                size_t end = text_.find(text_[pos], pos + 1);
                if (end == std::wstring_view::npos) return false;
                value = DecodeText(text_.substr(pos + 1, end - pos - 1));
                pos = end + 1;
            } else {
                size_t start = pos;
                while (pos < text_.size() && !IsSpace(text_[pos]) && text_[pos] != L'>') ++pos;
                value = DecodeText(text_.substr(start, pos - start));
            }
        }
        if (name.empty() && pos < text_.size() && text_[pos] != L'>') ++pos;  // a stray character
        tag.Attributes.emplace_back(std::move(name), std::move(value));
        return true;
    }

    std::wstring_view text_;
    THtmlDocument& document_;
    THtmlParseResult result_;
    size_t pos_ = 0;
    std::wstring href_;
    bool space_ = false;
};

}  // namespace

THtmlParseResult ParseHtml(std::wstring_view text, THtmlDocument& document) {
    if (text.size() > kMaxHtmlLength)
        return {false, kMaxHtmlLength, L"The document is larger than the viewer takes."};
    if (size_t nul = text.find(L'\0'); nul != std::wstring_view::npos)
        return {false, nul, L"The document holds a NUL character: it is no text."};
    THtmlDocument parsed;
    THtmlParseResult result = THtmlParser(text, parsed).Run();
    if (result.Ok) document = std::move(parsed);
    return result;
}

THtmlDocument PlainTextDocument(std::wstring_view text) {
    THtmlDocument document;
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
    for (; pos < content.size() && std::iswdigit(content[pos]); ++pos)
        if (++digits <= 6) refresh.Delay = refresh.Delay * 10 + (content[pos] - L'0');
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
