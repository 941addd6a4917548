// The parser's character input and tokenizer, its entry points, the title
// and the quirks-mode detection.
#include "html/ReadHTML.h"

#include <windows.h>

#include <climits>
#include <cmath>

#include "engine/core/Text.h"
#include "html/HtmlUnicode.h"
#include "html/ReadHTMLSets.h"
#include "html/StylePars.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

constexpr wchar_t kCR = L'\r', kLF = L'\n';
// Include directives whose buffers name further directives stop here.
constexpr size_t kMaxIncludeDepth = 16;
constexpr int kParseShare = 75;

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == kCR || c == kLF || c == 12; }

// A decimal number with optional sign, fraction and exponent at the start
// of Text; its length, 0 when there is none.
size_t DecimalLength(std::wstring_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == L'.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The number an attribute's text gives: "50%" 50, "*" 1, "2.5" 2 (halves
// to even), "-5px" -5; Default when there is none or it is too large.
double AttributeNumber(std::wstring text, double defaultValue) {
    text = Trim(text);
    if (!text.empty() && text.back() == L'%') text.pop_back();
    if (!text.empty() && text.back() == L'*') {
        text.pop_back();
        if (text.empty()) return 1;
    }
    const size_t length = DecimalLength(text);
    if (length == 0) return defaultValue;
    const double value = std::nearbyint(std::wcstod(std::wstring(text.substr(0, length)).c_str(), nullptr));
    return std::fabs(value) <= INT_MAX ? value : defaultValue;
}

// The text of a character reference's value.
std::wstring CharOfValue(char32_t value, bool numeric, int codePage) {
    if (value == 9) return L" ";
    if (value < 32) return L"?";
    if (numeric && value >= 127 && value <= 159 && codePage >= 0) {
        const char byte = static_cast<char>(value);
        wchar_t converted = 0;
        if (MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, &byte, 1, &converted, 1) == 1)
            return std::wstring(1, converted);
    }
    std::wstring text;
    AppendCodePoint(text, value);
    return text;
}

}  // namespace

THtmlParser::THtmlParser(TBuffer& buffer) : Main(&buffer), Buffer(&buffer) { ResetPropStack(NoStyles); }

THtmlParser::~THtmlParser() = default;

// ---- character input

wchar_t THtmlParser::ReadChar() {
    for (;;) {
        if (IncludeStack.empty()) SourcePosition = Buffer->Position();
        const wchar_t c = Buffer->NextChar();
        if (c == 0 && !IncludeStack.empty()) {
            PopInclude();
            continue;
        }
        CountProgress(c == 0 ? 0 : 1);
        return c;
    }
}

// Progress is told at the end and every 4096 characters.
void THtmlParser::CountProgress(int characters) {
    if (PreScan || !Document || !Events.Progress || Main->Size() <= 0) return;
    const int before = CharsRead;
    CharsRead += characters;
    if (characters == 0 || before >> 12 != CharsRead >> 12)
        Events.Progress(static_cast<int>(static_cast<long long>(Main->Position()) * kParseShare / Main->Size()));
}

// The characters after Ch up to the next that is not plain text, read in
// one go where the buffer allows it: a character at a time through the
// decoder, a megabyte of text took a tenth of a second.
void THtmlParser::ReadPlainRun() {
    if (!IncludeStack.empty()) return;
    const int start = Buffer->Position();
    const std::wstring_view run = Buffer->ReadUnitsUntil(
        [](wchar_t c) { return c <= L'\r' || c == L' ' || c == L'&' || c == L'<'; });
    if (run.empty()) return;
    const int step = static_cast<int>(sizeof(wchar_t));
    if (!PreScan) Token.AddRun(run, start, step);
    SourcePosition = start + static_cast<int>(run.size() - 1) * step;
    CountProgress(static_cast<int>(run.size()));
}

void THtmlParser::PopInclude() {
    IncludeStack.pop_back();
    Buffer = IncludeStack.empty() ? Main : IncludeStack.back().get();
}

