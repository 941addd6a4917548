#pragma once
// The colour and font common dialogs. The system calls are reached through
// replaceable pointers, so that tests check what the dialogs are given and
// answer for the user without opening one.
#include <windows.h>

#include <commdlg.h>

#include "ui/Font.h"

namespace kf {

class TColorDialog {
public:
    // Opens on Color; true with the chosen colour in Color when confirmed.
    bool Execute(HWND owner);
    TColor Color = clBlack;
};

class TFontDialog {
public:
    // Opens on Font; true with the chosen font in Font when confirmed.
    bool Execute(HWND owner);
    TFont Font;
};

using TChooseColorCall = BOOL(WINAPI*)(CHOOSECOLORW*);
using TChooseFontCall = BOOL(WINAPI*)(CHOOSEFONTW*);
// Null restores the system's call.
void SetChooseColorCall(TChooseColorCall call);
void SetChooseFontCall(TChooseFontCall call);

}  // namespace kf
