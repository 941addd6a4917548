#include "ui/ComponentStream.h"

#include <algorithm>

#include <cmath>
#include <cstring>

#include "engine/core/Text.h"
#include "ui/UiError.h"

namespace kf {

namespace {

class BinaryParser {
public:
    explicit BinaryParser(std::span<const uint8_t> data) : data_(data) {}

    TStreamObject Root() {
        Need(4);
        if (std::memcmp(data_.data(), FilerSignature, 4) != 0) Fail();
        pos_ = 4;
        return Object();
    }
    size_t Position() const { return pos_; }

private:
    // The refusals say where: a damaged stream where the parser stopped, a
    // cut one where it ends.
    [[noreturn]] void Fail() const {
        throw EReadError(std::wstring(InvalidStreamFormat) + L" at offset " + IntToText(static_cast<long long>(pos_)));
    }
    void Need(uint64_t count) const {
        if (count > data_.size() - pos_)
            throw EReadError(std::wstring(InvalidStreamFormat) + L": the stream ends at offset " +
                             IntToText(static_cast<long long>(data_.size())));
    }
    uint8_t Byte() {
        Need(1);
        return data_[pos_++];
    }
    uint8_t Peek() const {
        Need(1);
        return data_[pos_];
    }
    const uint8_t* Take(uint64_t count) {
        Need(count);
        const uint8_t* p = data_.data() + pos_;
        pos_ += static_cast<size_t>(count);
        return p;
    }
    int64_t Signed(int size) {
        const uint8_t* p = Take(static_cast<uint64_t>(size));
        uint64_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
        if (size < 8 && (v >> (size * 8 - 1)) & 1) v |= ~0ull << (size * 8);
        return static_cast<int64_t>(v);
    }
    // A 32-bit length or count, which must be neither negative nor beyond the data.
    uint64_t Count(uint64_t unitSize) {
        int64_t n = Signed(4);
        if (n < 0) Fail();
        Need(static_cast<uint64_t>(n) * unitSize);
        return static_cast<uint64_t>(n);
    }
    std::string Bytes(uint64_t count) {
        const uint8_t* p = Take(count);
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(count));
    }
    std::wstring ShortString() { return Utf8ToWide(Bytes(Byte())); }
    bool EndOfList() const { return Peek() == 0; }
    void Enter() {
        if (++depth_ > MaxStreamNesting) Fail();
    }

    TStreamObject Object();
    std::vector<TStreamProperty> Properties();
    TStreamValue Value();
    void ValueData(TStreamValue& v);
    void ListData(TStreamValue& v);
    void CollectionData(TStreamValue& v);
    TStreamValue IntegerValue();

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    int depth_ = 0;
};

TStreamObject BinaryParser::Object() {
    Enter();
    TStreamObject o;
    if ((Peek() & 0xF0) == 0xF0) {
        o.Flags = Byte() & 0x0F;
        if (o.Flags & ffChildPos) o.ChildPos = IntegerValue();
    }
    o.ClassName = ShortString();
    o.Name = ShortString();
    o.Properties = Properties();
    while (!EndOfList()) o.Children.push_back(Object());
    Byte();
    --depth_;
    return o;
}

std::vector<TStreamProperty> BinaryParser::Properties() {
    std::vector<TStreamProperty> props;
    while (!EndOfList()) {
        TStreamProperty p;
        p.Name = ShortString();
        p.Value = Value();
        props.push_back(std::move(p));
    }
    Byte();
    return props;
}

TStreamValue BinaryParser::IntegerValue() {
    TStreamValue v = Value();
    if (!v.IsInteger()) Fail();
    return v;
}

TStreamValue BinaryParser::Value() {
    TStreamValue v;
    uint8_t type = Byte();
    if (type > static_cast<uint8_t>(TValueType::Double)) Fail();
    v.Type = static_cast<TValueType>(type);
    ValueData(v);
    return v;
}

void BinaryParser::ValueData(TStreamValue& v) {
    switch (v.Type) {
    case TValueType::Int8: v.Int = Signed(1); break;
    case TValueType::Int16: v.Int = Signed(2); break;
    case TValueType::Int32: v.Int = Signed(4); break;
    case TValueType::Int64:
    case TValueType::Currency: v.Int = Signed(8); break;
    case TValueType::Extended: v.Float = ExtendedToDouble(Take(10)); break;
    case TValueType::Single: {
        float f;
        std::memcpy(&f, Take(4), 4);
        v.Float = f;
        break;
    }
    case TValueType::Double:
    case TValueType::Date: std::memcpy(&v.Float, Take(8), 8); break;
    case TValueType::String: v.Text = AnsiToWide(Bytes(Byte())); break;
    case TValueType::LString: v.Text = AnsiToWide(Bytes(Count(1))); break;
    case TValueType::UTF8String: v.Text = Utf8ToWide(Bytes(Count(1))); break;
    case TValueType::WString: {
        uint64_t n = Count(2);
        const uint8_t* p = Take(n * 2);
        v.Text.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < n; ++i) v.Text[i] = static_cast<wchar_t>(p[2 * i] | (p[2 * i + 1] << 8));
        break;
    }
    case TValueType::Ident: v.Text = ShortString(); break;
    case TValueType::Binary: v.Bytes = Bytes(Count(1)); break;
    case TValueType::Set:
        for (std::wstring name; !(name = ShortString()).empty();) v.Names.push_back(name);
        break;
    case TValueType::List: ListData(v); break;
    case TValueType::Collection: CollectionData(v); break;
    default: break;  // Null, False, True, Nil carry no data
    }
}

