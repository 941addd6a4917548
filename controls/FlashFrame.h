#pragma once
// The Flash movie frame: a panel that page files may place to show one
// ".swf" movie. No Flash player exists any more (Windows dropped it, Wine
// never had one), so the frame never hosts one and never copies or
// registers a player library: loading a movie sizes the frame from the
// movie's header when asked and shows the player's failure caption.
#include <string>

#include "ui/Panels.h"

namespace kf {

class TFlashFrame : public TPanel {
    KF_CLASS_INFO
public:
    explicit TFlashFrame(TComponent* owner);
    // The client area takes the movie's frame size.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    bool AutoRegisterFlash() const { return autoRegisterFlash_; }
    void SetAutoRegisterFlash(bool value) { autoRegisterFlash_ = value; }
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool value) { autoScale_ = value; }
    bool Loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }

private:
    bool autoSize_ = false, autoRegisterFlash_ = true, autoScale_ = true, loop_ = false;
};

// The 17 bytes of the movie's frame rectangle (after its first 8 bytes);
// empty when the file cannot be read or is shorter than 25 bytes.
std::string ReadSwfHeader(const std::wstring& moviePath);
// The frame's width and height in pixels, from its rectangle in twips.
int SwfFrameWidth(const std::string& header);
int SwfFrameHeight(const std::string& header);

// Sizes the frame from the movie (with AutoSize) and, as no player can
// play it, shows "Unable to play Flash movie" in the user's language.
// (Playing and stopping have nothing to act on.)
void LoadMovie(TFlashFrame& frame, const std::wstring& moviePath);

}  // namespace kf
