#pragma once
// The administration back-ends as the native replay reaches them: the undo
// of a created user, group, share, service setting or data source.
#include "engine/records/NativeReplay.h"

namespace kf {

INativeAdminUndo& SystemAdminUndo();

}  // namespace kf
