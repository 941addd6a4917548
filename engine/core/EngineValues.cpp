#include "engine/core/EngineValues.h"

#include "engine/core/EngineError.h"

namespace kf {

EngineValues& Engine() {
    static EngineValues values;
    return values;
}

std::wstring HandedFilesFolder() {
    if (Engine().SupportDir.empty()) throw EEngineError(L"The setup has no private folder for the files it hands over");
    return Engine().SupportDir;
}

}  // namespace kf
