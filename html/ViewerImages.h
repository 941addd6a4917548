#pragma once
// The pictures the viewer shows in place of an image: the default picture
// (an image not shown, or not there yet) and the error picture (an image
// that failed to load) with its mask. Made once, on first use, on the GUI
// thread; they live as long as the process.
namespace kf {

class TBitmap;

inline constexpr int kViewerPictureSize = 16;

const TBitmap& DefaultImageBitmap();
// A black exclamation mark on a yellow square with a grey edge.
const TBitmap& ErrorImageBitmap();
// White where the error picture is transparent: its four corner pixels.
const TBitmap& ErrorImageMask();

}  // namespace kf
