#include "ui/Font.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Text.h"

namespace kf {

namespace {

constexpr TIdentEntry CharsetIdents[] = {
    {ANSI_CHARSET, L"ANSI_CHARSET"}, {DEFAULT_CHARSET, L"DEFAULT_CHARSET"}, {SYMBOL_CHARSET, L"SYMBOL_CHARSET"},
    {MAC_CHARSET, L"MAC_CHARSET"}, {SHIFTJIS_CHARSET, L"SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, L"HANGEUL_CHARSET"},
    {JOHAB_CHARSET, L"JOHAB_CHARSET"}, {GB2312_CHARSET, L"GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, L"CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, L"GREEK_CHARSET"},
    {TURKISH_CHARSET, L"TURKISH_CHARSET"}, {VIETNAMESE_CHARSET, L"VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, L"HEBREW_CHARSET"}, {ARABIC_CHARSET, L"ARABIC_CHARSET"}, {BALTIC_CHARSET, L"BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, L"RUSSIAN_CHARSET"}, {THAI_CHARSET, L"THAI_CHARSET"},
    {EASTEUROPE_CHARSET, L"EASTEUROPE_CHARSET"}, {OEM_CHARSET, L"OEM_CHARSET"},
};
constexpr std::wstring_view StyleNames[] = {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"};
constexpr TTypeInfo TypeFontStyle = EnumType(L"TFontStyle", StyleNames);
constexpr std::wstring_view PitchNames[] = {L"fpDefault", L"fpVariable", L"fpFixed"};
constexpr TTypeInfo TypeFontPitch = EnumType(L"TFontPitch", PitchNames);

constexpr int ScreenPixelsPerInch = 96;

// Fonts of the same description share one GDI font, counted by its users: a
// document of many styled cells holds as many TFont objects, and GDI ends at
// a few ten thousand objects a process (ten thousand on Windows).
class TSharedFonts {
public:
    HFONT Acquire(const LOGFONTW& description) {
        const std::string key(reinterpret_cast<const char*>(&description), sizeof(description));
        std::lock_guard lock(mutex_);
        if (const auto it = byKey_.find(key); it != byKey_.end()) {
            ++users_[it->second].Count;
            return it->second;
        }
        HFONT handle = CreateFontIndirectW(&description);
        if (!handle) return nullptr;
        byKey_.emplace(key, handle);
        users_[handle] = {key, 1};
        return handle;
    }
    void Release(HFONT handle) {
        std::lock_guard lock(mutex_);
        const auto it = users_.find(handle);
        if (it == users_.end() || --it->second.Count > 0) return;
        byKey_.erase(it->second.Key);
        users_.erase(it);
        DeleteObject(handle);
    }

private:
    struct TUsers {
        std::string Key;
        int Count = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, HFONT> byKey_;
    std::unordered_map<HFONT, TUsers> users_;
};

// Never destroyed: fonts of static objects are released after every other
// static has gone.
TSharedFonts& SharedFonts() {
    static auto* fonts = new TSharedFonts;
    return *fonts;
}

}  // namespace

const TTypeInfo TypeFontCharset{L"TFontCharset", TTypeKind::Integer, 0, 255, {}, nullptr, nullptr, CharsetIdents};
const TTypeInfo TypeFontName{L"TFontName", TTypeKind::String};
const TTypeInfo TypeFontStyles = SetType(L"TFontStyles", TypeFontStyle);

const TClassInfo& TFont::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TFont::Charset, &TFont::SetCharset>(L"Charset", TypeFontCharset, DEFAULT_CHARSET),
        Prop<&TFont::Color, &TFont::SetColor>(L"Color", TypeColor, clWindowText),
        Prop<&TFont::Height, &TFont::SetHeight>(L"Height", TypeInteger),
        Prop<&TFont::Name, &TFont::SetName>(L"Name", TypeFontName),
        Prop<&TFont::Pitch, &TFont::SetPitch>(L"Pitch", TypeFontPitch, 0),
        Prop<&TFont::Size, &TFont::SetSize>(L"Size", TypeInteger),
        Prop<&TFont::Style, &TFont::SetStyle>(L"Style", TypeFontStyles, 0),
    };
    static const TClassInfo info{L"TFont", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

TFont::~TFont() {
    if (handle_) SharedFonts().Release(handle_);
}

void TFont::Changed() {
    if (handle_) SharedFonts().Release(std::exchange(handle_, nullptr));
    OnChange(this);
}

void TFont::SetName(const std::wstring& name) {
    if (name.empty() || name == name_) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int size) { SetHeight(-MulDiv(size, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

HFONT TFont::Handle() const {
    if (handle_) return handle_;
    handle_ = SharedFonts().Acquire(LogFont());
    return handle_;
}

LOGFONTW TFont::LogFont() const {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & (1u << fsBold)) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & (1u << fsItalic)) != 0;
    lf.lfUnderline = (style_ & (1u << fsUnderline)) != 0;
    lf.lfStrikeOut = (style_ & (1u << fsStrikeOut)) != 0;
    lf.lfCharSet = static_cast<BYTE>(charset_);
    lf.lfPitchAndFamily = pitch_ == TFontPitch::Fixed ? FIXED_PITCH : pitch_ == TFontPitch::Variable ? VARIABLE_PITCH : DEFAULT_PITCH;
    lf.lfQuality = DEFAULT_QUALITY;
    wcsncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return lf;
}

void TFont::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TFont*>(&source);
    if (!other) return TPersistent::Assign(source);
    name_ = other->name_;
    height_ = other->height_;
    style_ = other->style_;
    color_ = other->color_;
    charset_ = other->charset_;
    pitch_ = other->pitch_;
    Changed();
}

std::wstring CharsetToIdent(int charset) {
    std::wstring ident;
    return IntToIdent(TypeFontCharset, charset, ident) ? ident : IntToText(charset);
}

int IdentToCharset(std::wstring_view text) { return static_cast<int>(IdentOrIntegerValue(TypeFontCharset, text)); }

}  // namespace kf