// Every line end reaches the parser as one CR, a tab as a space; comments,
// declarations and server blocks are skipped.
void THtmlParser::GetCh() {
    for (;;) {
        Ch = ReadChar();
        if ((Ch == kLF && LineEnd == 1) || (Ch == kCR && LineEnd == 2)) Ch = ReadChar();
        if (Ch == L'\t') {
            Ch = L' ';
        } else if (Ch == kLF) {
            Ch = kCR;
            LineEnd = 2;
        } else {
            LineEnd = Ch == kCR ? 1 : 0;
        }
        if (Ch != L'<' || TextMode) return;
        try {
            if (!SkipMarkup()) return;
        } catch (const EParseError&) {
            InComment = false;  // the open comment ends the document; what came before stays
            Ch = 0;
            return;
        }
    }
}

wchar_t THtmlParser::CommentChar() {
    const wchar_t c = ReadChar();
    if (c == 0) throw EParseError(L"Open Comment at End of HTML File");
    return c;
}

// At a '<': skips "<!...>", a comment or "<%...%>" and says whether it did.
bool THtmlParser::SkipMarkup() {
    wchar_t next = Buffer->PeekChar();
    while (next == 0 && !IncludeStack.empty()) {
        PopInclude();
        next = Buffer->PeekChar();
    }
    if (next == L'%') {
        ReadChar();
        SkipServerBlock();
        return true;
    }
    if (next != L'!') return false;
    InComment = true;
    ReadChar();
    wchar_t c = CommentChar();
    if (c == L'-' && (c = CommentChar()) == L'-') {
        if (Events.Include && Buffer->PeekChar() == L'#') {
            ReadInclude();
        } else {
            SkipComment(CommentChar());
        }
    } else {
        while (c != L'>') c = CommentChar();
    }
    InComment = false;
    LineEnd = 0;
    return true;
}

// From C inside a comment to its end: "--", more dashes, blanks and line
// ends, an optional '!', then '>'.
void THtmlParser::SkipComment(wchar_t c) {
    for (;;) {
        if (c != L'-') {
            c = CommentChar();
            continue;
        }
        if ((c = CommentChar()) != L'-') continue;
        while (c == L'-') c = CommentChar();
        while (c == L' ' || c == kCR || c == kLF || c == L'\t') c = CommentChar();
        if (c == L'!') c = CommentChar();
        if (c == L'>') return;
    }
}

void THtmlParser::SkipServerBlock() {
    for (wchar_t c = ReadChar(); c != 0; c = ReadChar()) {
        if (c == L'%' && Buffer->PeekChar() == L'>') {
            ReadChar();
            return;
        }
    }
}

// "<!--#command name=value name="value" -->": the application's buffer is
// read in its place.
void THtmlParser::ReadInclude() {
    TokenObj saved = std::move(Token);
    Token.Clear();
    ReadChar();  // '#'
    GetCh();
    std::wstring command;
    GetIdentifier(command);
    std::vector<std::wstring> params;
    for (;;) {
        SkipWhiteSpace();
        std::wstring name, value;
        if (!GetIdentifier(name)) break;
        SkipWhiteSpace();
        if (Ch == L'=') {
            GetCh();
            SkipWhiteSpace();
            if (Ch == L'"' || Ch == L'\'') {
                value = GetQuotedValue(false);
            } else {
                for (; Ch != 0 && Ch != L' ' && Ch != kCR && Ch != L'-' && Ch != L'>'; GetCh()) value += Ch;
            }
        }
        params.push_back(name + L"=" + value);
    }
    SkipComment(Ch);
    Token = std::move(saved);
    std::unique_ptr<TBuffer> included = Events.Include(command, params);
    if (included && IncludeStack.size() < kMaxIncludeDepth) {
        IncludeStack.push_back(std::move(included));
        Buffer = IncludeStack.back().get();
    }
}

void THtmlParser::SkipWhiteSpace() {
    while (IsWhite(Ch)) GetCh();
}

bool THtmlParser::GetIdentifier(std::wstring& name) {
    name.clear();
    if (!IsAsciiLetter(Ch) && Ch != L'_') return false;
    for (; IsAsciiLetter(Ch) || IsDigit(Ch) || Ch == L'-' || Ch == L'_'; GetCh()) name += Ch;
    return true;
}

// ---- tokens

void THtmlParser::Next() {
    Token.Clear();
    if (Ch == 0) {
        Sy = Symbol::EofSy;
    } else if (Ch < 9) {
        Sy = Symbol::TextSy;  // the control character comes back as '?' in the next text
        Ch = L'?';
    } else if (Ch == L'<') {
        ReadTag();
    } else {
        GetText();
    }
}