void BinaryParser::ListData(TStreamValue& v) {
    Enter();
    while (!EndOfList()) v.List.push_back(Value());
    Byte();
    --depth_;
}

void BinaryParser::CollectionData(TStreamValue& v) {
    Enter();
    while (!EndOfList()) {
        TStreamItem item;
        uint8_t next = Peek();
        if (next == static_cast<uint8_t>(TValueType::Int8) || next == static_cast<uint8_t>(TValueType::Int16) ||
            next == static_cast<uint8_t>(TValueType::Int32))
            item.Order = Value();
        if (Byte() != static_cast<uint8_t>(TValueType::List)) Fail();
        item.Properties = Properties();
        v.Items.push_back(std::move(item));
    }
    Byte();
    --depth_;
}

class BinaryWriter {
public:
    std::string Out;

    void Object(const TStreamObject& o) {
        if (o.Flags) {
            Byte(static_cast<uint8_t>(0xF0 | o.Flags));
            if ((o.Flags & ffChildPos) && o.ChildPos) Value(*o.ChildPos);
        }
        ShortString(o.ClassName);
        ShortString(o.Name);
        Properties(o.Properties);
        for (const TStreamObject& c : o.Children) Object(c);
        Byte(0);
    }

private:
    void Byte(uint8_t b) { Out.push_back(static_cast<char>(b)); }
    void Raw(const void* p, size_t n) { Out.append(static_cast<const char*>(p), n); }
    void Signed(int64_t v, int size) {
        for (int i = 0; i < size; ++i) Byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    }
    void ShortString(std::wstring_view text) {
        std::string bytes = WideToUtf8(text);
        if (bytes.size() > 255) throw EReadError(InvalidStreamFormat);
        Byte(static_cast<uint8_t>(bytes.size()));
        Out += bytes;
    }
    void Counted(const std::string& bytes, size_t count) {
        if (count > INT32_MAX) throw EReadError(InvalidStreamFormat);
        Signed(static_cast<int64_t>(count), 4);
        Out += bytes;
    }
    void Properties(const std::vector<TStreamProperty>& props) {
        for (const TStreamProperty& p : props) {
            ShortString(p.Name);
            Value(p.Value);
        }
        Byte(0);
    }
    void AnsiString(const TStreamValue& v);
    void Value(const TStreamValue& v);
};

void BinaryWriter::AnsiString(const TStreamValue& v) {
    std::string bytes = WideToAnsi(v.Text);
    if (v.Type == TValueType::String && bytes.size() <= 255) {
        Byte(static_cast<uint8_t>(TValueType::String));
        Byte(static_cast<uint8_t>(bytes.size()));
        Out += bytes;
    } else {
        Byte(static_cast<uint8_t>(TValueType::LString));
        Counted(bytes, bytes.size());
    }
}

