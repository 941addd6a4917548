#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "controls/ImageCombo.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"

using namespace kf;

namespace {

struct Deletions : TObject {
    std::vector<TPTImageComboItem*> items;
    void Deleted(TObject*, TPTImageComboItem* item) { items.push_back(item); }
};

// Counts the entry objects alive, so that a test sees them freed.
struct CountedData : TObject {
    explicit CountedData(int& alive) : alive_(alive) { ++alive_; }
    ~CountedData() override { --alive_; }
    int& alive_;
};

class ProbeCombo : public TPTCustomImageCombo {
public:
    using TPTCustomImageCombo::DrawItem;
    using TPTCustomImageCombo::TPTCustomImageCombo;
};

class ImageCombo : public testing::Test {
protected:
    void SetUp() override {
        form.SetBounds(0, 0, 300, 120);
        combo = new ProbeCombo(&form);
        combo->SetParent(&form);
        combo->SetBounds(8, 8, 240, 24);
        combo->OnDeleteItem = TPTDeleteImageComboItemEvent::Bind<&Deletions::Deleted>(&deleted);
    }
    TPTImageComboItem* Add(const wchar_t* text, int indent = 0) {
        TPTImageComboItem* item = combo->AddItem(text, 0, indent);
        item->Data = std::make_unique<CountedData>(alive);
        return item;
    }
    TForm form{nullptr};
    ProbeCombo* combo = nullptr;
    Deletions deleted;
    int alive = 0;
};

// A 16-pixel image list of one red square.
std::unique_ptr<TImageList> RedImages() {
    auto images = std::make_unique<TImageList>(nullptr);
    TScreenDC screen;
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), 16, 16));
    {
        TMemoryDC memory;
        TSelectObject selected(memory.Get(), bitmap.Get());
        RECT all{0, 0, 16, 16};
        FillRect(memory.Get(), &all, TGdiObject<HBRUSH>(CreateSolidBrush(RGB(255, 0, 0))).Get());
    }
    // No pixel has the mask colour: the square is opaque.
    ImageList_AddMasked(images->Handle(), bitmap.Get(), RGB(0, 255, 0));
    return images;
}

}  // namespace

// Every way an entry leaves the combo frees its object after one OnDeleteItem.
TEST_F(ImageCombo, EntriesAreFreedOnceAfterOnDeleteItemHowEverTheyGo) {
    const struct {
        const char* name;
        bool window;
        std::function<void(TPTCustomImageCombo&)> remove;
        size_t gone;
    } cases[] = {
        {"delete without a window", false, [](TPTCustomImageCombo& c) { c.Items().Delete(0); }, 1},
        {"clear without a window", false, [](TPTCustomImageCombo& c) { c.Items().Clear(); }, 2},
        {"delete", true, [](TPTCustomImageCombo& c) { c.Items().Delete(0); }, 1},
        {"clear", true, [](TPTCustomImageCombo& c) { c.Items().Clear(); }, 2},
        {"the window goes", true, [](TPTCustomImageCombo& c) { c.DestroyHandle(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deleted.items.clear();
        if (c.window) combo->HandleNeeded();
        TPTImageComboItem* first = Add(L"first");
        TPTImageComboItem* second = Add(L"second");
        EXPECT_EQ(second->Index, 1);
        EXPECT_EQ(combo->ImageComboItem(1), second);
        c.remove(*combo);
        const std::set<TPTImageComboItem*> gone(deleted.items.begin(), deleted.items.end());
        EXPECT_EQ(deleted.items.size(), c.gone);
        EXPECT_EQ(gone.size(), c.gone);
        EXPECT_TRUE(gone.contains(first));
        EXPECT_EQ(alive, 2 - static_cast<int>(c.gone));
        combo->Items().Clear();
        EXPECT_EQ(alive, 0);
    }
    Add(L"left at the end");
    delete combo;
    EXPECT_EQ(alive, 0);
}

// An item is as high as the text of the font the box got (whichever face
// the machine gives for the name) with a pixel above and below, and at
// least as high as the images: the small font's text is lower than they are
// on any face.
TEST_F(ImageCombo, TheItemHeightFollowsTheFontAndTheImages) {
    auto images = RedImages();
    const struct {
        bool withImages;
        int fontHeight;
    } cases[] = {{true, 8}, {true, 20}, {false, 13}};
    combo->HandleNeeded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontHeight);
        combo->SetImages(c.withImages ? images.get() : nullptr);
        TGdiObject<HFONT> font(CreateFontW(c.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
        TEXTMETRICW metrics{};
        {
            TScreenDC screen;
            TSelectObject selected(screen.Get(), font.Get());
            GetTextMetricsW(screen.Get(), &metrics);
        }
        if (c.fontHeight == 8) ASSERT_LT(metrics.tmHeight + 2, 16) << "the images must decide this case";
        const int itemHeight = std::max<int>(metrics.tmHeight + 2, c.withImages ? 16 : 0);
        SendMessageW(combo->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        EXPECT_EQ(combo->ItemHeight(), itemHeight);
        EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETITEMHEIGHT, 0, 0), itemHeight);
    }
    combo->SetImages(nullptr);
}

// The list indents an entry by IndentPixels per level, the closed box's field
// does not; an entry without text shows only its image, and only the text
// shows the selection.
TEST_F(ImageCombo, DrawsTheImageAtItsIndentAndTheTextBesideIt) {
    auto images = RedImages();
    combo->SetImages(images.get());
    combo->SetColor(RGB(255, 255, 255));
    Add(L"Wide text", 2);
    Add(L"", 2);
    TBitmap bitmap;
    bitmap.SetSize(200, 20);
    HDC dc = bitmap.Canvas().Handle();
    const RECT line{0, 0, 200, 20};
    auto redAt = [&](int x) { return GetPixel(dc, x, 10) == RGB(255, 0, 0); };
    const struct {
        const char* name;
        int entry;
        UINT state;
        int imageLeft;
        bool highlightedText;
    } cases[] = {
        {"list line", 0, ODS_SELECTED, 2 + 24, true},
        {"closed field", 0, ODS_SELECTED | ODS_COMBOBOXEDIT, 2, true},
        {"no text", 1, ODS_SELECTED, 2 + 24, false},
        {"not selected", 0, 0, 2 + 24, false},
    };
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        combo->DrawItem(dc, c.entry, line, c.state);
        EXPECT_FALSE(redAt(c.imageLeft - 1));
        EXPECT_TRUE(redAt(c.imageLeft));
        EXPECT_TRUE(redAt(c.imageLeft + 15));
        EXPECT_FALSE(redAt(c.imageLeft + 16));
        // The text box starts 3 pixels after the image.
        EXPECT_EQ(GetPixel(dc, c.imageLeft + 16, 1), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, c.imageLeft + 19, 1) == highlight, c.highlightedText);
    }
    combo->SetImages(nullptr);
}
