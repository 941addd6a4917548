#pragma once
// The colours Explorer gives the names of compressed and encrypted items,
// which the shell tree and the shell list take over when the user has
// turned them on.
#include <windows.h>
#include <shtypes.h>
#include <shobjidl.h>

#include <commctrl.h>

#include <functional>

#include "ui/Colors.h"

namespace kf {

struct TExplorerColors {
    TColor Compressed = 0xFF0000;  // blue
    TColor Encrypted = 0x008000;   // green
    bool Show = false;
};

// The current user's Explorer settings ("ShowCompColor", "AltColor",
// "AltEncryptionColor"); what is missing keeps the default.
TExplorerColors LoadExplorerColors();
// The settings as they were when first asked for.
const TExplorerColors& ExplorerColors();
// With the colours shown, an encrypted item's name takes the encrypted
// colour, else a compressed one's the compressed colour; Color is left as
// it is otherwise.
void ApplyAttributeColor(TColor& color, SFGAOF attributes, const TExplorerColors& colors = ExplorerColors());
// A tree or list view's custom-draw notice while the colours are shown: at
// pre-paint it asks for the items' notices; at an item's pre-paint an item
// not selected takes the colour of its Attributes (asked only then). False
// when the view's own drawing is left as it is.
bool AttributeCustomDraw(NMCUSTOMDRAW& draw, COLORREF& textColor, const std::function<SFGAOF()>& attributes,
                         LRESULT& result, const TExplorerColors& colors = ExplorerColors());

}  // namespace kf
