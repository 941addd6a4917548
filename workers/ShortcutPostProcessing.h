#pragma once
// The native "PIN" and "UNPIN" steps: the shell properties the script asked
// for are written into its shortcuts (each on the Windows versions that know
// it), then the run's pin list is pinned ("PIN") or the installed product's
// is unpinned ("UNPIN"). Runs on the main thread.
namespace kf {

void ApplyShortcutPostProcessing(bool pin);

}  // namespace kf
