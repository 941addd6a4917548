#include "ui/FormText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>

#include "engine/core/HexText.h"
#include "engine/core/Text.h"
#include "ui/ComponentStream.h"
#include "ui/UiError.h"

namespace kf {

namespace {

// ---- writing ----

std::wstring Ascii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring FloatText(double value) {
    if (!std::isfinite(value)) throw EReadError(InvalidStreamFormat);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return Ascii(text);
}

std::wstring CurrencyText(int64_t scaled) {
    uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::wstring fraction = std::to_wstring(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), L'0');
    while (fraction.size() > 1 && fraction.back() == L'0') fraction.pop_back();
    return (scaled < 0 ? L"-" : L"") + std::to_wstring(magnitude / 10000) + L"." + fraction;
}

// Quoted runs of printable ASCII, #code for everything else.
std::wstring QuotedString(std::wstring_view text) {
    if (text.empty()) return L"''";
    std::wstring out;
    bool quoted = false;
    for (wchar_t c : text) {
        bool plain = c >= 32 && c < 127;
        if (plain != quoted) out += L'\'';
        quoted = plain;
        if (!plain) out += L"#" + std::to_wstring(static_cast<unsigned>(c));
        else out += (c == L'\'') ? std::wstring(L"''") : std::wstring(1, c);
    }
    if (quoted) out += L'\'';
    return out;
}

class TextWriter {
public:
    std::wstring Out;

    void Object(const TStreamObject& o, int indent) {
        Line(indent, ObjectHeader(o));
        for (const TStreamProperty& p : o.Properties) {
            Line(indent + 2, p.Name + L" = ");
            Value(p.Value, indent + 2);
        }
        for (const TStreamObject& c : o.Children) Object(c, indent + 2);
        Line(indent, L"end");
    }

private:
    void Line(int indent, const std::wstring& text) {
        if (!Out.empty()) Out += L"\r\n";
        Out += std::wstring(static_cast<size_t>(indent), L' ') + text;
    }

    static std::wstring IntText(const TStreamValue& v) { return std::to_wstring(v.Int); }

    static std::wstring ObjectHeader(const TStreamObject& o) {
        std::wstring head = (o.Flags & ffInherited) ? L"inherited " : (o.Flags & ffInline) ? L"inline " : L"object ";
        if (!o.Name.empty()) head += o.Name + L": ";
        head += o.ClassName;
        if ((o.Flags & ffChildPos) && o.ChildPos) head += L" [" + IntText(*o.ChildPos) + L"]";
        return head;
    }

    void Value(const TStreamValue& v, int indent);
    void StringValue(const std::wstring& text, int indent);
    void BinaryValue(const std::string& bytes, int indent);
    void ListValue(const TStreamValue& v, int indent);
    void CollectionValue(const TStreamValue& v, int indent);
};

void TextWriter::Value(const TStreamValue& v, int indent) {
    switch (v.Type) {
    case TValueType::Int8:
    case TValueType::Int16:
    case TValueType::Int32:
    case TValueType::Int64: Out += IntText(v); break;
    case TValueType::Extended: Out += FloatText(v.Float); break;
    case TValueType::Single: Out += FloatText(v.Float) + L"s"; break;
    case TValueType::Double: Out += FloatText(v.Float) + L"f"; break;
    case TValueType::Date: Out += FloatText(v.Float) + L"d"; break;
    case TValueType::Currency: Out += CurrencyText(v.Int) + L"c"; break;
    case TValueType::String:
    case TValueType::LString:
    case TValueType::WString:
    case TValueType::UTF8String: StringValue(v.Text, indent); break;
    case TValueType::Ident: Out += v.Text; break;
    case TValueType::False: Out += L"False"; break;
    case TValueType::True: Out += L"True"; break;
    case TValueType::Nil: Out += L"nil"; break;
    case TValueType::Null: Out += L"Null"; break;
    case TValueType::Set: {
        Out += L"[";
        for (size_t i = 0; i < v.Names.size(); ++i) Out += (i ? L", " : L"") + v.Names[i];
        Out += L"]";
        break;
    }
    case TValueType::Binary: BinaryValue(v.Bytes, indent); break;
    case TValueType::List: ListValue(v, indent); break;
    case TValueType::Collection: CollectionValue(v, indent); break;
    }
}

// Long strings are split into pieces of 64 characters joined by "+".
void TextWriter::StringValue(const std::wstring& text, int indent) {
    constexpr size_t piece = 64;
    if (text.size() <= piece) {
        Out += QuotedString(text);
        return;
    }
    for (size_t at = 0; at < text.size(); at += piece) {
        if (at) Out += L" +";
        Line(indent + 2, QuotedString(std::wstring_view(text).substr(at, piece)));
    }
}

void TextWriter::BinaryValue(const std::string& bytes, int indent) {
    Out += L"{";
    for (size_t at = 0; at < bytes.size(); at += 32)
        Line(indent + 2, HexText(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                                 std::min<size_t>(32, bytes.size() - at)));
    Out += L"}";
}

void TextWriter::ListValue(const TStreamValue& v, int indent) {
    Out += L"(";
    for (const TStreamValue& e : v.List) {
        Line(indent + 2, L"");
        Value(e, indent + 2);
    }
    Out += L")";
}

void TextWriter::CollectionValue(const TStreamValue& v, int indent) {
    Out += L"<";
    for (const TStreamItem& item : v.Items) {
        Line(indent + 2, item.Order ? L"item [" + IntText(*item.Order) + L"]" : L"item");
        for (const TStreamProperty& p : item.Properties) {
            Line(indent + 4, p.Name + L" = ");
            Value(p.Value, indent + 4);
        }
        Line(indent + 2, L"end");
    }
    Out += L">";
}

// ---- reading ----

enum class TokenKind { End, Symbol, Ident, Integer, Float, String };

struct Token {
    TokenKind Kind = TokenKind::End;
    wchar_t Symbol = 0;
    std::wstring Text;  // identifier or string
    int64_t Int = 0;
    double Float = 0;
    wchar_t Suffix = 0;  // float type: 0, 's', 'f', 'c', 'd'
};

bool IsIdentChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
}
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

