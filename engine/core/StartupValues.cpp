#include "engine/core/StartupValues.h"

namespace kf {

TStartupValues& Startup() {
    static TStartupValues values;
    return values;
}

}  // namespace kf
