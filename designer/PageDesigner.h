#pragma once
// The designer class that page forms carry (their component "Designer").
// Linking it to an object inspector comes with the inspector.
#include "designer/FormDesigner.h"

namespace kf {

class TRFDesigner : public TFormDesigner {
    KF_CLASS_INFO
public:
    using TFormDesigner::TFormDesigner;
};

}  // namespace kf
