#include <gtest/gtest.h>

#include <shobjidl.h>

#include "controls/ShellControls.h"
#include "engine/core/Text.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// An extractor that records what it was asked and hands out a blue picture
// of the size it was given, or fails at the step it is told to.
struct RecordingExtractor : IExtractImage {
    SIZE picture{};
    HRESULT locationResult = S_OK, extractResult = S_OK;
    SIZE askedSize{};
    DWORD askedDepth = 0, askedFlags = 0;
    ULONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id != IID_IUnknown && id != IID_IExtractImage) return *out = nullptr, E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetLocation(LPWSTR, DWORD, DWORD*, const SIZE* size, DWORD depth, DWORD* flags) override {
        askedSize = *size, askedDepth = depth, askedFlags = *flags;
        return locationResult;
    }
    HRESULT STDMETHODCALLTYPE Extract(HBITMAP* bitmap) override {
        TBitmap blue(picture.cx, picture.cy);
        blue.Canvas().Brush().Color = RGB(0, 0, 255);
        blue.Canvas().FillRect({0, 0, picture.cx, picture.cy});
        *bitmap = static_cast<HBITMAP>(CopyImage(blue.Handle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        return extractResult;
    }
};

// A folder of one item, a file or a folder, whose only object is the
// extractor (when it has one).
struct OneItemFolder : IShellFolder {
    RecordingExtractor* extractor = nullptr;
    bool isFolder = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id != IID_IUnknown && id != IID_IShellFolder) return *out = nullptr, E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF* attributes) override {
        *attributes &= isFolder ? SFGAO_FOLDER : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT count, PCUITEMID_CHILD_ARRAY, REFIID id, UINT*,
                                            void** out) override {
        if (count != 1 || !extractor) return *out = nullptr, E_NOINTERFACE;
        return extractor->QueryInterface(id, out);
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
        return E_NOTIMPL;
    }
};

constexpr COLORREF Blue = RGB(0, 0, 255), Red = RGB(255, 0, 0);

COLORREF Pixel(TBitmap& bitmap, int x, int y) { return GetPixel(bitmap.Canvas().Handle(), x, y); }
COLORREF Window() { return GetSysColor(COLOR_WINDOW); }

// The bounds of the blue pixels.
RECT BlueArea(TBitmap& bitmap) {
    RECT area{bitmap.Width(), bitmap.Height(), -1, -1};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (Pixel(bitmap, x, y) == Blue)
                area = {std::min<LONG>(area.left, x), std::min<LONG>(area.top, y), std::max<LONG>(area.right, x + 1),
                        std::max<LONG>(area.bottom, y + 1)};
    return area;
}

// Whether any pixel of Area is not Color.
bool Differs(TBitmap& bitmap, const RECT& area, COLORREF color) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Pixel(bitmap, x, y) != color) return true;
    return false;
}

int FileIcon() {
    SHFILEINFOW info{};
    SHGetFileInfoW(L"x.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX);
    return info.iIcon;
}

}  // namespace

TEST(ShellThumbnails, OptionsRaiseOnChangeOnlyWhenTheyChange) {
    TPTShellThumbnails thumbnails;
    struct Count : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } count;
    thumbnails.OnChange = TNotifyEvent::Bind<&Count::Changed>(&count);
    EXPECT_EQ(thumbnails.GetEffectiveWidth(), 96);
    EXPECT_EQ(thumbnails.GetEffectiveHeight(), 96);
    EXPECT_EQ(thumbnails.FramePen().Color, clBtnFace);
    thumbnails.SetWidth(0);
    thumbnails.SetShowApplicationOverlay(false);
    EXPECT_EQ(count.changes, 0);
    thumbnails.SetWidth(120);
    thumbnails.SetHeight(80);
    EXPECT_EQ(count.changes, 2);
    EXPECT_EQ(thumbnails.GetEffectiveWidth(), 120);

    TPTShellThumbnails copy;
    copy.Assign(thumbnails);
    EXPECT_EQ(copy.Width(), 120);
    EXPECT_EQ(copy.Height(), 80);
}