void THtmlParser::ReadTag() {
    TagIndex = SourcePosition;
    GetCh();
    bool endTag = false;
    if (Ch == L'/') {
        endTag = true;
        GetCh();
    } else if (Ch != L'?' && !IsAsciiLetter(Ch)) {
        Sy = Symbol::TextSy;
        Token.AddChar(L'<', TagIndex);
        return;
    }
    std::wstring name;
    for (;; GetCh()) {
        const bool headingDigit = IsDigit(Ch) && name != L"H" && name != L"h";
        if (!(IsAsciiLetter(Ch) || Ch == L'_' || headingDigit || (Ch == L'/' && name.empty()))) break;
        name += Ch;
    }
    Sy = Symbol::UnknownSy;
    if (const TResWord* element = name.empty() ? nullptr : FindElement(UpperCase(name)))
        Sy = endTag ? element->End.value_or(Symbol::UnknownSy) : element->Start;
    SkipWhiteSpace();
    HeadingLevel = 0;
    if ((Sy == Symbol::HSy || Sy == Symbol::HEndSy) && Ch >= L'1' && Ch <= L'6') {
        HeadingLevel = Ch - L'0';
        GetCh();
    }
    Attributes.Clear();
    while (GetAttribute()) {
    }
    while (Ch != 0 && Ch != L'>') GetCh();
    if (Ch == L'>' && Sy != Symbol::ScriptSy && Sy != Symbol::StyleSy) GetCh();
}

bool THtmlParser::GetAttribute() {
    SkipWhiteSpace();
    std::wstring name;
    for (; IsAsciiLetter(Ch) || IsDigit(Ch) || Ch == L'$' || Ch == L'-'; GetCh()) name += Ch;
    if (name.empty()) return false;
    name = UpperCase(name);
    const Symbol sym = FindAttribute(name).value_or(Symbol::UnknownAttrSy);
    SkipWhiteSpace();
    const double defaultValue = sym == Symbol::BorderSy ? 1 : 0;
    std::wstring text;
    double number = defaultValue;
    if (Ch == L'=') {
        GetCh();
        SkipWhiteSpace();
        const bool quoted = Ch == L'"' || Ch == L'\'';
        text = quoted ? GetQuotedValue(sym == Symbol::TitleSy || sym == Symbol::AltSy) : GetUnquotedValue();
        number = AttributeNumber(text, defaultValue);
    }
    if (sym == Symbol::IdSy && !text.empty() && !PreScan && Document) Document->AddChPosObject(text, SourcePosition);
    Attributes.Add({sym, name, text, number, static_cast<int>(number), CodePage()});
    return true;
}

// A line end in a TITLE or ALT value stays as CR LF; elsewhere it is dropped.
std::wstring THtmlParser::GetQuotedValue(bool keepLineEnds) {
    const wchar_t quote = Ch;
    std::wstring text;
    GetCh();
    while (Ch != quote && Ch != 0) {
        if (Ch == L'&') {
            text += GetEntity(CodePage());
            continue;
        }
        if (Ch != kCR) {
            text += Ch;
        } else if (keepLineEnds) {
            text += L"\r\n";
        }
        GetCh();
    }
    if (Ch == quote) GetCh();
    return text;
}

std::wstring THtmlParser::GetUnquotedValue() {
    std::wstring text;
    while (Ch != 0 && Ch != L'>' && !IsWhite(Ch)) {
        if (Ch == L'&') {
            text += GetEntity(CodePage());
        } else {
            text += Ch;
            GetCh();
        }
    }
    SkipWhiteSpace();
    return text;
}

