#pragma once
// Registers the dialog control classes of this folder for streaming and
// the "TPNGObject" picture format; safe to call more than once.

namespace kf {

void RegisterDialogControlClasses();

}  // namespace kf
