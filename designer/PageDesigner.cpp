#include "designer/PageDesigner.h"

namespace kf {

const TClassInfo& TRFDesigner::StaticClassInfo() {
    static const TClassInfo info{L"TRFDesigner", &TFormDesigner::StaticClassInfo(), &Construct<TRFDesigner>};
    return info;
}

}  // namespace kf
