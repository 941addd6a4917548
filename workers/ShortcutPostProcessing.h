#pragma once
// The shortcut step of the install engines: the shell properties the script
// asked for are written into its shortcuts (each on the Windows versions
// that know it), then one pin list is pinned or unpinned. The native "PIN"
// and "UNPIN" steps run it once; the Windows Installer runner runs it
// before and after each run, because the shortcuts that a package makes may
// only exist afterwards. Runs on the main thread.
namespace kf {

enum class TPinChange {
    None,              // the properties only
    PinRun,            // pin the run's pin list
    UnpinInstalled,    // unpin the installed product's pins
    RestoreInstalled,  // pin them again, after a removal that failed
};

void ApplyShortcutPostProcessing(TPinChange change);

}  // namespace kf
