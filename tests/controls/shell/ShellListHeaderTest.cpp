#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "controls/ShellControls.h"
#include "tests/engine/TestFiles.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"

using namespace kf;
using namespace kf::test;

namespace {

// A shell list on a comctl32 of the test's choosing.
class TVersionedList : public TPTShellList {
public:
    using TPTShellList::TPTShellList;
    DWORD version = 0x50051;

protected:
    DWORD ComCtlVersion() override { return version; }
};

// The header as it paints itself into a bitmap; pixels as 0xRRGGBB.
struct HeaderPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF; }
};

// What Paint draws into a bitmap of Width x Height.
HeaderPicture PaintedPicture(int width, int height, const std::function<void(HDC)>& paint) {
    HeaderPicture picture{width, height, {}};
    BITMAPINFO info{};
    info.bmiHeader = DibHeader(width, height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    paint(dc);
    GdiFlush();
    auto* first = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(first, first + width * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return picture;
}

HeaderPicture PaintHeader(HWND header) {
    RECT client{};
    GetClientRect(header, &client);
    return PaintedPicture(client.right, client.bottom, [header](HDC dc) {
        SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    });
}

uint32_t Rgb(COLORREF colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

// The columns [first, last] inside Area holding a pixel that Matches; an
// empty span (first > last) for none.
template <typename Match>
std::pair<int, int> InkSpan(const HeaderPicture& picture, RECT area, Match matches) {
    std::pair<int, int> span{area.right, area.left - 1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (matches(picture.At(x, y))) span = {std::min(span.first, x), std::max(span.second, x)};
    return span;
}

bool Dark(uint32_t pixel) { return ((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) < 3 * 100; }

class ShellListHeader : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder / L"one.txt", "1");
        form.SetBounds(0, 0, 620, 200);
        list = new TVersionedList(&form);
        list->SetParent(&form);
        list->SetBounds(4, 4, 600, 150);
        form.Show();
        list->Folder().SetPath(folder.Path());
        header = list->HeaderHandle();
        ASSERT_TRUE(header);
        ListView_SetColumnWidth(list->Handle(), 1, 160);
    }
    // Column 1's inset rectangle.
    RECT ItemArea() const {
        RECT item{};
        Header_GetItemRect(header, 1, &item);
        InflateRect(&item, -2, -2);
        return item;
    }
    // The columns of Caption's dark ink when the list's font draws it at
    // the right of a room 200 pixels wide on the header's face: as this
    // machine's face for the font's name shapes and smooths it.
    std::pair<int, int> InkAtRight(const std::wstring& caption) {
        RECT room{0, 0, 200, 20};
        auto font = reinterpret_cast<HFONT>(SendMessageW(list->Handle(), WM_GETFONT, 0, 0));
        HeaderPicture picture = PaintedPicture(room.right, room.bottom, [&](HDC dc) {
            HGDIOBJ old = SelectObject(dc, font);
            FillRect(dc, &room, GetSysColorBrush(COLOR_BTNFACE));
            RECT text = room;
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
            SelectObject(dc, old);
        });
        return InkSpan(picture, room, Dark);
    }
    int CaptionWidth(const std::wstring& caption) {
        HDC dc = GetDC(header);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list->Handle(), WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(header, dc);
        return size.cx;
    }

    TempDir folder;
    TForm form{nullptr};
    TVersionedList* list = nullptr;
    HWND header = nullptr;
};

}  // namespace

// Where the arrow of the sort column goes in each display mode, beside the
// caption decoded from UTF-7 ("Gr+APYA3w-e" is "Größe").
TEST_F(ShellListHeader, TheArrowSitsWhereTheModePutsItBesideTheDecodedCaption) {
    using enum TPTLvHeaderSortDisplayMode;
    enum Place { Nowhere, Left, AfterCaption, Right };
    const struct {
        TPTLvHeaderSortDisplayMode Mode;
        TAlignment Alignment;
        Place Arrow;
    } cases[] = {
        {ptlvNone, TAlignment::taLeftJustify, Nowhere},
        {ptlvLeftAlign, TAlignment::taLeftJustify, Left},
        {ptlvRightOfText, TAlignment::taLeftJustify, AfterCaption},
        {ptlvRightOfText, TAlignment::taCenter, AfterCaption},
        {ptlvRightOfText, TAlignment::taRightJustify, Right},
        {ptlvRightAlign, TAlignment::taLeftJustify, Right},
    };
    ASSERT_LT(CaptionWidth(L"Gr\u00f6\u00dfe"), CaptionWidth(L"Gr+APYA3w-e") - 10);
    // The decoded caption's ink, and the blank its face leaves after it.
    const std::pair<int, int> ink = InkAtRight(L"Gr\u00f6\u00dfe");
    const int inkWidth = ink.second - ink.first + 1, blankAfter = 199 - ink.second;
    list->SortByColumn(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Mode) << " " << static_cast<int>(c.Alignment));
        list->Column(1).Caption = L"Gr+APYA3w-e";
        list->Column(1).Alignment = c.Alignment;
        list->SetHeaderSortDisplayMode(c.Mode);
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, 1, &item);
        ASSERT_EQ((item.fmt & HDF_OWNERDRAW) != 0, c.Mode != ptlvNone);
        if (c.Mode == ptlvNone) continue;  // the header's own caption, no arrow

        const RECT area = ItemArea();
        const HeaderPicture picture = PaintHeader(header);
        const uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
        const auto arrow = InkSpan(picture, area, [&](uint32_t p) { return p == light; });
        const auto caption = InkSpan(picture, area, Dark);
        ASSERT_LE(arrow.first, arrow.second);
        ASSERT_LE(caption.first, caption.second);
        // The decoded caption's width, not the encoded text's.
        EXPECT_NEAR(caption.second - caption.first + 1, inkWidth, 2);
        switch (c.Arrow) {
        case Left:
            EXPECT_EQ(arrow.first, area.left);
            EXPECT_GE(caption.first, arrow.second + 5);
            break;
        case AfterCaption:
            EXPECT_NEAR(arrow.first, caption.second + 6, 2);
            break;
        case Right:
            EXPECT_EQ(arrow.second, area.right - 1);
            EXPECT_LE(caption.second, arrow.first - 4);
            if (c.Alignment == TAlignment::taRightJustify) {
                EXPECT_GE(caption.second, arrow.first - 6 - blankAfter);
            }
            break;
        case Nowhere: break;
        }
    }
}