// The extractor is asked for a picture 5 pixels smaller than the thumbnail,
// at 32 bits, offline; a picture of that width sits at (2, 2), any other is
// centred; without a picture the large icon is centred in the frame.
TEST(ShellThumbnails, ExtractedPicturesAreFramedAndPlacedElseTheIconIs) {
    const struct {
        const char* name;
        SIZE picture;
        HRESULT location, extract;
        bool withExtractor;
        RECT blue;  // empty: the icon thumbnail
    } cases[] = {
        {"full width, less high", {75, 40}, S_OK, S_OK, true, {2, 2, 77, 42}},
        {"smaller", {41, 31}, S_OK, S_OK, true, {17 + 2, 22 + 2, 17 + 2 + 41, 22 + 2 + 31}},
        {"no extractor", {75, 75}, S_OK, S_OK, false, {}},
        {"no location", {75, 75}, E_PENDING, S_OK, true, {}},
        {"no picture", {75, 75}, S_OK, E_FAIL, true, {}},
    };
    TPTShellThumbnails thumbnails;
    thumbnails.FramePen().Color = Red;
    const int icon = FileIcon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingExtractor extractor;
        extractor.picture = c.picture;
        extractor.locationResult = c.location;
        extractor.extractResult = c.extract;
        OneItemFolder folder;
        folder.extractor = c.withExtractor ? &extractor : nullptr;
        TBitmap bitmap(80, 80);
        TIdList item = CopyIdList(nullptr);
        thumbnails.RenderThumbnail(&folder, item.get(), bitmap, icon);
        EXPECT_EQ(extractor.references, 1u);
        EXPECT_EQ(Pixel(bitmap, 0, 0), Red);
        EXPECT_EQ(Pixel(bitmap, 79, 79), Red);
        EXPECT_EQ(Pixel(bitmap, 1, 1), Window());
        RECT blue = BlueArea(bitmap);
        if (c.withExtractor) {
            EXPECT_EQ(extractor.askedSize.cx, 75);
            EXPECT_EQ(extractor.askedSize.cy, 75);
            EXPECT_EQ(extractor.askedDepth, 32u);
            EXPECT_EQ(extractor.askedFlags, 0x68u);
        }
        if (!IsRectEmpty(&c.blue)) {
            EXPECT_TRUE(EqualRect(&blue, &c.blue)) << blue.left << "," << blue.top << "," << blue.right << ","
                                                   << blue.bottom;
            continue;
        }
        EXPECT_GT(blue.left, blue.right);  // no picture at all
        // The 32-pixel icon in the middle; around it the frame's inside.
        EXPECT_TRUE(Differs(bitmap, {24, 24, 56, 56}, Window()));
        EXPECT_FALSE(Differs(bitmap, {1, 1, 23, 79}, Window()));
    }
}

TEST(ShellThumbnails, AFilesPictureShowsItsSmallIconInTheCornerAndNoFrameWithoutAPen) {
    TPTShellThumbnails thumbnails;
    thumbnails.SetShowApplicationOverlay(true);
    thumbnails.FramePen().Color = clNone;
    RecordingExtractor extractor;
    extractor.picture = {75, 75};
    for (bool isFolder : {false, true}) {
        SCOPED_TRACE(isFolder ? "folder" : "file");
        OneItemFolder folder;
        folder.extractor = &extractor;
        folder.isFolder = isFolder;
        TBitmap bitmap(80, 80);
        TIdList item = CopyIdList(nullptr);
        thumbnails.RenderThumbnail(&folder, item.get(), bitmap, FileIcon());
        EXPECT_EQ(Pixel(bitmap, 0, 0), Window());
        // The icon's 16 pixels from (58, 58) over the picture.
        EXPECT_EQ(Differs(bitmap, {58, 58, 74, 74}, Blue), !isFolder);
        EXPECT_EQ(Pixel(bitmap, 57, 57), Blue);
    }
}

// Under Wine the shell has no extractors: the list's thumbnail view shows
// framed icons of the thumbnails' size.
TEST(ShellThumbnails, TheListsThumbnailViewShowsFramedIcons) {
    TempDir folder;
    WriteBytes(folder / L"a.txt", "a");
    WriteBytes(folder / L"b.log", "b");
    TForm form(nullptr);
    form.SetBounds(0, 0, 420, 300);
    auto* list = new TPTShellList(&form);
    list->SetParent(&form);
    list->SetBounds(4, 4, 400, 260);
    list->Thumbnails().SetWidth(64);
    list->Thumbnails().SetHeight(64);
    list->Thumbnails().FramePen().Color = Red;
    form.Show();
    list->Folder().SetPath(folder.Path());
    list->SetShellViewStyle(TPTShellViewStyle::svsThumbnails);
    ASSERT_NE(list->ThumbnailImages(), nullptr);
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DispatchPendingMessages();
    SaveWindowScreenshot(form.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\shell-list-thumbnails.png");
    EXPECT_EQ(ImageList_GetImageCount(list->ThumbnailImages()), 2);
    int width = 0, height = 0;
    ImageList_GetIconSize(list->ThumbnailImages(), &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    // The list draws its thumbnails opaque, frame and all.
    TBitmap drawn(64, 64);
    drawn.Canvas().Brush().Color = RGB(0, 255, 0);
    drawn.Canvas().FillRect({0, 0, 64, 64});
    ImageList_Draw(list->ThumbnailImages(), 0, drawn.Canvas().Handle(), 0, 0, ILD_NORMAL);
    EXPECT_EQ(Pixel(drawn, 0, 0), Red);
    EXPECT_EQ(Pixel(drawn, 1, 1), Window());

    list->SetShellViewStyle(TPTShellViewStyle::svsReport);
    EXPECT_EQ(list->ThumbnailImages(), nullptr);
}