// At '&': the reference's text, or the raw text read when it is none. A
// name not found whole may start with a Latin-1 name ("&ampx" is "&x").
std::wstring THtmlParser::GetEntity(int codePage) {
    std::wstring raw = L"&";
    GetCh();
    if (Ch == L'#') {
        raw += Ch;
        GetCh();
        const bool hex = Ch == L'x' || Ch == L'X';
        if (hex) {
            raw += Ch;
            GetCh();
        }
        char32_t value = 0;
        bool any = false;
        for (;; GetCh()) {
            int digit = IsDigit(Ch) ? Ch - L'0' : -1;
            if (hex && digit < 0 && ((Ch >= L'a' && Ch <= L'f') || (Ch >= L'A' && Ch <= L'F')))
                digit = (Ch | 0x20) - L'a' + 10;
            if (digit < 0) break;
            raw += Ch;
            any = true;
            value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
        }
        if (!any) return raw;
        if (Ch == L';') GetCh();
        return CharOfValue(value, true, codePage);
    }
    std::wstring name;
    for (; name.size() < 11 && (IsAsciiLetter(Ch) || IsDigit(Ch)); GetCh()) name += Ch;
    if (const std::optional<char32_t> value = name.empty() ? std::nullopt : FindEntity(name)) {
        if (Ch == L';') {
            GetCh();
            return CharOfValue(*value, false, codePage);
        }
        if (*value <= 255) return CharOfValue(*value, false, codePage);
        return raw + name;
    }
    for (size_t length = name.size(); length-- > 1;) {
        const std::optional<char32_t> value = FindEntity(std::wstring_view(name).substr(0, length));
        if (value && *value <= 255) return CharOfValue(*value, false, codePage) + name.substr(length);
    }
    return raw + name;
}

// Text with every run of white space collapsed to one space.
void THtmlParser::GetText() {
    Sy = Symbol::TextSy;
    while (Ch > 8 && Ch != L'<') {
        if (Ch == L' ' || Ch == kCR || Ch == kLF) {
            if (!PreScan) Token.AddChar(L' ', SourcePosition);
            while (Ch == L' ' || Ch == kCR || Ch == kLF) GetCh();
        } else if (Ch == L'&') {
            const int at = SourcePosition;
            const std::wstring text = GetEntity(CodePage());
            if (!PreScan) Token.AddString(text, at);
        } else {
            if (!PreScan) Token.AddChar(Ch, SourcePosition);
            ReadPlainRun();
            GetCh();
        }
    }
}

// ---- entry points

void THtmlParser::InitializeParse(ThtDocument& document) {
    Document = &document;
    UseQuirksMode = document.UseQuirks;
    CurrentCell = &document;
    document.LoadStyleDefaults();
    ResetPropStack(document.Styles);
    PropStack->OnBorderedElementClosed = [this](const TProperties& props) {
        Document->RegisterInline(SourcePosition, props, false);
    };
    SourcePosition = -1;
    auto body = std::make_unique<TBodyBlock>(&document, TAttributeList(), CurrentCell, TopPtr());
    BodyBlock = body.get();
    CurrentCell = body->BlockCell.get();
    document.AddSection(std::move(body), 0);
    UrlTarget.reset();
    InLink = false;
    BaseFontSize = 3;
    Base.clear();
    BaseTarget.clear();
    CurrentForm = nullptr;
    NewSection();
    TextMode = NoBreak = InComment = PreScan = false;
    ListLevel = TableLevel = Nesting = SheetsRead = 0;
    BodyStarted = false;
}

void THtmlParser::FinishParse() {
    if (CurrentCell && Section) CurrentCell->AddSection(std::move(Section), TagIndex);
    Section.reset();
    Attributes.Clear();
    ResetPropStack(NoStyles);
    UrlTarget.reset();
    IncludeStack.clear();
    Buffer = Main;
}

// Over 400 links make links no tab stops. The style elements' texts and
// the style sheet links are kept: a sheet after the start of the content
// styles the whole document, as in a browser, so what the body start finds
// unread is read then.
void THtmlParser::PreScanDocument() {
    const int position = Buffer->Position();
    const int sourcePosition = SourcePosition;
    PreScan = true;
    StyleElements.clear();
    try {
        int links = 0;
        GetCh();
        for (Next(); Sy != Symbol::EofSy; Next()) {
            if (Sy == Symbol::ASy && Attributes.Find(Symbol::HrefSy)) ++links;
            if (Sy == Symbol::ScriptSy) ReadRawBody(L"</script");
            // A text area's markup is its text.
            if (Sy == Symbol::TextareaSy) ReadRawBody(L"</textarea", true);
            if (Sy == Symbol::LinkSy) {
                if (const TLinkTag link = ReadLinkTag(Attributes); link.StyleSheet)
                    StyleElements.push_back({TagIndex, L"", link.Href});
            }
            if (Sy != Symbol::StyleSy) continue;
            const int at = TagIndex;
            const TAttribute* media = Attributes.Find(Symbol::MediaSy);
            const bool forScreen = !media || MediaForScreen(media->Text);
            std::wstring text = ReadRawBody(L"</style");
            if (forScreen) StyleElements.push_back({at, std::move(text), L""});
        }
        Document->NoLinkTabStops = links > 400;
    } catch (const EEngineError&) {
        // a document that ends in a comment is scanned no further
    }
    IncludeStack.clear();
    Buffer = Main;
    Buffer->SetPosition(position);
    SourcePosition = sourcePosition;
    PreScan = InComment = false;
    LineEnd = 0;
    Attributes.Clear();
}