class TextParser {
public:
    explicit TextParser(std::wstring_view text) : text_(text) { Next(); }

    TStreamObject Root() {
        TStreamObject root = Object();
        if (token_.Kind != TokenKind::End) Fail(L"End of file expected");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::wstring& what) const {
        throw EParserError(L"Line " + std::to_wstring(line_) + L": " + what);
    }
    bool IsSymbol(wchar_t c) const { return token_.Kind == TokenKind::Symbol && token_.Symbol == c; }
    bool IsKeyword(std::wstring_view word) const {
        return token_.Kind == TokenKind::Ident && SameText(token_.Text, word);
    }
    void Expect(wchar_t c) {
        if (!IsSymbol(c)) Fail(L"'" + std::wstring(1, c) + L"' expected");
        Next();
    }
    std::wstring Identifier() {
        if (token_.Kind != TokenKind::Ident) Fail(L"Identifier expected");
        std::wstring text = token_.Text;
        Next();
        return text;
    }
    void Enter() {
        if (++depth_ > MaxStreamNesting) Fail(L"Nesting too deep");
    }

    void SkipBlanks();
    void Next();
    void NumberToken();
    void StringToken();
    std::string HexData();

    TStreamObject Object();
    TStreamValue IntegerValue();
    std::vector<TStreamProperty> Properties(std::wstring_view endKeyword);
    TStreamValue Value();
    TStreamValue StringValue();
    TStreamValue NumberValue();
    int64_t CurrencyValue(const std::wstring& text) const;
    TStreamValue CollectionValue();

    std::wstring_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    int depth_ = 0;
    Token token_;
};

void TextParser::SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] <= L' ') {
        if (text_[pos_] == L'\n') ++line_;
        ++pos_;
    }
}

void TextParser::Next() {
    SkipBlanks();
    token_ = Token();
    if (pos_ >= text_.size()) return;
    wchar_t c = text_[pos_];
    if (IsIdentChar(c) && !IsDigit(c)) {
        size_t start = pos_;
        while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == L'.')) ++pos_;
        token_.Kind = TokenKind::Ident;
        token_.Text = text_.substr(start, pos_ - start);
    } else if (IsDigit(c) || c == L'$' || ((c == L'-' || c == L'+') && pos_ + 1 < text_.size() &&
                                            (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == L'$'))) {
        NumberToken();
    } else if (c == L'\'' || c == L'#') {
        StringToken();
    } else {
        token_.Kind = TokenKind::Symbol;
        token_.Symbol = c;
        ++pos_;
    }
}

