#include "html/StylePars.h"

#include <algorithm>
#include <cwctype>

#include "engine/core/Text.h"
#include "html/StyleList.h"
#include "html/StyleSelectors.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The characters of the selectors the viewer can match: tags, classes, ids,
// pseudo-classes, descendants and children.
bool IsSelectorChar(wchar_t c) {
    return c == L' ' || c == L'#' || c == L'.' || c == L':' || c == L'*' || c == L'-' || c == L'>' || c == L'_' ||
           IsDigit(c) || std::iswalpha(c);
}

// The brackets and quotes open at a point of a declaration or statement:
// what stands inside them ends neither.
class TOpenBrackets {
public:
    bool Empty() const { return expected_.empty(); }
    void Take(wchar_t ch) {
        const bool inString = !Empty() && (expected_.back() == L'"' || expected_.back() == L'\'');
        if (!Empty() && ch == expected_.back())
            expected_.pop_back();
        else if (inString)
            return;
        else if (ch == L'"' || ch == L'\'')
            expected_ += ch;
        else if (ch == L'(')
            expected_ += L')';
        else if (ch == L'[')
            expected_ += L']';
        else if (ch == L'{')
            expected_ += L'}';
    }

private:
    std::wstring expected_;  // the closing characters, innermost last
};

constexpr unsigned kScreenMedia = (1u << mtAll) | (1u << mtScreen);
// Nested @media blocks are read by recursion: past this depth a block is
// skipped whole, so a hostile sheet cannot exhaust the stack.
constexpr int kMaxMediaDepth = 32;

}  // namespace

void THtmlStyleParser::ReadNextChar() {
    Ch = Buf.NextChar();
    if (Ch == L'\t' || Ch == L'\n' || Ch == L'\f' || Ch == L'\r') Ch = L' ';
    if (Ch != L'/' || Buf.PeekChar() != L'*') return;
    Buf.NextChar();
    for (wchar_t prev = 0;;) {
        const wchar_t c = Buf.NextChar();
        if (c == 0) throw EParseError(L"Unterminated comment in style file: " + Buf.Name());
        if (prev == L'*' && c == L'/') break;
        prev = c;
    }
    Ch = L' ';
}

void THtmlStyleParser::SkipBlanks() {
    while (Ch == L' ') ReadNextChar();
}

bool THtmlStyleParser::ReadIdent(std::wstring& ident) {
    ident.clear();
    if (Ch == L'-') {
        const wchar_t next = Buf.PeekChar();
        if (next == L'-' || IsDigit(next)) return false;
        ident += Ch;
        ReadNextChar();
    }
    if (IsDigit(Ch)) return false;
    while (Ch == L'-' || Ch == L'_' || IsDigit(Ch) || IsAsciiLetter(Ch) || Ch >= 160) {
        ident += Ch;
        ReadNextChar();
    }
    return !ident.empty();
}

bool THtmlStyleParser::ReadString(std::wstring& text) {
    if (Ch != L'"' && Ch != L'\'') return false;
    const wchar_t quote = Ch;
    text.assign(1, quote);
    // A string left open runs to the end of the sheet.
    for (wchar_t c = Buf.NextChar(); c != 0; c = Buf.NextChar()) {
        text += c;
        if (c == L'\\') {
            if (const wchar_t escaped = Buf.NextChar(); escaped != 0) text += escaped;
        } else if (c == quote) {
            break;
        }
    }
    ReadNextChar();
    return true;
}

// --- style sheets ---

void ParseStyleTag(TStyleList& styles, wchar_t& ch, TBuffer& buffer, const std::wstring& linkPath, bool fromLink,
                   bool quirksLayout, const TImportSheet& import) {
    THtmlStyleTagParser(styles, buffer, linkPath, quirksLayout, import).ParseStyleSheet(ch, fromLink);
}

void THtmlStyleTagParser::ProcessProperty(const std::wstring& propName, const std::wstring& value) {
    for (const std::wstring& key : Selectors) Styles.AddOrModify(key, propName, value, Important);
}

void THtmlStyleTagParser::ParseStyleSheet(wchar_t& ch, bool fromLink) {
    // Skips the comment opener a sheet may be wrapped in.
    do ReadNextChar();
    while (Ch == L' ' || Ch == L'<' || Ch == L'>' || Ch == L'!' || Ch == L'-');
    while (Ch != 0 && (Ch != L'<' || fromLink)) {
        const int before = Buf.Position();
        if (Ch == L'@') {
            ParseAtRule();
        } else if (Ch == L'<') {
            while (Ch != L' ' && Ch != 0) ReadNextChar();
            SkipBlanks();
        } else {
            ParseRule();
        }
        while (Ch == L' ' || Ch == L'-' || Ch == L'>') ReadNextChar();
        if (Buf.Position() == before && Ch != 0) ReadNextChar();  // never stay on a character
    }
    ch = Ch;
}

