#pragma once
// How a page window looks and what it lets in, decided afresh every time
// its window is made (page display recreates it before every showing): the
// rounded corners, dark title bar and system backdrop the script and the
// build ask for, composited painting, the system menu's About item, the
// messages lower-integrity processes may send it, and folder completion in
// its target-folder edits.
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kf {

class TPoolTemplate;
struct TCreateParams;

// The system menu command of the About item.
inline constexpr UINT kAboutCommand = 1025;

// The corner preference for the build constant "#ROUNDING#": "TRUE" round,
// "FALSE" not round, "SMALL" round small (any case), else the default.
uint8_t CornerPreferenceFor(std::wstring_view rounding);

struct TWindowAttribute {
    DWORD Id;
    DWORD Value;
};
// The Desktop Window Manager attributes of a page window on Build: the
// dark title bar when Dark, and the backdrop that "MICA" names when a
// backdrop is requested (from Windows 11 on).
std::vector<TWindowAttribute> DecorationAttributes(DWORD build, bool dark, std::wstring_view mica,
                                                   bool micaRequested);

// The page's own window styles on top of the form's.
void AddPageWindowStyles(TPoolTemplate& page, TCreateParams& params);
// Right after the window is made: accent blur, dark title bar, backdrop;
// the system's own animations stay off while another page is on screen.
void DecoratePageWindow(TPoolTemplate& page);
// When the page shows: the commands the taskbar sends it, its About item,
// the glass caption and folder completion.
void PreparePageWindowAtShow(TPoolTemplate& page);
// The application window's system menu, with its About item on the service
// form's glyph; the window and the item are made at the menu's first use.
HMENU AppSystemMenu();
// The application window's system menu at (X, Y) for a page drawn as a
// sheet of glass without a border (a right click on its caption area), and
// what its commands do to the page.
void ShowAppSystemMenu(TPoolTemplate& page, int x, int y);
void RunAppMenuCommand(TPoolTemplate& page, UINT command);
// WM_NCRBUTTONUP at the screen point, after the default handling.
void AppMenuOnRightClick(TPoolTemplate& page, POINT screen);

// The build constant "#NO_ERASE#" asks pages not to erase their background.
bool PageSkipsErase();

}  // namespace kf
