#include "engine/core/EngineValues.h"

namespace kf {

EngineValues& Engine() {
    static EngineValues values;
    return values;
}

}  // namespace kf