void THtmlStyleTagParser::ParseRule() {
    Selectors.clear();
    ReadSelectors();
    ParseDeclarations();
}

void THtmlStyleTagParser::ReadSelectors() {
    for (;;) {
        SkipBlanks();
        std::wstring text;
        bool canonical = false;
        int marks = 0;  // "#", "." and ":" in the compound being read
        for (; IsSelectorChar(Ch); ReadNextChar()) {
            const wchar_t c = Ch == L'*' ? L' ' : Ch;
            if (c == L' ') marks = 0;
            if ((c == L'#' || c == L'.' || c == L':') && ++marks >= 2) canonical = true;
            text += c;
        }
        // A sibling, an attribute or any other selector the viewer cannot
        // match is dropped: the part before it would style every element it
        // names ("div ~ p" every DIV, "p[title]" every P).
        const bool unusable = Ch != L',' && Ch != L'{' && Ch != L'<' && Ch != 0;
        if (unusable) SkipSelector();
        text = LowerCase(Trim(text));
        if (!unusable && !text.empty()) Selectors.push_back(BuildSelectorKey(text, canonical));
        if (Ch != L',') break;
        ReadNextChar();
    }
    while (Ch != L'{' && Ch != L'<' && Ch != 0) ReadNextChar();
}

// Up to the "," or "{" after the selector, past brackets and strings.
void THtmlStyleTagParser::SkipSelector() {
    for (TOpenBrackets brackets; Ch != 0 && Ch != L'<'; ReadNextChar()) {
        if (brackets.Empty() && (Ch == L',' || Ch == L'{')) return;
        brackets.Take(Ch);
    }
}

std::wstring THtmlStyleTagParser::BuildSelectorKey(std::wstring sel, bool canonical) {
    while (sel.starts_with(L'>')) sel.erase(0, 1);
    while (sel.ends_with(L'>')) sel.pop_back();
    std::wstring joined;
    for (size_t i = 0; i < sel.size(); ++i) {
        if (sel[i] != L'>') {
            joined += sel[i];
            continue;
        }
        while (joined.ends_with(L' ')) joined.pop_back();
        joined += L"> ";
        while (i + 1 < sel.size() && sel[i + 1] == L' ') ++i;
    }
    auto compound = [&](const std::wstring& c) {
        if (!canonical) return c;
        const bool child = c.ends_with(L'>');
        return CanonicalCompound(child ? c.substr(0, c.size() - 1) : c) + (child ? L">" : L"");
    };
    std::vector<std::wstring> parts;
    for (size_t start = 0; start < joined.size();) {
        const size_t end = std::min(joined.find(L' ', start), joined.size());
        if (end > start) parts.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() <= 1) return parts.empty() ? L"" : compound(parts[0]);
    // The nearest ancestor first.
    std::wstring key = compound(parts.back()) + L" " + std::to_wstring(parts.size() - 1) + Styles.NextSequenceNo();
    for (size_t i = parts.size() - 1; i-- > 0;) key += compound(parts[i]) + L" ";
    return key;
}

void THtmlStyleTagParser::ParseDeclarations() {
    if (Ch != L'{') return;
    ReadNextChar();
    for (bool blockEnded = false; !blockEnded;) {
        SkipBlanks();
        std::wstring prop;
        if (ReadIdent(prop)) {
            SkipBlanks();
            if (Ch == L':' || Ch == L'=') {
                ReadNextChar();
                SkipBlanks();
                std::wstring value;
                for (; Ch != L';' && Ch != L'<' && Ch != L'}' && Ch != 0; ReadNextChar()) value += Ch;
                ProcessDeclaration(LowerCase(prop), value);
            }
        }
        SkipDeclarationRest(blockEnded);
    }
}

// Up to the ";" that ends the declaration, past brackets and strings; the
// block ends at the end, a "<" or its "}" (consumed).
void THtmlStyleTagParser::SkipDeclarationRest(bool& blockEnded) {
    for (TOpenBrackets brackets; Ch != 0; ReadNextChar()) {
        if (brackets.Empty()) {
            if (Ch == L';') {
                ReadNextChar();
                return;
            }
            if (Ch == L'<') break;
            if (Ch == L'}') {
                ReadNextChar();
                break;
            }
        }
        brackets.Take(Ch);
    }
    blockEnded = true;
}

void THtmlStyleTagParser::ParseAtRule() {
    ReadNextChar();
    std::wstring name;
    ReadIdent(name);
    name = LowerCase(name);
    if (name == L"media") ParseMediaRule();
    else if (name == L"import") ParseImportRule();
    else SkipAtRule();
}

// An at-rule the viewer does not read (@charset, @namespace, @font-face,
// @page ...) is dropped up to its ";" or with its block, as a browser drops
// it: read as a selector, it took the rule after it along.
void THtmlStyleTagParser::SkipAtRule() {
    for (TOpenBrackets brackets; Ch != 0 && Ch != L'<'; ReadNextChar()) {
        if (brackets.Empty()) {
            if (Ch == L';') {
                ReadNextChar();
                return;
            }
            if (Ch == L'{') return SkipBlock(1);
            if (Ch == L'}') return;  // the end of the block the statement stood in
        }
        brackets.Take(Ch);
    }
}

