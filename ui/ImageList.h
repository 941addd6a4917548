#pragma once
// Image lists: images of one size in a system image list, read from form
// files as the defined property "Bitmap" (the image list's own stream form).
#include <windows.h>
// ImageList_Read is declared only where IStream is.
#include <objidl.h>

#include <commctrl.h>

#include "ui/Component.h"
#include "ui/Graphic.h"

namespace kf {

class TImageList : public TComponent {
    KF_CLASS_INFO
public:
    explicit TImageList(TComponent* owner) : TComponent(owner) {}
    ~TImageList() override;
    int Width() const { return width_; }
    void SetWidth(int width);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Count() const;
    HIMAGELIST Handle();
    // Shows the images of a list owned elsewhere (the system image list),
    // which this one never destroys.
    void ShareImages(HIMAGELIST shared);
    // Adds an image (icons keep their mask; other graphics are drawn opaque).
    int AddIcon(HICON icon);
    // Adds an image whose mask's white pixels are transparent.
    int AddMasked(HBITMAP image, HBITMAP mask);
    // Reads the stream form; raises EInvalidGraphic for damaged data.
    void ReadBitmap(std::span<const uint8_t> data);
    void Draw(HDC dc, int x, int y, int index) const;

private:
    void Recreate();

    int width_ = 16, height_ = 16;
    HIMAGELIST handle_ = nullptr;
    bool shared_ = false;
};

}  // namespace kf
