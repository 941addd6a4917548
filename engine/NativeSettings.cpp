#include "engine/NativeSettings.h"

#include "engine/ScriptVariables.h"
#include "engine/Text.h"

namespace kf {

bool IsNativeEngine() { return SameText(GetScriptVariable(L"NATIVE_ENGINE"), L"TRUE"); }

}  // namespace kf
