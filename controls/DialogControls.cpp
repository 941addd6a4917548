#include "controls/DialogControls.h"

#include "controls/AeroButtons.h"
#include "controls/AeroPngImage.h"
#include "controls/BalloonTrayIcon.h"
#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/FlashFrame.h"
#include "controls/FormShapeImage.h"
#include "controls/GlowLabel.h"
#include "controls/PngFunctions.h"
#include "controls/ShellControls.h"
#include "controls/VistaGlass.h"
#include "ui/ClassRegistry.h"
#include "ui/StdClasses.h"

namespace kf {

void RegisterDialogControlClasses() {
    RegisterStandardClasses();
    RegisterClasses({&TGlowLabel::StaticClassInfo(), &TAeroPngImage::StaticClassInfo(), &TQzCheckBox::StaticClassInfo(),
                     &TQzRadioButton::StaticClassInfo(), &TQzBmpButton::StaticClassInfo(),
                     &TQzFormShape::StaticClassInfo(), &TVistaGlass::StaticClassInfo(),
                     &TAeroButton::StaticClassInfo(), &TAeroPngButton::StaticClassInfo(),
                     &TAeroBackButton::StaticClassInfo(), &TFlashFrame::StaticClassInfo(),
                     &TSxTrayIcon::StaticClassInfo()});
    RegisterPngObjectFormat();
    RegisterShellControlClasses();
}

}  // namespace kf