// The header's own arrows stand for ptlvRightOfText on comctl32 6.0; a
// comctl32 before 4.70 gets no arrows of the list's, and ptlvNone shows no
// arrow at all.
TEST_F(ShellListHeader, TheVersionDecidesWhoDrawsTheArrows) {
    using enum TPTLvHeaderSortDisplayMode;
    const struct {
        DWORD Version;
        TPTLvHeaderSortDisplayMode Asked, Kept;
        int Format;  // of the sort column, sorted descending
    } cases[] = {
        {0x60000, ptlvRightOfText, ptlvRightOfText, HDF_SORTDOWN},
        {0x60000, ptlvRightAlign, ptlvRightAlign, HDF_OWNERDRAW},
        {0x50051, ptlvRightOfText, ptlvRightOfText, HDF_OWNERDRAW},
        {0x40046, ptlvLeftAlign, ptlvLeftAlign, HDF_OWNERDRAW},
        {0x40045, ptlvLeftAlign, ptlvNone, HDF_STRING},
    };
    list->SortByColumn(-2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        list->version = c.Version;
        list->SetHeaderSortDisplayMode(c.Asked);
        EXPECT_EQ(list->HeaderSortDisplayMode(), c.Kept);
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, 1, &item);
        EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_OWNERDRAW | HDF_STRING),
                  c.Format == HDF_SORTDOWN ? HDF_STRING | HDF_SORTDOWN : c.Format);
    }
}
