#pragma once
// Thumbnails of the shell list's thumbnail view: a framed picture that the
// shell's image extractor draws for an item (a preview of an image or a
// document) or, when the item has none, the item's large shell icon centred
// in the frame.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include "controls/ShellItemIds.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"

namespace kf {

class TPTShellThumbnails : public TPersistent {
    KF_CLASS_INFO
public:
    TPTShellThumbnails();
    int Width() const { return width_; }
    void SetWidth(int width);
    int Height() const { return height_; }
    void SetHeight(int height);
    // The pen of the frame around each thumbnail; none with colour clNone.
    TPen& FramePen() { return framePen_; }
    void SetFramePen(const TPen& pen);
    // Draws the item's small icon in the corner of extracted pictures.
    bool ShowApplicationOverlay() const { return showApplicationOverlay_; }
    void SetShowApplicationOverlay(bool show);
    // Width and Height with 0 meaning 96.
    int GetEffectiveWidth() const { return width_ ? width_ : 96; }
    int GetEffectiveHeight() const { return height_ ? height_ : 96; }
    void Assign(const TPersistent& source) override;

    // Adds the item's thumbnail, of the image list's size, to the list and
    // answers its index. IconIndex is the item's system icon.
    int MakeThumbnail(HIMAGELIST list, IShellFolder* folder, int iconIndex, LPCITEMIDLIST item) const;
    void RenderThumbnail(IShellFolder* folder, LPCITEMIDLIST item, TBitmap& bitmap, int iconIndex) const;

    // Raised by every change of an option.
    TNotifyEvent OnChange;

private:
    friend struct ThumbnailProps;
    TPen* FramePenObject() const { return const_cast<TPen*>(&framePen_); }
    void Changed() { OnChange(const_cast<TPTShellThumbnails*>(this)); }
    // The extractor's picture of the item; null when there is none.
    TGdiObject<HBITMAP> ExtractPicture(IShellFolder* folder, LPCITEMIDLIST item, SIZE size) const;
    void DrawFrame(TCanvas& canvas, const RECT& rect) const;
    void DrawApplicationOverlay(HIMAGELIST list, int iconIndex, TBitmap& bitmap) const;
    void DrawIconThumbnail(HIMAGELIST list, int iconIndex, TBitmap& bitmap) const;

    int width_ = 0, height_ = 0;
    TPen framePen_;
    bool showApplicationOverlay_ = false;
};

}  // namespace kf
