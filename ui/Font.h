#pragma once
// Fonts: the published description of a control's font and the GDI font
// made from it on first use. A change tells the owner through OnChange.
#include <windows.h>

#include <string>

#include "ui/ClassInfo.h"
#include "ui/Colors.h"

namespace kf {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint32_t;  // bits by TFontStyle
enum class TFontPitch { Default, Variable, Fixed };

extern const TTypeInfo TypeFontCharset;  // an integer type with the charset identifiers
extern const TTypeInfo TypeFontName;     // a string type: a screen font's name
extern const TTypeInfo TypeFontStyles;

class TFont : public TPersistent {
    KF_CLASS_INFO
public:
    TFont() = default;
    ~TFont() override;

    const std::wstring& Name() const { return name_; }
    void SetName(const std::wstring& name);
    // Height in pixels (negative: character height) and size in points
    // at the screen's 96 pixels per inch.
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int size);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    HFONT Handle() const;
    // The description the GDI font is made from.
    LOGFONTW LogFont() const;
    void Assign(const TPersistent& source) override;
    TNotifyEvent OnChange;

private:
    void Changed();

    std::wstring name_ = L"Tahoma";
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    int charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = TFontPitch::Default;
    mutable HFONT handle_ = nullptr;
};

inline constexpr TTypeInfo TypeFont = ClassTypeInfo(L"TFont", &TFont::StaticClassInfo);

// Character-set identifiers (ANSI_CHARSET), else the decimal number.
std::wstring CharsetToIdent(int charset);
// An identifier or an integer 0..255; raises EConvertError otherwise.
int IdentToCharset(std::wstring_view text);

}  // namespace kf
