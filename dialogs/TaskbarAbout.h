#pragma once
// The About button on the thumbnail toolbar of the setup's taskbar button
// (the page shown without waiting), and the about box it opens.
#include <windows.h>

#include <commctrl.h>

namespace kf {

// Adds the button, the first of Images, and shows the overlay icon and
// progress state on the button again. False when the shell refused: ask
// again later. True, with nothing done, when there is no taskbar list
// (before Windows 7).
bool AddAboutThumbButton(HIMAGELIST images);
// A click on the button: a command to the taskbar window whose
// notification code is THBN_CLICKED.
bool IsAboutButtonClick(const MSG& message);
// The about box, owned by the taskbar window, with the progress paused
// while it shows.
void ShowAboutBox();

}  // namespace kf