void BinaryWriter::Value(const TStreamValue& v) {
    if (v.Type == TValueType::String || v.Type == TValueType::LString) return AnsiString(v);
    Byte(static_cast<uint8_t>(v.Type));
    switch (v.Type) {
    case TValueType::Int8: Signed(v.Int, 1); break;
    case TValueType::Int16: Signed(v.Int, 2); break;
    case TValueType::Int32: Signed(v.Int, 4); break;
    case TValueType::Int64:
    case TValueType::Currency: Signed(v.Int, 8); break;
    case TValueType::Extended: {
        uint8_t bytes[10];
        DoubleToExtended(v.Float, bytes);
        Raw(bytes, 10);
        break;
    }
    case TValueType::Single: {
        float f = static_cast<float>(v.Float);
        Raw(&f, 4);
        break;
    }
    case TValueType::Double:
    case TValueType::Date: Raw(&v.Float, 8); break;
    case TValueType::UTF8String: {
        std::string bytes = WideToUtf8(v.Text);
        Counted(bytes, bytes.size());
        break;
    }
    case TValueType::WString: {
        std::string bytes;
        for (wchar_t c : v.Text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        Counted(bytes, v.Text.size());
        break;
    }
    case TValueType::Ident: ShortString(v.Text); break;
    case TValueType::Binary: Counted(v.Bytes, v.Bytes.size()); break;
    case TValueType::Set:
        for (const std::wstring& n : v.Names) ShortString(n);
        Byte(0);
        break;
    case TValueType::List:
        for (const TStreamValue& e : v.List) Value(e);
        Byte(0);
        break;
    case TValueType::Collection:
        for (const TStreamItem& item : v.Items) {
            if (item.Order) Value(*item.Order);
            Byte(static_cast<uint8_t>(TValueType::List));
            Properties(item.Properties);
        }
        Byte(0);
        break;
    default: break;
    }
}

}  // namespace

TStreamObject ParseBinaryStream(std::span<const uint8_t> data, size_t* consumed) {
    BinaryParser parser(data);
    TStreamObject root = parser.Root();
    if (consumed) *consumed = parser.Position();
    return root;
}

std::string WriteBinaryStream(const TStreamObject& root) {
    BinaryWriter writer;
    writer.Out = FilerSignature;
    writer.Object(root);
    return writer.Out;
}

TStreamValue IntegerStreamValue(int64_t value) {
    TStreamValue v;
    v.Int = value;
    v.Type = value >= INT8_MIN && value <= INT8_MAX     ? TValueType::Int8
             : value >= INT16_MIN && value <= INT16_MAX ? TValueType::Int16
             : value >= INT32_MIN && value <= INT32_MAX ? TValueType::Int32
                                                        : TValueType::Int64;
    return v;
}

TStreamValue StringStreamValue(std::wstring text) {
    TStreamValue v;
    bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 128; });
    v.Type = !ascii ? TValueType::WString : text.size() <= 255 ? TValueType::String : TValueType::LString;
    v.Text = std::move(text);
    return v;
}

double ExtendedToDouble(const uint8_t bytes[10]) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
    int exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
    bool negative = (bytes[9] & 0x80) != 0;
    double value;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) ? std::nan("") : HUGE_VAL;
    else
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

void DoubleToExtended(double value, uint8_t bytes[10]) {
    uint64_t mantissa = 0;
    int exponent = 0;
    if (std::isnan(value)) {
        mantissa = 0xC000000000000000ull;
        exponent = 0x7FFF;
    } else if (std::isinf(value)) {
        mantissa = 0x8000000000000000ull;
        exponent = 0x7FFF;
    } else if (value != 0) {
        int e = 0;
        double m = std::frexp(std::fabs(value), &e);  // 0.5 <= m < 1
        mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        exponent = e - 1 + 16383;
    }
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    int top = exponent | (std::signbit(value) ? 0x8000 : 0);
    bytes[8] = static_cast<uint8_t>(top);
    bytes[9] = static_cast<uint8_t>(top >> 8);
}

}  // namespace kf
