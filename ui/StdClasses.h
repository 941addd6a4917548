#pragma once
// Registers the standard classes that form files name (controls, menus,
// timers, image lists, the form) with the class registry, and the graphic
// classes that picture data names with the picture registry. Safe to call
// more than once.

namespace kf {

void RegisterStandardClasses();

}  // namespace kf