void TextParser::NumberToken() {
    size_t start = pos_;
    bool negative = text_[pos_] == L'-';
    if (text_[pos_] == L'-' || text_[pos_] == L'+') ++pos_;
    if (text_[pos_] == L'$') {
        size_t digits = ++pos_;
        uint64_t v = 0;
        while (pos_ < text_.size() && iswxdigit(text_[pos_])) {
            if (pos_ - digits >= 16) Fail(L"Integer out of range");
            v = v * 16 + static_cast<uint64_t>(IsDigit(text_[pos_]) ? text_[pos_] - L'0' : (text_[pos_] | 0x20) - L'a' + 10);
            ++pos_;
        }
        if (pos_ == digits) Fail(L"Number expected");
        token_.Kind = TokenKind::Integer;
        token_.Int = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
        return;
    }
    while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == L'.' || text_[pos_] == L'e' ||
                                   text_[pos_] == L'E' ||
                                   ((text_[pos_] == L'-' || text_[pos_] == L'+') &&
                                    (text_[pos_ - 1] == L'e' || text_[pos_ - 1] == L'E'))))
        ++pos_;
    std::string number(text_.begin() + static_cast<ptrdiff_t>(start), text_.begin() + static_cast<ptrdiff_t>(pos_));
    if (number[0] == '+') number.erase(0, 1);
    wchar_t suffix = pos_ < text_.size() ? static_cast<wchar_t>(text_[pos_] | 0x20) : 0;
    bool isFloat = number.find_first_of(".eE") != std::string::npos;
    if (suffix == L's' || suffix == L'f' || suffix == L'c' || suffix == L'd') {
        ++pos_;
        isFloat = true;
    } else {
        suffix = 0;
    }
    const char* end = number.data() + number.size();
    std::from_chars_result r;
    if (isFloat) {
        token_.Kind = TokenKind::Float;
        token_.Suffix = suffix;
        token_.Text = Ascii(number);
        r = std::from_chars(number.data(), end, token_.Float);
    } else {
        token_.Kind = TokenKind::Integer;
        r = std::from_chars(number.data(), end, token_.Int);
    }
    if (r.ec != std::errc() || r.ptr != end) Fail(L"Invalid number " + Ascii(number));
}

// Quoted runs and #code characters, side by side without blanks.
void TextParser::StringToken() {
    token_.Kind = TokenKind::String;
    while (pos_ < text_.size() && (text_[pos_] == L'\'' || text_[pos_] == L'#')) {
        if (text_[pos_] == L'#') {
            size_t start = ++pos_;
            uint32_t code = 0;
            while (pos_ < text_.size() && IsDigit(text_[pos_]) && code <= 0xFFFF)
                code = code * 10 + static_cast<uint32_t>(text_[pos_++] - L'0');
            if (pos_ == start || code > 0xFFFF) Fail(L"Invalid character code");
            token_.Text += static_cast<wchar_t>(code);
            continue;
        }
        for (++pos_;; ++pos_) {
            if (pos_ >= text_.size() || text_[pos_] == L'\n') Fail(L"Unterminated string");
            if (text_[pos_] == L'\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == L'\'') ++pos_;
                else break;
            }
            token_.Text += text_[pos_];
        }
        ++pos_;
    }
}

std::string TextParser::HexData() {
    std::string bytes;
    int high = -1;
    for (;; ++pos_) {
        if (pos_ >= text_.size()) Fail(L"'}' expected");
        wchar_t c = text_[pos_];
        if (c == L'}') break;
        if (c == L'\n') ++line_;
        if (c <= L' ') continue;
        if (!iswxdigit(c)) Fail(L"Invalid binary value");
        int nibble = IsDigit(c) ? c - L'0' : (c | 0x20) - L'a' + 10;
        if (high < 0) high = nibble;
        else {
            bytes.push_back(static_cast<char>(high * 16 + nibble));
            high = -1;
        }
    }
    if (high >= 0) Fail(L"Invalid binary value");
    ++pos_;
    return bytes;
}

TStreamObject TextParser::Object() {
    Enter();
    TStreamObject o;
    if (IsKeyword(L"inherited")) o.Flags = ffInherited;
    else if (IsKeyword(L"inline")) o.Flags = ffInline;
    else if (!IsKeyword(L"object")) Fail(L"'object' expected");
    Next();
    o.ClassName = Identifier();
    if (IsSymbol(L':')) {
        Next();
        o.Name = o.ClassName;
        o.ClassName = Identifier();
    }
    if (IsSymbol(L'[')) {
        Next();
        o.Flags |= ffChildPos;
        o.ChildPos = IntegerValue();
        Expect(L']');
    }
    o.Properties = Properties(L"end");
    while (!IsKeyword(L"end")) o.Children.push_back(Object());
    Next();
    --depth_;
    return o;
}

std::vector<TStreamProperty> TextParser::Properties(std::wstring_view endKeyword) {
    std::vector<TStreamProperty> props;
    while (!IsKeyword(endKeyword) && !IsKeyword(L"object") && !IsKeyword(L"inherited") && !IsKeyword(L"inline")) {
        TStreamProperty p;
        p.Name = Identifier();
        Expect(L'=');
        p.Value = Value();
        props.push_back(std::move(p));
    }
    return props;
}

TStreamValue TextParser::IntegerValue() {
    if (token_.Kind != TokenKind::Integer) Fail(L"Integer expected");
    return NumberValue();
}

