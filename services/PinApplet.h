#pragma once
// The pin applet road of Windows 10 and later, where the shell runs the pin
// verbs only for Explorer itself: a copy of the setup package's applet in
// the system folder, which Explorer's control panel loads, reads its
// orders from an exchange key named after its own path and deletes the key
// when it has carried them out.
#include "services/ShortcutPinning.h"

#include <string>
#include <vector>

namespace kf {

struct TPinAppletCall {
    std::wstring Path, Path2;
    std::vector<std::wstring> Verbs;
};

// True when the applet answered. The applet copy gets a name nobody can
// predict, must pass the applets' trust check where it lies, and is deleted
// on every path (at the next restart when it is held); the exchange key
// never outlives the call.
bool PinViaControlPanelApplet(TPinShell& shell, const TPinAppletCall& call, const TPinApplets& applets);

}  // namespace kf
