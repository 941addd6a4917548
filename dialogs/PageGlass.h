#pragma once
// A page's glass frame where the page asks for one: its margins scaled to
// the screen once, the one-pixel line under the top margin and the caption
// colours that stand in for glass where the system draws none, the glass
// that drags the window, and the frame reset that lets the accent blur
// show on the Windows 10 builds that draw it.
#include <windows.h>

namespace kf {

class TPoolTemplate;

// Before Windows 10 a borderless sheet of glass keeps a single border,
// without which the page could be neither seen as a window nor moved.
void FitBorderToGlass(TPoolTemplate& page);
// Once per page: the margins from 96 dots per inch to the screen's.
void ScaleGlassMargins(TPoolTemplate& page);
// Preparation of a page with a glass frame: where glass is wanted but not
// drawn, or cannot be, the page gets its stand-ins.
void PrepareGlassFrame(TPoolTemplate& page);
// WM_NCHITTEST after the default answer: the glass drags the window.
LRESULT GlassHitTest(TPoolTemplate& page, LRESULT answer, POINT screen);
// A press at Client (page coordinates) on the glass: true when it started
// moving the window.
bool DragByGlass(TPoolTemplate& page, POINT client);
// The glass margins in the caption colours while composition is off.
void PaintGlassFrame(TPoolTemplate& page, HDC dc);
// WM_MOVE: on the Windows 10 builds that blur behind a sheet of glass, the
// frame is drawn by the blur, not extended.
void ResetGlassOnMove(TPoolTemplate& page);
// A new window of such a page resets its frame shortly after it is made.
bool WantsGlassReset(TPoolTemplate& page);

}  // namespace kf
