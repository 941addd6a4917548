#pragma once
// The text of the form fixtures whose pictures and item data are made by
// the tests (forms/standard.txt and forms/qz.txt): each %NAME% mark is
// replaced by the hexadecimal data it stands for.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Text.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/Graphic.h"
#include "ui/Reader.h"

namespace kf::test {

// Reads the form file Text (its text form) into Form.
inline void ReadFormFixture(TComponent& form, const std::string& text) {
    std::string binary = ObjectTextToBinary(Utf8ToWide(text));
    TReader reader(Bytes(binary));
    reader.ReadRootComponent(form);
}

// The component Name of Owner, as a T; raises when there is none.
template <typename T>
T& FindAs(TComponent& owner, const wchar_t* name) {
    auto* found = dynamic_cast<T*>(owner.FindComponent(name));
    if (!found) throw std::runtime_error("no component " + WideToUtf8(name));
    return *found;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

// Two top nodes; the first has two children.
inline std::string TreeNodeData() {
    std::string data;
    auto int32 = [&](int32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    auto node = [&](const std::wstring& text, int children) {
        int32(static_cast<int32_t>(25 + text.size() * 2));
        for (int32_t v : {0, 0, -1, -1, 0, children}) int32(v);
        data.push_back(static_cast<char>(text.size()));
        data.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    };
    int32(2);
    node(L"Root", 2);
    node(L"Child A", 0);
    node(L"Child B", 0);
    node(L"Second root", 0);
    return data;
}

inline std::string StandardFormText() {
    std::string text = ReadPictureFile(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\standard.txt");
    auto gradient = [](int x, int y) { return static_cast<uint32_t>((x * 8) << 16 | (y * 8) << 8 | 0xC0); };
    auto disc = [](int x, int y) { return static_cast<uint8_t>((x - 16) * (x - 16) + (y - 16) * (y - 16) < 256 ? 255 : 0); };
    std::string png = MakePng(32, 32, gradient, disc);
    auto glyph = [](int x, int y) { return x == 0 && y == 15 ? 0xFF00FFu : (x + y > 12 && x + y < 18) || x == y ? 0x008000u : 0xFF00FFu; };
    auto checks = [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0x2060C0u : 0xF0F0F0u; };
    text = Replace(text, "%PNG%", Hex(PictureData("TPngImage", png)));
    text = Replace(text, "%ICON%", Hex(PictureData("TIcon", MakePngIcon(png, 32))));
    text = Replace(text, "%JPEG%", Hex(PictureData("TJPEGImage", SizePrefixed(MakeJpeg(64, 48, gradient)))));
    text = Replace(text, "%BITMAP%", Hex(PictureData("TBitmap", SizePrefixed(MakeBitmapFile(48, 48, checks)))));
    text = Replace(text, "%GLYPH%", Hex(SizePrefixed(MakeBitmapFile(16, 16, glyph))));
    text = Replace(text, "%TREE%", Hex(TreeNodeData()));
    text = Replace(text, "%LISTITEMS%", Hex(ListItemData({{L"alpha.txt", {L"1 KB"}, {4}, 2},
                                                          {L"beta.txt", {L"2 KB"}, {5}, 3}})));
    return text;
}

inline std::string BitmapData(int width, int height, const TRgbFunction& pixel) {
    return Hex(SizePrefixed(MakeBitmapFile(width, height, pixel)));
}

inline std::string QzFormText() {
    std::string text = ReadPictureFile(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\qz.txt");
    // Nine 13 x 13 cells: a blue box whose cells 1, 4, 7 (checked) hold an orange square.
    auto glyphs = [](int x, int y) -> uint32_t {
        int cell = x / 13, cx = x % 13;
        if (cx == 0 || cx == 12 || y == 0 || y == 12) return 0x0000C0;
        return cell % 3 == 1 && cx > 3 && cx < 9 && y > 3 && y < 9 ? 0xFF8000 : 0xFFFFFF;
    };
    // A 70 x 24 picture: a green band on the key colour (olive, $008080 as a TColor).
    auto up = [](int x, int y) -> uint32_t { return y > 8 && y < 16 ? 0x00A000 : 0x808000; };
    auto small = [](int x, int y) -> uint32_t { return x == y || x == 15 - y ? 0x000000 : 0x808000; };
    text = Replace(text, "%GLYPHS%", BitmapData(117, 13, glyphs));
    text = Replace(text, "%UP%", BitmapData(70, 24, up));
    text = Replace(text, "%SMALL%", BitmapData(16, 16, small));
    return text;
}

// forms/dialog-controls.txt: its 480 x 300 picture is a light ground whose
// corners are cut round in the key colour (magenta, the bottom-left
// pixel); its PNG controls show a 24 x 24 disc.
struct TDialogControlsFixture {
    static constexpr uint32_t Ground = 0xE8ECF4, Disc = 0x2060C0, Key = 0xFF00FF;
    static constexpr int Width = 480, Height = 300, Corner = 16;
    static uint32_t ShapePixel(int x, int y) {
        int dx = std::max({Corner - x, x - (Width - 1 - Corner), 0});
        int dy = std::max({Corner - y, y - (Height - 1 - Corner), 0});
        return dx * dx + dy * dy > Corner * Corner ? Key : Ground;
    }
};

inline std::string DialogControlsFormText() {
    using F = TDialogControlsFixture;
    std::string text = ReadPictureFile(std::wstring(KF_SOURCE_FIXTURES) + L"\\forms\\dialog-controls.txt");
    auto disc = [](int x, int y) { return static_cast<uint8_t>((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100 ? 255 : 0); };
    std::string png = MakePng(24, 24, [](int, int) { return F::Disc; }, disc);
    auto glyph = [](int x, int y) -> uint32_t { return x == y || x == 15 - y ? 0x000000 : 0x808000; };
    std::string shape = MakeBitmapFile(F::Width, F::Height, &F::ShapePixel);
    text = Replace(text, "%SHAPE%", Hex(PictureData("TBitmap", SizePrefixed(shape))));
    text = Replace(text, "%PNG%", Hex(png));
    return Replace(text, "%GLYPH%", BitmapData(16, 16, glyph));
}

}  // namespace kf::test