void THtmlStyleTagParser::ParseMediaRule() {
    SkipBlanks();
    unsigned media = 0;
    for (std::wstring ident; ReadIdent(ident);) {
        if (const auto kind = LookupMediaType(LowerCase(ident))) media |= 1u << *kind;
        SkipBlanks();
        if (Ch != L',') break;
        ReadNextChar();
        SkipBlanks();
    }
    if (Ch == L';') {
        ReadNextChar();
    } else if (Ch != L'{') {
        SkipBlock(0);
    } else if ((media != 0 && !(media & kScreenMedia)) || MediaDepth >= kMaxMediaDepth) {
        SkipBlock(1);
    } else {
        ++MediaDepth;
        ReadNextChar();
        for (SkipBlanks(); Ch != 0 && Ch != L'<'; SkipBlanks()) {
            if (Ch == L'}') {
                ReadNextChar();
                break;
            }
            const int before = Buf.Position();
            if (Ch == L'@') ParseAtRule();
            else ParseRule();
            if (Buf.Position() == before) ReadNextChar();
        }
        --MediaDepth;
    }
}

// The address, quoted or in "url(...)" with or without quotes, and the media
// list are read up to the ";"; a sheet for the screen (no media, "screen" or
// "all") is read through Import.
void THtmlStyleTagParser::ParseImportRule() {
    SkipBlanks();
    std::wstring address, word;
    if (!ReadString(address) && ReadIdent(word) && LowerCase(word) == L"url" && Ch == L'(') {
        ReadNextChar();
        SkipBlanks();
        if (!ReadString(address))
            for (; Ch != L')' && Ch != L';' && Ch != L'<' && Ch != 0; ReadNextChar()) address += Ch;
        while (Ch != L')' && Ch != L';' && Ch != L'<' && Ch != 0) ReadNextChar();
        if (Ch == L')') ReadNextChar();
    }
    std::wstring media;
    for (; Ch != L';' && Ch != L'{' && Ch != L'<' && Ch != 0; ReadNextChar()) media += Ch;
    if (Ch == L';') ReadNextChar();
    if (Ch == L'{') SkipBlock(1);
    const bool forScreen = MediaForScreen(LowerCase(media));
    address = Trim(address);
    if (address.size() >= 2 && (address.front() == L'"' || address.front() == L'\'') && address.back() == address.front())
        address = address.substr(1, address.size() - 2);
    if (Import && forScreen && !address.empty()) Import(address);
}

void THtmlStyleTagParser::SkipBlock(int depth) {
    for (;;) {
        ReadNextChar();
        if (Ch == 0 || Ch == L'<') return;
        if (Ch == L'{') ++depth;
        if (Ch == L'}') {
            if (depth <= 1) {
                ReadNextChar();
                return;
            }
            --depth;
        }
    }
}

// --- style attributes ---

void ParseStyleAttrText(std::wstring_view text, TProperties& props) {
    TBuffer buffer(text, L"style attribute");
    ParseStyleAttrBuffer(buffer, props);
}

void ParseStyleAttrBuffer(TBuffer& buffer, TProperties& props) {
    try {
        THtmlStyleAttrParser(props, buffer).ParseStyleAttribute();
    } catch (const EParseError&) {
        // An attribute with a comment left open keeps the declarations before it.
    }
}

THtmlStyleAttrParser::THtmlStyleAttrParser(TProperties& props, TBuffer& buffer)
    : THtmlStyleParser(buffer, L"", props.QuirksLayout), Props(props) {}

void THtmlStyleAttrParser::ProcessProperty(const std::wstring& propName, const std::wstring& value) {
    const auto index = LookupPropName(propName);
    // A later normal declaration leaves an important one standing, as in a rule.
    if (index && !Important && Props.DeclaredImportant(*index)) return;
    Props.SetValueByName(propName, value);
    if (index && Important) Props.Declare(*index, 0, true);
}

void THtmlStyleAttrParser::ParseStyleAttribute() {
    auto isNameChar = [](wchar_t c) { return c == L'-' || IsDigit(c) || std::iswalpha(c); };
    ReadNextChar();
    while (Ch != 0) {
        SkipBlanks();
        std::wstring name;
        for (; isNameChar(Ch); ReadNextChar()) name += Ch;
        SkipBlanks();
        if (Ch == L':' || Ch == L'=') {
            ReadNextChar();
            std::wstring value;
            for (; Ch != L';' && Ch != 0; ReadNextChar()) value += Ch;
            ProcessDeclaration(LowerCase(Trim(name)), value);
        }
        SkipBlanks();
        if (Ch == L';') ReadNextChar();
        while (Ch != 0 && !isNameChar(Ch)) ReadNextChar();
    }
}

}  // namespace kf
