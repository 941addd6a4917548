#pragma once
// What a document keeps for its images: whether it shows them, the image
// cache it shares with the viewer (which keeps it across documents), how
// an image name becomes a file name or is asked of the application, the
// images that wait for a picture the application brings later, and the
// animated GIFs it shows with the timer that steps them and repaints their
// places in the paint panel.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "html/ImageCache.h"
#include "ui/Colors.h"
#include "ui/Persistent.h"

namespace kf {

class TGIFImage;
class TImageObj;
class TTimer;

// The application's answer when it is asked for an image: its data, a
// picture it brings later (InsertImage), one that cannot be had, or
// nothing, which leaves the image to the viewer's own file loading.
struct TImageRequest {
    enum TKind { None, Data, Wait, Error } Kind = None;
    std::string Bytes;
};

inline constexpr unsigned kGifTimerInterval = 50;

class ThtDocumentImages : public TObject {
public:
    ThtDocumentImages();
    ~ThtDocumentImages() override;

    // The cache entry of Name (loaded on a miss), used once more; null when
    // there is no such image or it cannot be read, and with Wait set when
    // the application brings it later. Transparency asks for a lower-left
    // mask (LowerLeft) and comes back as the entry's mode.
    TBitmapItem* GetTheImage(const std::wstring& name, TTransparency& transparency, bool& wait);
    // An image object no longer shows the entry of Name.
    void ReleaseImage(const std::wstring& name);
    // The name the loaders open for an image source (a data: source, and
    // every source while the application is asked for images, stays).
    std::wstring ExpandName(const std::wstring& source) const;

    // The document's images in the order they were made: an image is
    // registered at its making (the index it gets) and leaves at its end.
    size_t RegisterImage(TImageObj* image);
    void UnregisterImage(size_t index);
    // A copy of a document read again from the same source (to print it)
    // shows the pictures of Shown's images as they are, fetching nothing.
    void CopyPictures(const ThtDocumentImages& shown);

    // Images that wait for the picture of their source; an image leaves
    // the list when it goes.
    bool IsWaitedFor(const std::wstring& name) const;
    void AddWaiting(const std::wstring& name, TImageObj* image);
    void RemoveWaiting(TImageObj* image);
    // The picture of Name has come: it is cached and shown by the images
    // that wait for it (the error picture when Data is no picture). True
    // when a box depended on the picture, so that the document must be
    // laid out again; otherwise repainting shows it.
    bool InsertImage(const std::wstring& name, std::span<const uint8_t> data);

    void AddAnimatedGif(TGIFImage* gif);
    void RemoveAnimatedGif(TGIFImage* gif);
    // After each arrangement: every animation starts again and the timer
    // runs exactly while there are animated GIFs.
    void RestartAnimations();
    bool Animating() const;
    // One timer tick (tests call it to step the animations).
    void StepAnimations();

    bool ViewImages = true;
    std::shared_ptr<TStringBitmapList> Cache = std::make_shared<TStringBitmapList>();
    // Turns an image source into the name the loaders open; none: as written.
    std::function<std::wstring(const std::wstring&)> ExpandSourceName;
    // Asked first for every image not cached: a bitmap the application
    // keeps (the cache takes a copy) and its transparent colour (-1 for
    // none). The sources it is asked for stay as written.
    std::function<void(const std::wstring& source, TBitmap*& bitmap, TColor& transparent)> BitmapRequest;
    // Asked next, when no bitmap came; the sources stay as written too.
    std::function<void(const std::wstring& source, TImageRequest& answer)> ImageRequest;
    // Told when the data ImageRequest gave has been read.
    std::function<void(const std::wstring& source, TImageRequest& answer)> ImageRequested;
    HWND PaintPanel = nullptr;  // where animated frames are repainted

private:
    void TimerTick(TObject* sender);
    void RunTimer();
    bool AsksApplication() const { return BitmapRequest || ImageRequest; }
    std::unique_ptr<TGraphic> RequestBitmap(const std::wstring& name, TTransparency& transparency,
                                            std::unique_ptr<TBitmap>& mask);
    std::unique_ptr<TGraphic> LoadNamedImage(const std::wstring& name, TTransparency& transparency,
                                             std::unique_ptr<TBitmap>& mask, bool& wait);

    std::vector<TImageObj*> images_;  // null where an image has gone
    std::multimap<std::wstring, TImageObj*> waiting_;  // by cache key
    std::vector<TGIFImage*> animatedGifs_;
    std::unique_ptr<TTimer> gifTimer_;
};

}  // namespace kf