void THtmlParser::ParseHTML(ThtDocument& document, THtmlParserEvents events) {
    Events = std::move(events);
    InitializeParse(document);
    PreScanDocument();
    try {
        GetCh();
        Next();
        DoBody({});
    } catch (const EEngineError&) {
        // the document keeps everything built before the fault
    } catch (...) {
        FinishParse();
        throw;
    }
    FinishParse();
}

std::wstring THtmlParser::GetTitle() {
    if (TitleStart >= TitleEnd) return {};
    TBuffer raw(Main->GetString(TitleStart, TitleEnd), L"");
    THtmlParser reader(raw);
    reader.TakeRootEncoding(*Main);
    std::wstring title;
    try {
        for (reader.Start(), reader.Next(); reader.Sy != Symbol::EofSy; reader.Next())
            if (reader.Sy == Symbol::TextSy) title += reader.Token.GetString();
    } catch (const EEngineError&) {
        // a title that ends in an open comment keeps what came before it
    }
    return Trim(title);
}

// ---- quirks detection

namespace {

// Reads the raw characters of a buffer for the DOCTYPE scan.
struct TRawReader {
    TBuffer& Buffer;
    wchar_t C = 0;

    void Next() { C = Buffer.NextChar(); }
    void SkipWhite() {
        while (IsWhite(C)) Next();
    }
    std::wstring Word() {
        std::wstring word;
        for (; IsAsciiLetter(C) || IsDigit(C) || C == L'-' || C == L'.' || C == L'/' || C == L'_'; Next())
            word += C;
        return UpperCase(word);
    }
    std::wstring Identifier() {
        std::wstring name;
        if (!IsAsciiLetter(C) && C != L'_') return name;
        for (; IsAsciiLetter(C) || IsDigit(C) || C == L'-' || C == L'_'; Next()) name += C;
        return UpperCase(name);
    }
    // A version word as far as a "//" that ends the identifier ("4.01//EN").
    std::wstring Version() {
        const std::wstring word = Word();
        return word.substr(0, word.find(L"//"));
    }

    // After "<!DOCTYPE": a declaration that selects standards mode.
    bool StandardsDeclaration() {
        SkipWhite();
        if (Word() != L"HTML") return false;
        SkipWhite();
        if (C == L'>') return true;
        if (Word() != L"PUBLIC") return false;
        SkipWhite();
        if (C == L'"') Next();
        SkipWhite();
        if (Word() != L"-//W3C//DTD") return false;
        SkipWhite();
        const std::wstring kind = Word();
        SkipWhite();
        if (kind == L"HTML") return Version() == L"4.01";
        if (kind != L"XHTML") return false;
        const std::wstring word = Version();
        if (word == L"BASIC") {
            SkipWhite();
            return Version() == L"1.1";
        }
        return word == L"1.0" || word == L"1.1";
    }
};

}  // namespace

bool THtmlParser::DetectQuirksMode() {
    const int position = Buffer->Position();
    TRawReader reader{*Buffer};
    bool quirks = true;
    reader.Next();
    for (;;) {
        while (reader.C != 0 && reader.C != L'<') reader.Next();
        if (reader.C == 0) break;
        reader.Next();
        if (reader.C == L'!') {
            reader.Next();
            if (reader.Identifier() == L"DOCTYPE") {
                if (reader.StandardsDeclaration()) {
                    quirks = false;
                    break;
                }
            } else {
                while (reader.C != 0 && reader.C != L'>') reader.Next();
            }
        }
        const std::wstring name = reader.Identifier();
        if (name == L"HTML" || name == L"HEAD" || name == L"BODY") break;
    }
    Buffer->SetPosition(position);
    return quirks;
}

}  // namespace kf
