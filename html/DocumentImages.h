#pragma once
// What a document keeps for its images: whether it shows them, the image
// cache it shares with the viewer (which keeps it across documents), how
// an image name becomes a file name, and the animated GIFs it shows with
// the timer that steps them and repaints their places in the paint panel.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/ImageCache.h"
#include "ui/Persistent.h"

namespace kf {

class TGIFImage;
class TTimer;

inline constexpr unsigned kGifTimerInterval = 50;

class ThtDocumentImages : public TObject {
public:
    ThtDocumentImages();
    ~ThtDocumentImages() override;

    // The cache entry of Name (loaded on a miss), used once more; null when
    // there is no such image or it cannot be read. Transparency asks for a
    // lower-left mask (LowerLeft) and comes back as the entry's mode.
    TBitmapItem* GetTheImage(const std::wstring& name, TTransparency& transparency);
    // An image object no longer shows the entry of Name.
    void ReleaseImage(const std::wstring& name);
    // The name the loaders open for an image source (a data: source stays).
    std::wstring ExpandName(const std::wstring& source) const;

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
    HWND PaintPanel = nullptr;  // where animated frames are repainted

private:
    void TimerTick(TObject* sender);
    std::vector<TGIFImage*> animatedGifs_;
    std::unique_ptr<TTimer> gifTimer_;
};

}  // namespace kf