TStreamValue TextParser::Value() {
    TStreamValue v;
    switch (token_.Kind) {
    case TokenKind::Integer:
    case TokenKind::Float: return NumberValue();
    case TokenKind::String: return StringValue();
    case TokenKind::Ident: {
        static constexpr std::pair<std::wstring_view, TValueType> words[] = {
            {L"False", TValueType::False}, {L"True", TValueType::True},
            {L"nil", TValueType::Nil}, {L"Null", TValueType::Null}};
        v.Type = TValueType::Ident;
        for (auto& [word, type] : words)
            if (SameText(token_.Text, word)) v.Type = type;
        if (v.Type == TValueType::Ident) v.Text = token_.Text;
        Next();
        return v;
    }
    case TokenKind::Symbol: break;
    case TokenKind::End: Fail(L"Value expected");
    }
    wchar_t symbol = token_.Symbol;
    if (symbol == L'{') {
        v.Type = TValueType::Binary;
        v.Bytes = HexData();
        Next();
    } else if (symbol == L'[') {
        v.Type = TValueType::Set;
        Next();
        while (!IsSymbol(L']')) {
            v.Names.push_back(Identifier());
            if (!IsSymbol(L']')) Expect(L',');
        }
        Next();
    } else if (symbol == L'(') {
        Enter();
        v.Type = TValueType::List;
        Next();
        while (!IsSymbol(L')')) v.List.push_back(Value());
        Next();
        --depth_;
    } else if (symbol == L'<') {
        return CollectionValue();
    } else {
        Fail(L"Value expected");
    }
    return v;
}

TStreamValue TextParser::StringValue() {
    std::wstring text = token_.Text;
    Next();
    while (IsSymbol(L'+')) {
        Next();
        if (token_.Kind != TokenKind::String) Fail(L"String expected");
        text += token_.Text;
        Next();
    }
    return StringStreamValue(std::move(text));
}

TStreamValue TextParser::NumberValue() {
    TStreamValue v;
    if (token_.Kind == TokenKind::Integer) {
        v = IntegerStreamValue(token_.Int);
    } else if (token_.Suffix == L'c') {
        v.Type = TValueType::Currency;
        v.Int = CurrencyValue(token_.Text);
    } else {
        v.Type = token_.Suffix == L's'   ? TValueType::Single
                 : token_.Suffix == L'f' ? TValueType::Double
                 : token_.Suffix == L'd' ? TValueType::Date
                                         : TValueType::Extended;
        v.Float = token_.Float;
    }
    Next();
    return v;
}

// Currency is exact: digits with at most four decimals, scaled by 10000.
int64_t TextParser::CurrencyValue(const std::wstring& text) const {
    size_t at = (text[0] == L'-') ? 1 : 0;
    size_t dot = text.find(L'.');
    std::wstring whole = text.substr(at, dot == std::wstring::npos ? std::wstring::npos : dot - at);
    std::wstring fraction = dot == std::wstring::npos ? L"" : text.substr(dot + 1);
    bool digitsOnly = !whole.empty() && fraction.size() <= 4 &&
                      std::all_of(whole.begin(), whole.end(), IsDigit) &&
                      std::all_of(fraction.begin(), fraction.end(), IsDigit) && whole.size() <= 15;
    if (!digitsOnly) Fail(L"Invalid number " + text);
    fraction.resize(4, L'0');
    int64_t scaled = std::stoll(whole) * 10000 + std::stoll(fraction);
    return at ? -scaled : scaled;
}

TStreamValue TextParser::CollectionValue() {
    Enter();
    TStreamValue v;
    v.Type = TValueType::Collection;
    Next();
    while (!IsSymbol(L'>')) {
        if (!IsKeyword(L"item")) Fail(L"'item' expected");
        Next();
        TStreamItem item;
        if (IsSymbol(L'[')) {
            Next();
            item.Order = IntegerValue();
            Expect(L']');
        }
        item.Properties = Properties(L"end");
        if (!IsKeyword(L"end")) Fail(L"'end' expected");
        Next();
        v.Items.push_back(std::move(item));
    }
    Next();
    --depth_;
    return v;
}

}  // namespace

TStreamObject ParseTextForm(std::wstring_view text) { return TextParser(text).Root(); }

std::wstring WriteTextForm(const TStreamObject& root) {
    TextWriter writer;
    writer.Object(root, 0);
    return writer.Out + L"\r\n";
}

std::wstring ObjectBinaryToText(std::span<const uint8_t> stream) { return WriteTextForm(ParseBinaryStream(stream)); }

std::string ObjectTextToBinary(std::wstring_view text) { return WriteBinaryStream(ParseTextForm(text)); }

}  // namespace kf
