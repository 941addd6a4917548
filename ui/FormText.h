#pragma once
// The text form of a component stream, both ways:
//
//   object Name: TClass            (also "inherited", "inline"; "[n]" after
//     Left = 8                      the class gives a child position)
//     Caption = 'It''s'#13#10'ok'   strings: quoted runs and #code characters,
//     Font.Name = 'Tahoma'          joined by "+" across lines
//     Anchors = [akLeft, akTop]     sets
//     Items.Strings = ('a' 'b')     lists
//     Columns = <item Width = 9 end>  collections ("item [n]": with an order)
//     Data = {0A0B}                 binary data in hexadecimal
//     Ratio = 1.5                   floats: no suffix extended, "s" single,
//     object Child: TButton         "f" double, "c" currency, "d" date
//     end
//   end
//
// Keywords and True, False, nil, Null are read in any letter case. Numbers
// use "." as the decimal separator whatever the locale. From text, an
// integer takes the smallest integer type that holds it and a string the
// 8-bit type when it is all ASCII, else the wide type; so a stream that was
// written from text converts to text and back to the same bytes.
#include <span>
#include <string>
#include <string_view>

#include "ui/StreamValue.h"

namespace kf {

// Raises EParserError "Line N: what was expected".
TStreamObject ParseTextForm(std::wstring_view text);
std::wstring WriteTextForm(const TStreamObject& root);

// Conversions between the binary stream (from its signature on) and the
// text form; a damaged binary stream raises EReadError "Invalid stream format".
std::wstring ObjectBinaryToText(std::span<const uint8_t> stream);
std::string ObjectTextToBinary(std::wstring_view text);

}  // namespace kf
