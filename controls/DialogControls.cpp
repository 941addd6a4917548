#include "controls/DialogControls.h"

#include "controls/AeroPngImage.h"
#include "controls/GlowLabel.h"
#include "controls/PngFunctions.h"
#include "controls/ShellControls.h"
#include "ui/ClassRegistry.h"
#include "ui/StdClasses.h"

namespace kf {

void RegisterDialogControlClasses() {
    RegisterStandardClasses();
    RegisterClasses({&TGlowLabel::StaticClassInfo(), &TAeroPngImage::StaticClassInfo()});
    RegisterPngObjectFormat();
    RegisterShellControlClasses();
}

}  // namespace kf
