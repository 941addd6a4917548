#include "controls/ShellControls.h"

#include "ui/ClassRegistry.h"

namespace kf {

void RegisterShellControlClasses() {
    RegisterClasses({&TPTShellTree::StaticClassInfo(), &TPTShellList::StaticClassInfo(),
                     &TPTShellCombo::StaticClassInfo()});
}

}  // namespace kf
