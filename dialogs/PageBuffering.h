#pragma once
// Which pages and page controls paint through an off-screen bitmap: those
// on glass that the window manager draws, and all of them when the build
// asks for it ("#FORCE_DOUBLEBUFFER#").
namespace kf {

class TComponent;
class TPoolTemplate;

// The page's glass is drawn now, or the build forces double buffering.
bool PageWantsDoubleBuffer(TPoolTemplate& page);
// The build constant "#FORCE_DOUBLEBUFFER#" is "True" (any case).
bool IsDoubleBufferForced();
// Preparation: a control of a class the page buffers gets DoubleBuffered
// by its class's rule; other components keep theirs.
void PrepareDoubleBuffer(TPoolTemplate& page, TComponent& component);

}  // namespace kf
